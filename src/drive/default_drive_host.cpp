/*
 * Builds the drive host that combines the system's drives with configured virtual ones.
 * Specification strings, which can come from an environment variable, are opened one by one, and
 * each opened drive is added to the composite host as an extra entry. The setup also holds a
 * shared pointer to each accepted drive, which the save step later uses to store kept state. A
 * specification that fails becomes a problem entry and the rest still load.
 */
#include "drive/default_drive_host.h"

#include <cstdlib>

#include "drive/virtual/virtual_drive.h"
#include "drive/virtual/virtual_drive_open.h"

namespace corvantis {

// Empty pieces are dropped, so "a::b:" gives "a" and "b", and an empty list gives none. A colon is
// always a separator, so an entry cannot contain one.
std::vector<std::string> SplitVirtualDriveList(std::string_view list) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start <= list.size()) {
    const auto colon = list.find(':', start);
    const auto end = colon == std::string_view::npos ? list.size() : colon;
    if (end > start) entries.emplace_back(list.substr(start, end - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return entries;
}

std::vector<std::string> VirtualDriveSpecsFromEnvironment() {
  const char* value = std::getenv(kVirtualDrivesVariable);
  // An unset variable yields null, which must not reach the string_view conversion.
  return value ? SplitVirtualDriveList(value) : std::vector<std::string>{};
}

ExtraDrive SharedExtraDrive(HostDrive description, std::shared_ptr<Transport> drive) {
  ExtraDrive extra;
  extra.drive = std::move(description);
  // Each open wraps the same drive in a new SharedTransport, and the captured pointer keeps that
  // drive alive between opens.
  extra.open = [drive = std::move(drive)] {
    HostOpenResult result;
    result.access = HostAccess::Full;
    result.transport = std::make_unique<SharedTransport>(drive);
    return result;
  };
  return extra;
}

std::vector<UnusableDrive> SaveVirtualDrives(const DriveHostSetup& setup) {
  std::vector<UnusableDrive> failed;
  for (const auto& drive : setup.virtualDrives) {
    std::string error;
    // A failed save is recorded and the loop goes on, so the other drives still get saved.
    if (drive->SaveKeptState(&error)) continue;
    failed.push_back({drive->Describe(),
                      {error, "make sure the overlay file's folder exists and can be written, "
                              "then run the command again"}});
  }
  return failed;
}

StorageBusType BusTypeFromName(std::string_view name) {
  if (name == "usb") return StorageBusType::Usb;
  if (name == "1394") return StorageBusType::Ieee1394;
  if (name == "sata") return StorageBusType::Sata;
  if (name == "ata") return StorageBusType::Atapi;
  if (name == "scsi") return StorageBusType::Scsi;
  // Matching is exact and case-sensitive: "usb" gives Usb, while "USB" or an empty name ends up
  // here.
  return StorageBusType::Virtual;
}

HostDrive VirtualDriveListing(const virtualdrive::VirtualDrive& drive) {
  HostDrive listing;
  listing.rootPath = drive.Describe();
  listing.commandNode = listing.rootPath;
  listing.busType = BusTypeFromName(drive.Config().drive.bus);
  listing.address.port = -1;
  return listing;
}

DriveHostSetup MakeDefaultDriveHost(const std::vector<std::string>& virtualSpecs, Clock& clock,
                                    std::optional<double> timeScale) {
  return MakeDriveHostWith(MakeSystemDriveHost(), virtualSpecs, clock, timeScale);
}

DriveHostSetup MakeDriveHostWith(std::unique_ptr<DriveHost> system,
                                 const std::vector<std::string>& virtualSpecs, Clock& clock,
                                 std::optional<double> timeScale) {
  DriveHostSetup setup;
  auto host = std::make_unique<CompositeDriveHost>(std::move(system));
  virtualdrive::VirtualDriveOptions options;
  options.timeScale = timeScale;
  for (const auto& spec : virtualSpecs) {
    auto opened = virtualdrive::OpenVirtualDrive(spec, clock, options);
    if (!opened) {
      setup.problems.push_back({spec, {opened.error, opened.fix}});
      continue;
    }
    HostDrive listing = VirtualDriveListing(*opened.drive);
    std::shared_ptr<virtualdrive::VirtualDrive> drive = std::move(opened.drive);
    // Copied now because the listing is moved into AddExtra, and the refusal message below still
    // needs the name.
    const std::string name = listing.rootPath;
    setup.virtualDrives.push_back(drive);
    if (!host->AddExtra(SharedExtraDrive(std::move(listing), std::move(drive)))) {
      // Removes the drive pushed just above, so the setup does not keep, or later save, one the
      // host refused.
      setup.virtualDrives.pop_back();
      setup.problems.push_back({spec,
                                {"a virtual drive named " + name + " is already configured",
                                 "configure each virtual drive once, or copy its description "
                                 "under another name"}});
    }
  }
  setup.host = std::move(host);
  return setup;
}

}  // namespace corvantis
