#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "hostdev/sysfs_reader.h"

namespace corvantis {

// The four numbers of a SCSI device directory's name "host:channel:target:lun",
// each at most 32767; nothing for other names.
std::optional<std::array<long, 4>> ParseScsiDeviceName(const std::string& name);

// The number after `prefix` in a name such as "ata3" or "host0".
std::optional<long> NumberAfter(const std::string& text, const std::string& prefix);

// The bus a SCSI device (its resolved sysfs path) is reached over, as a storage
// bus type code (the Windows STORAGE_BUS_TYPE numbering): 7 USB, 4 IEEE 1394,
// 11 SATA and 2 ATAPI (libata with and without a SATA link), 10 SAS, 9 iSCSI,
// 1 any other SCSI host, 0 unknown.
std::uint8_t ClassifyStorageBus(const SysfsReader& sysfs, const std::string& devicePath);

}  // namespace corvantis
