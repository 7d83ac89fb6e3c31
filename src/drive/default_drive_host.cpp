#include "drive/default_drive_host.h"

#include <cstdlib>

namespace corvantis {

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
  return value ? SplitVirtualDriveList(value) : std::vector<std::string>{};
}

ExtraDrive SharedExtraDrive(HostDrive description, std::shared_ptr<Transport> drive) {
  ExtraDrive extra;
  extra.drive = std::move(description);
  extra.open = [drive = std::move(drive)] {
    HostOpenResult result;
    result.access = HostAccess::Full;
    result.transport = std::make_unique<SharedTransport>(drive);
    return result;
  };
  return extra;
}

DriveHostSetup MakeDefaultDriveHost(const std::vector<std::string>& virtualSpecs, Clock& clock) {
  (void)clock;
  DriveHostSetup setup;
  auto host = std::make_unique<CompositeDriveHost>(MakeSystemDriveHost());
  for (const auto& spec : virtualSpecs) {
    setup.problems.push_back(
        {spec, {"virtual drives are not part of this build", "use a build with virtual drives"}});
  }
  setup.host = std::move(host);
  return setup;
}

}  // namespace corvantis
