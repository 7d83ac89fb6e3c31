#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drive/clock.h"
#include "drive/drive_host.h"
#include "drive/drive_slot.h"

namespace corvantis {

namespace virtualdrive {
class VirtualDrive;
}

// The environment variable that names virtual drives for every program: a
// list of virtual drive descriptions separated by colons.
inline constexpr const char* kVirtualDrivesVariable = "CORVANTIS_VIRTUAL_DRIVES";

// The entries of a colon-separated list, empty ones left out.
std::vector<std::string> SplitVirtualDriveList(std::string_view list);
// The virtual drives the environment names (CORVANTIS_VIRTUAL_DRIVES).
std::vector<std::string> VirtualDriveSpecsFromEnvironment();

// A drive host and what went wrong while making it.
struct DriveHostSetup {
  std::unique_ptr<DriveHost> host;
  std::vector<UnusableDrive> problems;  // virtual drives that could not be loaded
  // The virtual drives in the host, whose state is saved when a program is done.
  std::vector<std::shared_ptr<virtualdrive::VirtualDrive>> virtualDrives;
};

// Saves what each virtual drive of the setup keeps between runs (its overlay
// file); one entry, with the reason, for every drive whose state could not be
// saved.
std::vector<UnusableDrive> SaveVirtualDrives(const DriveHostSetup& setup);

// This platform's drives followed by the virtual drives `virtualSpecs` names
// (ready-made names or description files). Each virtual drive keeps its state
// (tray, medium, written data) for the life of the host, across opens; its
// waits run on `clock`, which must outlive the host.
// `timeScale`, when set, replaces the descriptions' own scale of the drives'
// durations (spin-up, erase, burn).
DriveHostSetup MakeDefaultDriveHost(const std::vector<std::string>& virtualSpecs, Clock& clock,
                                    std::optional<double> timeScale = std::nullopt);

// The same with `system` (which may be null) in place of this system's drives.
DriveHostSetup MakeDriveHostWith(std::unique_ptr<DriveHost> system,
                                 const std::vector<std::string>& virtualSpecs, Clock& clock,
                                 std::optional<double> timeScale = std::nullopt);

// The storage bus a virtual drive description names ("usb", "sata", ...).
StorageBusType BusTypeFromName(std::string_view name);

// How a host lists a virtual drive: by its name, on the bus its description
// names, with no address (the table numbers virtual drives after the system's).
HostDrive VirtualDriveListing(const virtualdrive::VirtualDrive& drive);

// A transport that forwards to a transport shared with others, so one drive
// can be opened and closed many times and keep its state.
class SharedTransport final : public Transport {
 public:
  explicit SharedTransport(std::shared_ptr<Transport> target) : target_(std::move(target)) {}
  CommandOutcome Execute(const CommandBlock& cdb, DataDirection direction, std::uint8_t* data,
                         std::uint32_t length, std::uint32_t timeoutSeconds) override {
    return target_->Execute(cdb, direction, data, length, timeoutSeconds);
  }
  std::string Describe() const override { return target_->Describe(); }
  std::string RefusalAdvice(const CommandBlock& cdb, const CommandOutcome& outcome) const override {
    return target_->RefusalAdvice(cdb, outcome);
  }

 private:
  std::shared_ptr<Transport> target_;
};

// An extra drive for a composite host whose every open hands out `drive`.
ExtraDrive SharedExtraDrive(HostDrive description, std::shared_ptr<Transport> drive);

}  // namespace corvantis
