// Commands to a drive through the Linux SG_IO interface.
#include "drive/sg_transport_linux.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "drive/system_transport.h"

namespace corvantis {
namespace {

// Host status values (the SCSI midlayer's DID_* codes) that we tell apart.
constexpr std::uint16_t kHostNoConnect = 0x01;
constexpr std::uint16_t kHostTimeOut = 0x03;
constexpr std::uint16_t kHostBadTarget = 0x04;
// Driver status: the low nibble is the driver's verdict, of which 0x08 only
// says that sense data came back; 0x06 is the driver's time-out.
constexpr std::uint16_t kDriverVerdictMask = 0x0F;
constexpr std::uint16_t kDriverSenseFlag = 0x08;
constexpr std::uint16_t kDriverTimeOut = 0x06;

// Gives the text after the last slash, or the whole string when it has none: "/dev/sr0" gives
// "sr0". A path that ends in a slash gives an empty name, which GenericNodeFor rejects.
std::string BaseName(const std::string& node) {
  const auto slash = node.rfind('/');
  return slash == std::string::npos ? node : node.substr(slash + 1);
}

// A backward search that starts at index 0 can match only there, so this compares the prefix and
// does not scan the rest of the text.
bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

// Two upper-case hex digits and an "h": 0x2A becomes "2Ah". The buffer has room for these three
// characters and the terminator.
std::string OpcodeText(std::uint8_t opcode) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", opcode);
  return text;
}

// Owns one open node. A command passes through BuildSgRequest, SendSgRequest and InterpretSgReply
// in turn, and nothing of it is kept here afterwards; RefusalAdvice therefore needs the command
// and its outcome handed back to it.
class SgTransport final : public Transport {
 public:
  // `node` is what the commands go through; `genericNode` the drive's SCSI
  // generic node as far as known (for advice on refusals), and
  // `genericOpenError` why it could not be used, if it exists.
  SgTransport(int fd, std::string node, std::string genericNode, int genericOpenError,
              SgIoctl ioctl)
      : fd_(fd),
        node_(std::move(node)),
        genericNode_(std::move(genericNode)),
        genericOpenError_(genericOpenError),
        ioctl_(std::move(ioctl)) {
    // An empty function becomes the real call, so Execute can use ioctl_ without a test. The
    // lambda captures the descriptor by value, not the object.
    if (!ioctl_) {
      ioctl_ = [fd](sg_io_hdr_t& request) { return ::ioctl(fd, SG_IO, &request); };
    }
  }

  ~SgTransport() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time, perhaps after the number had been given
  // to another file.
  SgTransport(const SgTransport&) = delete;
  SgTransport& operator=(const SgTransport&) = delete;

  CommandOutcome Execute(const CommandBlock& cdb, DataDirection direction, std::uint8_t* data,
                         std::uint32_t length, std::uint32_t timeoutSeconds) override {
    std::uint8_t sense[kSenseLength] = {};
    // The request needs a writable pointer and `cdb` is const, so it points at this copy. The copy
    // and the sense buffer are locals that live until the reply has been read.
    CommandBlock block = cdb;
    sg_io_hdr_t io = BuildSgRequest(block, direction, data, length, timeoutSeconds, sense);
    const SgIoReply reply = SendSgRequest(ioctl_, io);
    // The request's own length counts, not the caller's: with NoData and a length of 2048,
    // BuildSgRequest sets dxfer_len to 0, and the outcome must not claim 2048 bytes moved.
    return InterpretSgReply(reply, sense, io.dxfer_len);
  }

  std::string Describe() const override { return node_; }

  std::string RefusalAdvice(const CommandBlock& cdb, const CommandOutcome& outcome) const override {
    // Equal names mean that the commands already go through the generic node, so advice to switch
    // to it would be pointless.
    const bool onGeneric = node_ == genericNode_;
    switch (outcome.refusal) {
      case SystemRefusal::CommandFiltered: {
        if (onGeneric) {
          return "the kernel filtered it even on the SCSI generic node " + node_ +
                 "; only a process with the CAP_SYS_RAWIO capability may send it";
        }
        const std::string generic = genericNode_.empty() ? "/dev/sgN" : genericNode_;
        std::string advice;
        // Operation codes from C0h up are vendor specific in SCSI: D8h takes this branch, while
        // 2Ah takes the one that also offers a node opened for writing.
        if (cdb[0] >= 0xC0) {
          advice = "vendor commands need the SCSI generic node " + generic +
                   " (the kernel filters them on the block node " + node_ + ")";
        } else {
          advice = "the kernel lets this command through only on the SCSI generic node " + generic +
                   " or a node opened for writing, not on " + node_;
        }
        if (!genericNode_.empty() && genericOpenError_ != 0) {
          advice += "; " + genericNode_ + " could not be opened (" + ErrorText(genericOpenError_) +
                    "): make sure your user is in group cdrom";
        } else {
          advice += "; load the sg module (modprobe sg) and make sure your user is in group cdrom";
        }
        return advice;
      }
      case SystemRefusal::NoPermission:
        return "no permission to use " + node_ +
               "; make sure your user is in group cdrom (and log in again after adding it)";
      case SystemRefusal::NoDevice:
        return node_ + " is gone: the drive was removed, switched off or disconnected";
      case SystemRefusal::TimedOut:
        return "the drive on " + node_ + " did not answer in time";
      case SystemRefusal::TransportError:
        if (outcome.systemError == EINTR) {
          return "a signal interrupted the wait for the drive on " + node_ +
                 "; the command was not sent again, as the drive may have carried it out "
                 "already (check the disc before you repeat the operation)";
        }
        return "the controller or driver of the drive on " + node_ + " reported an error" +
               (outcome.systemError != 0 ? " (" + ErrorText(outcome.systemError) + ")"
                                         : std::string());
      case SystemRefusal::Unsupported:
        return "the SG_IO interface of " + node_ + " cannot carry command " + OpcodeText(cdb[0]) +
               (outcome.systemError != 0 ? " (" + ErrorText(outcome.systemError) + ")"
                                         : std::string());
      // No advice for these two: the switch ends and the empty string below is returned.
      case SystemRefusal::NotOpen:
      case SystemRefusal::None:
        break;
    }
    return {};
  }

 private:
  int fd_;
  std::string node_;
  std::string genericNode_;
  // The errno from the failed attempt on the generic node; 0 when it opened or was not tried.
  int genericOpenError_;
  SgIoctl ioctl_;
};

// Opens a node read-write, or (with `readOnlyToo`) read-only when writing is
// not allowed; always without blocking, so an empty drive opens and the tray
// is left alone. `writeError` keeps why writing was refused when the node
// opened for reading only.
int OpenNode(const std::string& node, bool readOnlyToo, int& error, int& writeError) {
  // Cleared first, since OpenSystemTransport passes the same variable to two attempts in a row.
  writeError = 0;
  int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // Only a refusal of write access is worth a second try; an error such as ENOENT goes back to the
  // caller unchanged.
  if (fd < 0 && readOnlyToo && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // Saved now because the second open() may overwrite errno.
    const int refused = errno;
    fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) writeError = refused;
  }
  // After two attempts this is the errno of the read-only one.
  error = fd < 0 ? errno : 0;
  return fd;
}

std::string OpenFailureText(const std::string& node, SystemRefusal refusal, int error) {
  std::string text = "cannot open " + node + ": " + ErrorText(error);
  switch (refusal) {
    case SystemRefusal::NoPermission:
      text += "; make sure your user is in group cdrom (and log in again after adding it)";
      break;
    case SystemRefusal::NoDevice:
      text += "; the drive is not there (removed, switched off or never attached)";
      break;
    default:
      break;
  }
  return text;
}

}  // namespace

// Serves both open() and the SG_IO call, so one errno has the same meaning in both places. EINTR
// and EIO, among others, end in the default branch.
SystemRefusal RefusalForErrno(int error) {
  switch (error) {
    case 0:
      return SystemRefusal::None;
    case EPERM:
    case EFAULT:  // older kernels report a filtered opcode this way
      return SystemRefusal::CommandFiltered;
    case EACCES:
    case EROFS:
      return SystemRefusal::NoPermission;
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return SystemRefusal::NoDevice;
    case EBADF:
      return SystemRefusal::NotOpen;
    case ETIMEDOUT:
      return SystemRefusal::TimedOut;
    case EINVAL:
    case ENOTTY:
    case EOPNOTSUPP:
    case ENOSYS:
    case ENOMEM:
      return SystemRefusal::Unsupported;
    default:
      return SystemRefusal::TransportError;
  }
}

sg_io_hdr_t BuildSgRequest(CommandBlock& cdb, DataDirection direction, std::uint8_t* data,
                           std::uint32_t length, std::uint32_t timeoutSeconds,
                           std::uint8_t* sense) {
  sg_io_hdr_t io;
  // Zero is a meaningful value for the fields not set below: an iovec_count of 0, for instance,
  // makes dxferp a plain buffer and not a scatter list.
  std::memset(&io, 0, sizeof io);
  // 'S' marks the request as the version 3 sg interface.
  io.interface_id = 'S';
  io.cmd_len = static_cast<unsigned char>(cdb.size());
  io.cmdp = cdb.data();
  io.mx_sb_len = static_cast<unsigned char>(kSenseLength);
  io.sbp = sense;
  // If one of the three is missing, the request becomes a command without data, so direction,
  // length and pointer below agree with each other.
  const bool hasData = data != nullptr && length > 0 && direction != DataDirection::NoData;
  io.dxfer_direction = !hasData                             ? SG_DXFER_NONE
                       : direction == DataDirection::DataIn ? SG_DXFER_FROM_DEV
                                                            : SG_DXFER_TO_DEV;
  io.dxfer_len = hasData ? length : 0;
  io.dxferp = hasData ? data : nullptr;
  // 4294967 seconds is the most that fits in 32 bits as milliseconds. Without the cap, 4294968
  // seconds would wrap around to a time-out of 704 ms.
  constexpr std::uint32_t kMaxSeconds = std::numeric_limits<unsigned int>::max() / 1000;
  io.timeout = std::min(timeoutSeconds, kMaxSeconds) * 1000U;
  return io;
}

SgIoReply SendSgRequest(const SgIoctl& ioctl, sg_io_hdr_t& request) {
  SgIoReply reply;
  // No signal handler of the program interrupts the command on this thread
  // (the call would not be sent again); a signal meanwhile waits for its end
  // or goes to a thread that takes it.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  // The result is kept because `before` holds a usable mask only when the call succeeded;
  // otherwise there is nothing to restore. SIGKILL and SIGSTOP cannot be blocked.
  const bool held = pthread_sigmask(SIG_BLOCK, &all, &before) == 0;
  // Clears an older errno, so that a function which fails without setting one is reported as EIO
  // and not with a stale cause.
  errno = 0;
  reply.ioctlResult = ioctl(request);
  // Must come before the mask is restored: a signal held back until then may run its handler at
  // once, and that handler may change errno.
  reply.error = reply.ioctlResult < 0 ? (errno != 0 ? errno : EIO) : 0;
  // Puts back the exact former mask, so signals the caller had blocked itself stay blocked.
  if (held) pthread_sigmask(SIG_SETMASK, &before, nullptr);
  // These fields are copied after a failed call too; InterpretSgReply does not look at them in
  // that case.
  reply.status = request.status;
  reply.hostStatus = request.host_status;
  reply.driverStatus = request.driver_status;
  reply.resid = request.resid;
  reply.senseWritten = request.sb_len_wr;
  return reply;
}

// The descriptor belongs to the transport from here on, and the caller must not close it. Passing
// the same name for `node` and `genericNode` marks the transport as generic for RefusalAdvice.
std::unique_ptr<Transport> MakeSgTransport(int fd, std::string node, std::string genericNode,
                                           int genericOpenError, SgIoctl ioctl) {
  return std::make_unique<SgTransport>(fd, std::move(node), std::move(genericNode),
                                       genericOpenError, std::move(ioctl));
}

CommandOutcome InterpretSgReply(const SgIoReply& reply, const std::uint8_t* sense,
                                std::uint32_t length) {
  CommandOutcome outcome;
  // After a failed call the status, sense and residue say nothing about the drive, so only the
  // errno is used.
  if (reply.ioctlResult < 0) {
    outcome.refusal = RefusalForErrno(reply.error);
    // A failed call must not look like no refusal, even if a reply arrives with error 0.
    // SendSgRequest itself puts EIO there.
    if (outcome.refusal == SystemRefusal::None) outcome.refusal = SystemRefusal::TransportError;
    outcome.systemError = reply.error;
    return outcome;
  }
  outcome.scsiStatus = reply.status;
  if (sense != nullptr) {
    // Limits the reported count to the size of the sense buffer.
    const std::size_t senseBytes = std::min<std::size_t>(reply.senseWritten, kSenseLength);
    std::copy_n(sense, senseBytes, outcome.sense.begin());
  }
  // Signed 64-bit arithmetic keeps odd residues from wrapping. With a length of 2048, a resid of
  // 512 gives 1536; 4096 gives -2048, clamped to 0; -16 gives 2064, clamped to 2048.
  const std::int64_t moved = std::int64_t{length} - reply.resid;
  outcome.transferred = static_cast<std::uint32_t>(std::clamp<std::int64_t>(moved, 0, length));

  // Bits 0 to 2 remain: 0x08 alone becomes 0, which is no error, and 0x0E becomes 0x06, the
  // time-out.
  const std::uint16_t verdict =
      static_cast<std::uint16_t>(reply.driverStatus & kDriverVerdictMask & ~kDriverSenseFlag);
  // The specific causes are tested first, since the last branch takes whatever else is not zero.
  if (reply.hostStatus == kHostTimeOut || verdict == kDriverTimeOut) {
    outcome.refusal = SystemRefusal::TimedOut;
  } else if (reply.hostStatus == kHostNoConnect || reply.hostStatus == kHostBadTarget) {
    outcome.refusal = SystemRefusal::NoDevice;
  } else if (reply.hostStatus != 0 || verdict != 0) {
    outcome.refusal = SystemRefusal::TransportError;
    outcome.systemError = reply.hostStatus != 0 ? reply.hostStatus : verdict;
  }
  // A status such as CHECK CONDITION (2) leaves `ok` false with no refusal set, which tells a
  // complaint of the drive from a failure on the way to it.
  outcome.ok = outcome.refusal == SystemRefusal::None && reply.status == 0;
  if (outcome.refusal != SystemRefusal::None) outcome.transferred = 0;
  return outcome;
}

// For "/dev/sr0" it lists /sys/class/block/sr0/device/scsi_generic; an entry "sg2" there gives
// "/dev/sg2".
std::string GenericNodeFor(const std::string& blockNode, const std::string& sysfsRoot) {
  const std::string name = BaseName(blockNode);
  if (name.empty() || StartsWith(name, "sg")) return {};
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::path(sysfsRoot) / "class" / "block" / name / "device" / "scsi_generic";
  // The error_code forms do not throw for a missing or unreadable folder: the loop ends and the
  // result is empty.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (StartsWith(entry, "sg")) return "/dev/" + entry;
  }
  return {};
}

TransportOpenResult OpenSystemTransport(const std::string& node,
                                        const TransportOpenOptions& options) {
  TransportOpenResult result;
  const bool isGeneric = StartsWith(BaseName(node), "sg");
  const std::string genericNode = isGeneric ? node : GenericNodeFor(node);

  // The generic node opened for writing carries every command for a user
  // allowed to open it; the block node only those the kernel knows. Opened
  // read-only, the generic node is filtered even harder than the block node
  // opened for writing, so it is only taken when it was asked for by name.
  int genericError = 0;
  int writeError = 0;
  if (!genericNode.empty() && (isGeneric || options.preferGenericNode)) {
    // The second argument allows the read-only fallback just for a generic node named by the
    // caller.
    const int fd = OpenNode(genericNode, isGeneric, genericError, writeError);
    if (fd >= 0) {
      result.transport = MakeSgTransport(fd, genericNode, genericNode, 0);
      result.readOnly = writeError != 0;
      result.writeError = writeError;
      return result;
    }
    // A node asked for by name has no substitute, so the failure is final. For a block node,
    // control goes on below and genericError is kept for later advice.
    if (isGeneric) {
      result.refusal = RefusalForErrno(genericError);
      result.systemError = genericError;
      result.message = OpenFailureText(node, result.refusal, genericError);
      return result;
    }
  }
  int error = 0;
  const int fd = OpenNode(node, true, error, writeError);
  if (fd < 0) {
    result.refusal = RefusalForErrno(error);
    if (result.refusal == SystemRefusal::None) result.refusal = SystemRefusal::TransportError;
    result.systemError = error;
    result.message = OpenFailureText(node, result.refusal, error);
    return result;
  }
  // Carries the generic node's name and open error along, so that RefusalAdvice can explain a
  // filtered command.
  result.transport = MakeSgTransport(fd, node, genericNode, genericError);
  result.readOnly = writeError != 0;
  result.writeError = writeError;
  return result;
}

}  // namespace corvantis
