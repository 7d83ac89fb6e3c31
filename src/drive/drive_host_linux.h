#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drive/drive_host.h"
#include "hostdev/sysfs_reader.h"
#include "hostdev/usb_topology.h"

namespace corvantis {

// What opening one device node gave: a transport, or the errno of the failure.
struct NodeOpenResult {
  std::unique_ptr<Transport> transport;
  int error = 0;
  // Asked to open for writing, the node opened for reading only: the errno
  // that refused writing (0 when it opened as asked).
  int writeError = 0;
};

// Opens a device node for commands (read-write or read-only, always without
// waiting for a medium). This is where the SG_IO transport plugs in.
using NodeOpener = std::function<NodeOpenResult(const std::string& node, bool writable)>;

// Whether this process could open a node, without opening it: 0, or the errno
// an open would most likely give.
using NodeAccessCheck = std::function<int(const std::string& node, bool writable)>;

struct LinuxDriveHostOptions {
  std::string root = "/";       // where /sys and /dev are read; a prepared folder in tests
  NodeOpener opener;            // empty: this build cannot send commands to real drives
  NodeAccessCheck accessCheck;  // empty: the effective user's rights (faccessat)
};

// Optical drives from sysfs: /sys/class/block/srN, its SCSI device
// (host:channel:target:lun), its SCSI generic node and its bus. Commands go
// through /dev/sgN opened read-write when the process may, because the kernel
// passes vendor commands only there; else through /dev/srN, which carries the
// standard commands.
class LinuxDriveHost final : public DriveHost {
 public:
  explicit LinuxDriveHost(LinuxDriveHostOptions options);

  std::vector<HostDrive> Scan() override;
  HostOpenResult Open(const std::string& rootPath) override;

 private:
  HostDrive Describe(const std::string& name, std::uint32_t number);
  StorageBusType ClassifyBus(const std::string& devicePath) const;
  std::optional<std::string> GenericNode(const std::string& name) const;
  void Assess(HostDrive& drive, const std::optional<std::string>& sgNode) const;
  int CheckAccess(const std::string& node, bool writable) const;

  SysfsReader sysfs_;
  TUsbController usb_;
  NodeOpener opener_;
  NodeAccessCheck accessCheck_;
};

// Opens nodes through the SG_IO backend (drive/system_transport.h).
NodeOpener SystemNodeOpener();

// The number N of an optical block device name "srN"; nothing for other names.
std::optional<std::uint32_t> OpticalDeviceNumber(const std::string& name);

}  // namespace corvantis
