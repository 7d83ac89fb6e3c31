/*
 * Finds optical drives in sysfs, describes them and opens them through the best device node the
 * process may use. Scanning and opening follow the same ladder: the generic node for writing, then
 * the block node for writing, then the block node for reading only. Each try is recorded in order,
 * and one shared judgement turns the record into an access level and advice. Scanning only asks
 * about permissions, while opening really opens nodes through a replaceable opener. Paths are kept
 * as the system names them and are mapped below the configured root when a node is touched.
 */
#include "drive/drive_host_linux.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "drive/system_transport.h"
#include "hostdev/sysfs_storage.h"

namespace corvantis {

namespace {

constexpr const char* kClassBlock = "/sys/class/block/";

// One try at a node: the errno it gave, 0 when it opened (or would open).
struct NodeAttempt {
  std::string node;
  // What the try asked for, not what it got; `writeError` tells when writing was asked for but not
  // given.
  bool writable = true;
  int error = 0;
  int writeError = 0;  // asked for writing, it opened for reading only: why
};

bool IsPermissionError(int error) {
  // A read-only file system counts as a refusal, so that the block node is tried again for reading
  // only.
  return error == EACCES || error == EPERM || error == EROFS;
}
bool IsMissingError(int error) {
  return error == ENOENT || error == ENODEV || error == ENXIO;
}

// "H:C:T:L", the name of a SCSI device directory.
std::optional<HostAddress> ParseScsiAddress(const std::string& name) {
  const auto fields = ParseScsiDeviceName(name);
  // Without a valid address the caller keeps the default one, whose port is -1.
  if (!fields) return std::nullopt;
  return HostAddress{
      static_cast<std::int16_t>((*fields)[0]), static_cast<std::int16_t>((*fields)[1]),
      static_cast<std::int16_t>((*fields)[2]), static_cast<std::int16_t>((*fields)[3])};
}

std::string Join(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  // The separator goes in front of an item once there is text: "/dev/sg0" and "/dev/sr0" with " or
  // " give "/dev/sg0 or /dev/sr0".
  for (const auto& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

// Turns recorded tries into access, node and problem. It holds a reference to the reader, so it
// must not outlive the host that owns the reader; the callers use it as a temporary.
class Verdict {
 public:
  Verdict(const SysfsReader& sysfs, std::string blockNode)
      : sysfs_(sysfs), block_(std::move(blockNode)) {}

  // The outcome of the tries, in the order they were made: the generic node
  // read-write, the block node read-write, the block node read-only.
  void Judge(const std::vector<NodeAttempt>& attempts, HostAccess& access, std::string& node,
             HostProblem& problem) const {
    // Stays null when no generic node was tried, which later reads as the generic driver not being
    // loaded.
    const NodeAttempt* sg = nullptr;
    for (const auto& a : attempts) {
      if (a.node != block_) sg = &a;
    }
    // The first success decides, so the order of the tries is also the order of preference.
    const auto opened = std::find_if(attempts.begin(), attempts.end(),
                                     [](const NodeAttempt& a) { return a.error == 0; });
    problem = {};
    if (opened == attempts.end()) {
      access = HostAccess::Unavailable;
      // With nothing opened, the generic node is still reported as the command node when there is
      // one.
      node = sg ? sg->node : block_;
      problem = Failure(attempts);
      return;
    }
    node = opened->node;
    if (sg && opened->node == sg->node) {
      if (opened->writeError == 0) {
        access = HostAccess::Full;
        return;
      }
      // Opened for reading only, the generic node is filtered like the block node.
      access = HostAccess::Limited;
      problem = ReadOnlyGenericNode(*opened);
      return;
    }
    // Even a block node opened for writing is only Limited, because vendor commands do not pass
    // there. The reason comes from why the generic node failed.
    access = HostAccess::Limited;
    problem = GenericNodeLimit(sg);
    // Two cases mean reading only: the try asked for no more, or it asked for writing and the
    // opener fell back.
    if (!opened->writable || opened->writeError != 0) {
      problem.reason += "; " + block_ + " opens only for reading, so commands that write are " +
                        "refused as well";
    }
  }

 private:
  // Gives the name of the group that owns the node, or an empty text when the node cannot be
  // examined or the group cannot be looked up, including an entry too large for the buffer. The
  // name is copied into the returned string before the buffer goes away.
  std::string GroupOf(const std::string& node) const {
    struct stat info {};
    if (stat(sysfs_.Host(node).c_str(), &info) != 0) return {};
    struct group entry {};
    struct group* found = nullptr;
    char buffer[1024];
    if (getgrgid_r(info.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || !found) return {};
    return found->gr_name;
  }

  // `nodes` must not be empty: the group of the first one stands for all of them in the advice.
  HostProblem Permission(const std::vector<std::string>& nodes) const {
    const std::string group = GroupOf(nodes.front());
    const std::string acl = "sudo setfacl -m u:$USER:rw " + Join(nodes, " ");
    HostProblem p;
    p.reason = "no permission to open " + Join(nodes, " or ");
    // Joining the group root is no sensible advice, so only the access list command is offered
    // then, as when the group is unknown.
    if (group.empty() || group == "root") {
      p.fix = "give your user access: " + acl;
    } else {
      p.fix = "add your user to the group " + group + " (sudo usermod -aG " + group +
              " $USER, then log out and in again), or give your user access: " + acl;
    }
    return p;
  }

  // Explains why commands go through the block node. A non-null `sg` always carries a nonzero
  // error here, since a generic node that opened would have been chosen first.
  HostProblem GenericNodeLimit(const NodeAttempt* sg) const {
    const std::string refused =
        ": the kernel refuses vendor commands (erase, label burn) on " + block_;
    if (!sg) {
      return {"the SCSI generic driver (sg) is not loaded" + refused,
              "load it: sudo modprobe sg (to load it at every start: echo sg | sudo tee "
              "/etc/modules-load.d/sg.conf)"};
    }
    if (IsPermissionError(sg->error)) {
      HostProblem p = Permission({sg->node});
      // Keeps the fix from Permission but replaces its reason, because the drive did open by
      // another node and only some commands are refused.
      p.reason = "no permission to open " + sg->node + " for reading and writing" + refused;
      return p;
    }
    if (IsMissingError(sg->error)) {
      return {sg->node + " does not exist" + refused,
              "check that udev is running and creates the SCSI generic nodes"};
    }
    return {"cannot open " + sg->node + " (" + std::generic_category().message(sg->error) + ")" +
                refused,
            "search for drives again; if it stays so, look at the kernel log (dmesg)"};
  }

  HostProblem ReadOnlyGenericNode(const NodeAttempt& sg) const {
    const std::string reason =
        sg.node + " opens only for reading (opening it for writing gave: " +
        std::generic_category().message(sg.writeError) +
        "): the kernel refuses vendor commands (erase, label burn) and commands that write on "
        "a node opened for reading only";
    // EROFS is left out although it counts as a permission error: group membership cannot help on
    // a read-only file system, so the advice below asks about the mount instead.
    if (IsPermissionError(sg.writeError) && sg.writeError != EROFS) {
      HostProblem p = Permission({sg.node});
      p.reason = reason;
      return p;
    }
    return {reason, "make " + sg.node + " writable for your user (is /dev mounted read-only?), "
                    "then search for drives again"};
  }

  // Picks the most useful explanation when no try succeeded: refused permission first, then a busy
  // node, then missing nodes, and otherwise the error of the first try.
  HostProblem Failure(const std::vector<NodeAttempt>& attempts) const {
    std::vector<std::string> refused;
    for (const auto& a : attempts) {
      if (IsPermissionError(a.error) &&
          std::find(refused.begin(), refused.end(), a.node) == refused.end()) {
        refused.push_back(a.node);
      }
    }
    if (!refused.empty()) return Permission(refused);
    for (const auto& a : attempts) {
      if (a.error == EBUSY) {
        return {a.node + " is in use by another program",
                "close the other program (a burning tool or a disc player) and try again"};
      }
    }
    // Every try must have found its node missing; a single different error leads to the general
    // message below.
    if (std::all_of(attempts.begin(), attempts.end(),
                    [](const NodeAttempt& a) { return IsMissingError(a.error); })) {
      return {block_ + " does not exist, though the kernel lists the drive",
              "reconnect the drive; if the node stays missing, check that udev is running"};
    }
    const auto& first = attempts.front();
    return {"cannot open " + first.node + " (" + std::generic_category().message(first.error) + ")",
            "search for drives again; if it stays so, look at the kernel log (dmesg)"};
  }

  const SysfsReader& sysfs_;
  std::string block_;
};

}  // namespace

std::optional<std::uint32_t> OpticalDeviceNumber(const std::string& name) {
  const auto number = NumberAfter(name, "sr");
  if (!number) return std::nullopt;
  return static_cast<std::uint32_t>(*number);
}

LinuxDriveHost::LinuxDriveHost(LinuxDriveHostOptions options)
    : sysfs_(options.root),
      usb_(options.root),
      opener_(std::move(options.opener)),
      accessCheck_(std::move(options.accessCheck)) {}

std::vector<HostDrive> LinuxDriveHost::Scan() {
  // The number comes first in the pair so that sorting is numeric: sr2 precedes sr10, which
  // sorting by name would reverse.
  std::vector<std::pair<std::uint32_t, std::string>> found;
  for (const auto& name : sysfs_.List(kClassBlock)) {
    if (const auto number = OpticalDeviceNumber(name)) found.emplace_back(*number, name);
  }
  std::sort(found.begin(), found.end());
  std::vector<HostDrive> drives;
  for (const auto& [number, name] : found) drives.push_back(Describe(name, number));
  return drives;
}

HostDrive LinuxDriveHost::Describe(const std::string& name, std::uint32_t number) {
  HostDrive drive;
  drive.rootPath = "/dev/" + name;
  drive.deviceNumber = number;
  // If the device link does not resolve, the drive is still listed, with empty identity texts,
  // port -1 and an unknown bus.
  if (const auto device = sysfs_.Resolve(kClassBlock + name + "/device")) {
    drive.systemPath = *device;
    const auto parts = PathComponents(*device);
    if (!parts.empty()) {
      // The last component of the resolved path is the SCSI address, such as "0:0:0:0".
      if (const auto address = ParseScsiAddress(parts.back())) drive.address = *address;
    }
    drive.vendor = sysfs_.ReadAttribute(*device + "/vendor").value_or("");
    drive.model = sysfs_.ReadAttribute(*device + "/model").value_or("");
    drive.revision = sysfs_.ReadAttribute(*device + "/rev").value_or("");
    drive.busType = ClassifyBus(*device);
    if (drive.busType == StorageBusType::Usb) drive.usbLocation = usb_.FindUsbPosition(*device);
  }
  // Comes after `rootPath` is set, because the block node's tries are made on that name.
  Assess(drive, GenericNode(name));
  return drive;
}

StorageBusType LinuxDriveHost::ClassifyBus(const std::string& devicePath) const {
  // The cast relies on the classifier using the same numbers as StorageBusType.
  return static_cast<StorageBusType>(ClassifyStorageBus(sysfs_, devicePath));
}

// Finds the generic node that belongs to the same SCSI device as the block node. The two numbers
// need not match: sr0 may go with /dev/sg3, so the name is read from sysfs and not derived.
std::optional<std::string> LinuxDriveHost::GenericNode(const std::string& name) const {
  const std::string device = kClassBlock + name + "/device";
  for (const auto& entry : sysfs_.List(device + "/scsi_generic")) {
    if (NumberAfter(entry, "sg")) return "/dev/" + entry;
  }
  // Older kernels link the generic device as device/generic.
  if (const auto generic = sysfs_.Resolve(device + "/generic")) {
    const auto parts = PathComponents(*generic);
    if (!parts.empty() && NumberAfter(parts.back(), "sg")) return "/dev/" + parts.back();
  }
  return std::nullopt;
}

int LinuxDriveHost::CheckAccess(const std::string& node, bool writable) const {
  // A missing node is reported before any check runs, so a supplied access check is asked only
  // about nodes that exist.
  if (!sysfs_.Exists(node)) return ENOENT;
  if (accessCheck_) return accessCheck_(sysfs_.Host(node), writable);
  const int mode = R_OK | (writable ? W_OK : 0);
  // AT_EACCESS asks for the effective user's rights, which are the ones an open would use; the
  // default would test the real user.
  return faccessat(AT_FDCWD, sysfs_.Host(node).c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

void LinuxDriveHost::Assess(HostDrive& drive, const std::optional<std::string>& sgNode) const {
  // The same tries as Open makes, asked of the permissions instead of the
  // device: opening an optical node can wake the drive or move its tray.
  std::vector<NodeAttempt> attempts;
  // `writeError` stays 0 here, as a permission check cannot see a fallback to reading. A generic
  // node without write permission therefore counts as failed in a scan.
  if (sgNode) attempts.push_back({*sgNode, true, CheckAccess(*sgNode, true)});
  if (attempts.empty() || attempts.back().error != 0) {
    attempts.push_back({drive.rootPath, true, CheckAccess(drive.rootPath, true)});
    // Only a refusal is worth a second try for reading; a missing node would fail again. With sg0
    // and sr0 refused for writing but sr0 readable, the drive is Limited, its command node is
    // /dev/sr0, and the reason mentions reading only.
    if (IsPermissionError(attempts.back().error)) {
      attempts.push_back({drive.rootPath, false, CheckAccess(drive.rootPath, false)});
    }
  }
  Verdict(sysfs_, drive.rootPath).Judge(attempts, drive.access, drive.commandNode, drive.problem);
}

HostOpenResult LinuxDriveHost::Open(const std::string& rootPath) {
  HostOpenResult result;
  // Removes the five characters of "/dev/", so "/dev/sr0" becomes "sr0". Any other form leaves an
  // empty name, which is turned down below as not being an optical drive.
  const std::string name = rootPath.rfind("/dev/", 0) == 0 ? rootPath.substr(5) : std::string();
  if (!OpticalDeviceNumber(name)) {
    result.problem = {"\"" + rootPath + "\" is not an optical drive",
                      "name the drive by its node, /dev/srN, as the list of drives shows it"};
    return result;
  }
  // Asks sysfs and not /dev, so a drive the kernel lists without a node goes on to the tries and
  // gets their more exact message.
  if (!sysfs_.Exists(kClassBlock + name)) {
    result.problem = {"there is no optical drive " + rootPath + " (disconnected?)",
                      "connect the drive, then search for drives again"};
    return result;
  }
  if (!opener_) {
    result.problem = {"this build cannot send commands to drives (it has no SCSI pass-through)",
                      "use a virtual drive, or a build for this system"};
    return result;
  }
  std::vector<NodeAttempt> attempts;
  auto attempt = [&](const std::string& node, bool writable) {
    NodeOpenResult opened = opener_(sysfs_.Host(node), writable);
    // Zero means success in the record, so a failure that brought no errno is stored as EIO;
    // otherwise Judge would take it for an opened node.
    const int error = opened.transport ? 0 : (opened.error != 0 ? opened.error : EIO);
    const int writeError = opened.transport && writable ? opened.writeError : 0;
    attempts.push_back({node, writable, error, writeError});
    // The transport is moved only after both error values were worked out, since they test whether
    // it is there.
    if (opened.transport) result.transport = std::move(opened.transport);
    return error;
  };
  const auto sgNode = GenericNode(name);
  // The block node is touched only when there is no generic node or it failed to open. The inner
  // call tries writing first and falls back to reading only on a refusal.
  if (!sgNode || attempt(*sgNode, true) != 0) {
    if (IsPermissionError(attempt(rootPath, true))) attempt(rootPath, false);
  }
  // Judge needs somewhere to put the node, but an open result has no field for it.
  std::string node;
  Verdict(sysfs_, rootPath).Judge(attempts, result.access, node, result.problem);
  return result;
}

NodeOpener SystemNodeOpener() {
  return [](const std::string& node, bool writable) {
    NodeOpenResult result;
    // The backend falls back to reading only by itself; a caller that needs
    // writing learns here that it would not get it.
    if (writable && faccessat(AT_FDCWD, node.c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
      result.error = errno;
      return result;
    }
    TransportOpenOptions options;
    options.preferGenericNode = false;  // the host has chosen the node already
    TransportOpenResult opened = OpenSystemTransport(node, options);
    result.transport = std::move(opened.transport);
    result.error = result.transport ? 0 : opened.systemError;
    // The backend may still end up reading only after the check above passed; the reason is handed
    // on so that access is judged Limited.
    result.writeError = opened.readOnly ? opened.writeError : 0;
    return result;
  };
}

std::unique_ptr<DriveHost> MakeSystemDriveHost() {
  // Root stays "/" and the access check stays empty, so scans ask faccessat about the real nodes.
  LinuxDriveHostOptions options;
  options.opener = SystemNodeOpener();
  return std::make_unique<LinuxDriveHost>(std::move(options));
}

}  // namespace corvantis
