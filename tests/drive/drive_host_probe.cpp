// Prints what the drive host finds on this machine and what opening each drive
// gives, one line per drive. Run inside the emulator to check the sysfs parsing
// against a real kernel.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "drive/drive_host_linux.h"

namespace {

using namespace corvantis;

// Stands in for a transport: holds the opened node.
class HeldNode final : public Transport {
 public:
  HeldNode(int fd, std::string node) : fd_(fd), node_(std::move(node)) {}
  ~HeldNode() override { close(fd_); }
  CommandOutcome Execute(const CommandBlock&, DataDirection, std::uint8_t*, std::uint32_t,
                         std::uint32_t) override {
    CommandOutcome outcome;
    outcome.refusal = SystemRefusal::Unsupported;
    return outcome;
  }
  std::string Describe() const override { return node_; }

 private:
  int fd_;
  std::string node_;
};

NodeOpenResult OpenNode(const std::string& node, bool writable) {
  NodeOpenResult result;
  const int fd = open(node.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
  } else {
    result.transport = std::make_unique<HeldNode>(fd, node);
  }
  return result;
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
  options.opener = OpenNode;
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
    std::printf("  open %s: %s via %s\n", d.rootPath.c_str(), AccessName(opened.access),
                opened ? opened.transport->Describe().c_str() : opened.problem.reason.c_str());
  }
  return drives.empty() ? 1 : 0;
}
