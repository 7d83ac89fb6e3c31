#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drive/transport.h"

namespace corvantis {

// Storage bus of a drive, with the codes of the Windows storage descriptor's
// bus type (the drive table stores and compares these numbers).
enum class StorageBusType : std::uint8_t {
  Unknown = 0,
  Scsi = 1,
  Atapi = 2,
  Ata = 3,
  Ieee1394 = 4,
  Ssa = 5,
  Fibre = 6,
  Usb = 7,
  Raid = 8,
  Iscsi = 9,
  Sas = 10,
  Sata = 11,
  Sd = 12,
  Mmc = 13,
  Virtual = 14,
  FileBackedVirtual = 15,
};

// Short name for lists: "USB", "SATA", "IEEE 1394", ...; "unknown" for others.
std::string_view StorageBusName(StorageBusType bus);

// A drive's SCSI address: port (host adapter), path (channel or bus), target,
// LUN. Port -1 means the address could not be read.
struct HostAddress {
  std::int16_t port = -1;
  std::int16_t path = 0;
  std::int16_t target = 0;
  std::int16_t lun = 0;

  // The drive table's ordering key: port x 4096 + path x 256 + target x 16 + LUN.
  int SortKey() const { return port * 4096 + path * 256 + target * 16 + lun; }

  friend bool operator==(const HostAddress&, const HostAddress&) = default;
};

// How far a drive can be used by this process.
enum class HostAccess : std::uint8_t {
  Full,         // every command reaches the drive
  Limited,      // the drive opens, but the system refuses some commands (see problem)
  Unavailable,  // the drive exists but cannot be opened (see problem)
};

// What stands in the way, in plain words, and what the user can do about it.
struct HostProblem {
  std::string reason;  // "no permission to open /dev/sg0 or /dev/sr0"
  std::string fix;     // "add your user to the group cdrom: ..."

  bool empty() const { return reason.empty(); }
};

// One optical drive as the system lists it.
struct HostDrive {
  std::string rootPath;     // the name to show and to Open: "/dev/sr0" (Linux), "D:\" (Windows)
  std::string commandNode;  // the node commands go through: "/dev/sg0", or the root when none
  std::string systemPath;   // where the system keeps the device ("/sys/devices/.../0:0:0:0")
  HostAddress address;
  StorageBusType busType = StorageBusType::Unknown;
  std::uint32_t deviceNumber = 0;  // Linux: N of /dev/srN, which is also its minor number
  std::int32_t usbLocation = -1;   // packed USB place (see hostdev/usb_topology.h), -1 if not USB
  std::string vendor;              // identity as the system caches it; the drive's own
  std::string model;               // answer to INQUIRY is what the table keeps
  std::string revision;
  HostAccess access = HostAccess::Full;
  HostProblem problem;  // empty when access is Full
};

// The result of opening a drive: a transport, or why there is none.
struct HostOpenResult {
  std::unique_ptr<Transport> transport;  // null when the drive could not be opened
  HostAccess access = HostAccess::Unavailable;
  HostProblem problem;  // the failure, or the limit when access is Limited

  explicit operator bool() const { return transport != nullptr; }
};

// The operating system's side of drive discovery: which optical drives exist,
// where they sit, and how to open one. The drive table builds on this.
class DriveHost {
 public:
  virtual ~DriveHost() = default;

  // Every optical drive in the system's order (Linux: sr0, sr1, ..., sr10),
  // including drives that cannot be opened (access Unavailable). Never throws;
  // an unreadable system gives an empty list.
  virtual std::vector<HostDrive> Scan() = 0;

  // Opens the drive named by `rootPath` (as Scan reported it) for commands.
  virtual HostOpenResult Open(const std::string& rootPath) = 0;
};

// A drive that is not the system's: a virtual drive, for example. It is listed
// after the system's drives under its own name.
struct ExtraDrive {
  HostDrive drive;  // rootPath must be set; the other fields as they apply
  std::function<HostOpenResult()> open;
};

// The system's drives followed by extra drives. An extra drive whose name is
// taken (by a system drive or an earlier extra) is left out of the list.
class CompositeDriveHost final : public DriveHost {
 public:
  explicit CompositeDriveHost(std::unique_ptr<DriveHost> system);

  // False, and nothing added, when the name is empty or already used by another extra.
  bool AddExtra(ExtraDrive extra);

  std::vector<HostDrive> Scan() override;
  HostOpenResult Open(const std::string& rootPath) override;

 private:
  std::unique_ptr<DriveHost> system_;
  std::vector<ExtraDrive> extras_;
  std::vector<std::string> systemNames_;  // of the last scan
  bool scanned_ = false;
};

// The host of this platform (Linux: sysfs and SG_IO).
std::unique_ptr<DriveHost> MakeSystemDriveHost();

}  // namespace corvantis
