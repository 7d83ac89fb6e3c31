#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "hostdev/device_manager.h"

namespace corvantis {

// The platform half of TDevMgr: what the system's device tree says about each
// CD-ROM device. The shared half (device_manager.cpp) orders the records, picks
// the channel's ranges and writes the trace lines around these steps.
class DevMgrPlatform {
 public:
  virtual ~DevMgrPlatform() = default;

  // Whether the system gives what a scan needs.
  virtual bool CheckSystemSupport() = 0;
  // How many CD-ROM devices there are; -1 when they cannot be counted.
  virtual int CountCdRomDrives() = 0;
  // Fills up to `capacity` records in the system's order: identity, SCSI
  // address, device number, bus type, transfer limit, UIAddress, parent chain.
  // Returns the number filled.
  virtual std::vector<RegData> GetGuidRegistryInfo(std::size_t capacity) = 0;

  enum class ConfigResult { NoDevice, NoRanges, Found };
  // The allocated ranges of the controller of `record` (level 0) or of the
  // device above it (level 1).
  virtual ConfigResult GetDevInstConfig(const RegData& record, int level,
                                        tMyIOResource& resource) = 0;
  // The channel (0 primary, 1 secondary) when the record's controller runs
  // that channel at the legacy ports; nothing otherwise.
  virtual std::optional<std::uint32_t> LegacyIdeChannel(const RegData& record) = 0;
  // The three transfer-mode numbers of an IDE channel's drive, each nothing when
  // the system does not say; nothing at all when the channel's settings cannot
  // be read.
  virtual std::optional<std::array<std::optional<std::uint32_t>, 3>> ReadTimingModes(
      const RegData& record) = 0;
};

std::unique_ptr<DevMgrPlatform> MakeDevMgrPlatform(const DeviceManagerOptions& options,
                                                   const DevMgrTrace& trace);

}  // namespace corvantis
