#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "drive/drive_host.h"
#include "hostdev/usb_topology.h"

namespace corvantis {

// Widths of the identity texts, in characters (what INQUIRY carries).
inline constexpr std::size_t kVendorWidth = 8;
inline constexpr std::size_t kProductWidth = 16;
inline constexpr std::size_t kRevisionWidth = 8;
inline constexpr std::size_t kExtensionIdWidth = 8;
inline constexpr std::size_t kVendorSpecificWidth = 16;

// Drive type codes (DriveSlot::DriveType).
enum DriveTypeCode : std::uint8_t {
  kDriveUnknown = 0,
  kDriveCdRom = 1,
  kDriveDvdRom = 2,
  kDriveCdRw = 3,
  kDriveCombo = 4,
  kDriveDvdMinusR = 5,
  kDriveDvdPlusR = 6,
  kDriveDvdPlusRw = 7,
  kDriveDvdMinusRw = 8,
  kDriveDvdPlusRPlusRw = 9,
  kDriveDvdMinusRMinusRw = 10,
  kDriveDvdDual = 11,
  kDriveDvdAll = 12,  // every DVD format including DVD-RAM
  kDriveBd = 13,
  kDriveBdCombo = 14,
  kDriveBdRom = 15,
  kDriveHd = 16,
  kDriveHdCombo = 17,
  kDriveHdRom = 18,
  kDriveUniRom = 19,
  kDriveUniCombo = 20,
  kDriveUniWriter = 21,
  kDriveExtendedIdentity = 22,  // answers only the vendor INQUIRY
  kDriveTypeCount = 23,
};

// The name of a drive type code as lists show it ("CD-ROM   ", "BD-COMBO");
// the first twelve are padded with spaces to nine characters. "UNKNOWN  " for
// codes outside the table.
std::string_view DriveTypeName(std::uint8_t code);

// The identity of a drive as INQUIRY gave it; texts end at the first zero byte
// and keep the drive's padding.
struct DriveIdentity {
  std::string Vendor;          // up to 8 characters
  std::string Product;         // up to 16 (8 for the vendor INQUIRY)
  std::string Revision;        // up to 8
  std::string VendorSpecific;  // INQUIRY bytes 36 to 51

  void Clear() { *this = DriveIdentity{}; }
};

// One found drive of a drive table.
struct DriveSlot {
  std::uint8_t DriveType = kDriveUnknown;
  // The storage bus (USB 7, IEEE 1394 4, ...): the one field the program reads
  // of the system's storage device descriptor.
  StorageBusType BusType = StorageBusType::Unknown;
  std::uint32_t DeviceNumber = 0;
  std::string VendorProduct;  // vendor followed directly by product, no separator
  std::string Vendor;
  std::string Product;
  std::string Revision;
  // Filled by the drive lists from the vendor extension identifier; empty after
  // discovery.
  std::string ExtensionId;
  std::string VendorSpecific;
  // The drive's name as the system lists it: the device node on Linux
  // ("/dev/sr0"), the root on Windows ("D:\"), "virtual:NAME" for a virtual
  // drive. Unique within a table, and never the beginning of another's.
  std::string RootPath;
  std::int16_t Port = 0;
  std::int16_t Target = 0;
  std::int16_t Lun = 0;
  std::int16_t Path = 0;
  bool Present = false;
  bool FoundByAspi = false;  // never set on the systems this program runs on
  bool ExtendedIdentity = false;

  // Where the system places the drive, beyond its SCSI address.
  std::int32_t UsbLocation = kNoUsbPosition;  // packed USB place, -1 when none
  std::string CommandNode;                    // the node commands go through
  // How far the drive can be used; when Limited, what the system refuses and
  // the fix.
  HostAccess Access = HostAccess::Full;
  HostProblem AccessLimit;

  // Ordering key of the table: Port x 4096 + Path x 256 + Target x 16 + Lun.
  std::int64_t SortKey() const {
    return std::int64_t{Port} * 4096 + std::int64_t{Path} * 256 + std::int64_t{Target} * 16 + Lun;
  }
};

// An optical drive that exists but is not in the table, with the reason in
// plain words and what the user can do about it.
struct UnusableDrive {
  std::string RootPath;
  HostProblem Problem;
};

}  // namespace corvantis
