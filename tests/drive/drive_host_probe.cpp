// Prints what the drive host finds on this machine and what opening each drive
// gives, one line per drive. Run inside the emulator to check the sysfs parsing
// against a real kernel.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "drive/drive_host_linux.h"

namespace {

using namespace corvantis;

// Vendor and product from a standard INQUIRY sent through the transport.
std::string Inquire(Transport& transport) {
  CommandBlock cdb{};
  cdb[0] = 0x12;
  cdb[4] = 36;
  std::uint8_t reply[36] = {};
  const auto outcome = transport.Execute(cdb, DataDirection::DataIn, reply, sizeof reply, 10);
  if (!outcome.ok || outcome.transferred < 32) return "INQUIRY failed";
  return "INQUIRY \"" + std::string(reinterpret_cast<const char*>(reply + 8), 24) + "\"";
}

const char* AccessName(HostAccess access) {
  switch (access) {
    case HostAccess::Full:
      return "full";
    case HostAccess::Limited:
      return "limited";
    case HostAccess::Unavailable:
      return "unavailable";
  }
  return "?";
}

}  // namespace

// Arguments: [--as-uid N] [ROOT]. --as-uid drops root first, to see what an
// ordinary user is told.
int main(int argc, char** argv) {
  LinuxDriveHostOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--as-uid" && i + 1 < argc) {
      const auto id = static_cast<uid_t>(std::stoul(argv[++i]));
      if (setgid(id) != 0 || setuid(id) != 0) {
        std::perror("setuid");
        return 2;
      }
    } else {
      options.root = arg;
    }
  }
  options.opener = SystemNodeOpener();
  LinuxDriveHost host(std::move(options));
  const auto drives = host.Scan();
  std::printf("drives: %zu\n", drives.size());
  for (const auto& d : drives) {
    std::printf(
        "%s node=%s addr=%d:%d:%d:%d bus=%s(%d) number=%u usb=%d id=\"%s|%s|%s\" access=%s "
        "sys=%s\n",
        d.rootPath.c_str(), d.commandNode.c_str(), d.address.port, d.address.path, d.address.target,
        d.address.lun, std::string(StorageBusName(d.busType)).c_str(), static_cast<int>(d.busType),
        d.deviceNumber, d.usbLocation, d.vendor.c_str(), d.model.c_str(), d.revision.c_str(),
        AccessName(d.access), d.systemPath.c_str());
    if (!d.problem.empty()) {
      std::printf("  problem: %s\n  fix: %s\n", d.problem.reason.c_str(), d.problem.fix.c_str());
    }
    const auto opened = host.Open(d.rootPath);
    std::printf("  open %s: %s via %s%s\n", d.rootPath.c_str(), AccessName(opened.access),
                opened ? opened.transport->Describe().c_str() : opened.problem.reason.c_str(),
                opened ? (", " + Inquire(*opened.transport)).c_str() : "");
  }
  return drives.empty() ? 1 : 0;
}
