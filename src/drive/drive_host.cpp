/*
 * Turns bus codes into display names and joins one system host with extra drives under a single
 * listing. Extras are kept unique among themselves when they are added, and a scan then hides
 * those whose name a system drive holds. That scan also records the system's names, and opening a
 * drive consults the record so that both agree on who owns a name.
 */
#include "drive/drive_host.h"

#include <algorithm>

namespace corvantis {

std::string_view StorageBusName(StorageBusType bus) {
  switch (bus) {
    case StorageBusType::Scsi:
      return "SCSI";
    case StorageBusType::Atapi:
      return "ATAPI";
    case StorageBusType::Ata:
      return "ATA";
    case StorageBusType::Ieee1394:
      return "IEEE 1394";
    case StorageBusType::Ssa:
      return "SSA";
    case StorageBusType::Fibre:
      return "Fibre Channel";
    case StorageBusType::Usb:
      return "USB";
    case StorageBusType::Raid:
      return "RAID";
    case StorageBusType::Iscsi:
      return "iSCSI";
    case StorageBusType::Sas:
      return "SAS";
    case StorageBusType::Sata:
      return "SATA";
    case StorageBusType::Sd:
      return "SD";
    case StorageBusType::Mmc:
      return "MMC";
    case StorageBusType::Virtual:
      return "virtual";
    case StorageBusType::FileBackedVirtual:
      return "file-backed virtual";
    case StorageBusType::Unknown:
      break;
  }
  // Bus types can be cast from raw numbers, so a code outside the enumeration matches no case and
  // ends here too.
  return "unknown";
}

CompositeDriveHost::CompositeDriveHost(std::unique_ptr<DriveHost> system)
    : system_(std::move(system)) {}

bool CompositeDriveHost::AddExtra(ExtraDrive extra) {
  // The name refers into `extra`, so it must not be used after the move below.
  const std::string& name = extra.drive.rootPath;
  if (name.empty() || !extra.open) return false;
  if (std::any_of(extras_.begin(), extras_.end(),
                  [&](const ExtraDrive& e) { return e.drive.rootPath == name; })) {
    return false;
  }
  extras_.push_back(std::move(extra));
  return true;
}

std::vector<HostDrive> CompositeDriveHost::Scan() {
  std::vector<HostDrive> drives;
  if (system_) drives = system_->Scan();
  // Fixes where the system's part ends, because the list grows as extras are appended.
  const auto systemCount = drives.size();
  systemNames_.clear();
  for (const auto& d : drives) systemNames_.push_back(d.rootPath);
  scanned_ = true;
  for (const auto& extra : extras_) {
    // Recomputed on each pass, since push_back may reallocate and invalidate iterators. Extras
    // need no comparison with each other here, because AddExtra already refused duplicates.
    const auto end = drives.begin() + static_cast<std::ptrdiff_t>(systemCount);
    if (std::none_of(drives.begin(), end,
                     [&](const HostDrive& d) { return d.rootPath == extra.drive.rootPath; })) {
      drives.push_back(extra.drive);
    }
  }
  return drives;
}

HostOpenResult CompositeDriveHost::Open(const std::string& rootPath) {
  const auto extra = std::find_if(extras_.begin(), extras_.end(), [&](const ExtraDrive& e) {
    return e.drive.rootPath == rootPath;
  });
  if (extra == extras_.end()) {
    if (system_) return system_->Open(rootPath);
    HostOpenResult result;
    result.problem = {"no drive named " + rootPath, "choose a drive from the list of drives"};
    return result;
  }
  // A system drive keeps its name: an extra of the same name is never listed,
  // so it is never opened either.
  if (system_ && !scanned_) Scan();
  if (std::find(systemNames_.begin(), systemNames_.end(), rootPath) != systemNames_.end()) {
    // Names are recorded only from a system host, so a match means `system_` is not null.
    return system_->Open(rootPath);
  }
  return extra->open();
}

}  // namespace corvantis
