// Commands to a drive through the Windows SCSI pass-through interface
// (IOCTL_SCSI_PASS_THROUGH_DIRECT): the data moves straight between the drive
// and the caller's buffer.
#include <windows.h>
// windows.h first: the device I/O headers build on its types.
#include <ntddscsi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "drive/system_transport.h"

namespace corvantis {
namespace {

// The request: the pass-through block followed by its sense area. A 32-bit
// process has a 44-byte block, the sense area at byte 48 and 80 bytes in all;
// this program is built for 64-bit Windows, where the data pointer is 8 bytes
// wide and aligned, so the block is 56 bytes, the sense area starts at byte 60
// and the request takes 96 bytes. The offsets sent come from this layout.
struct PassThroughRequest {
  SCSI_PASS_THROUGH_DIRECT sptd;
  ULONG filler;  // keeps the sense area aligned as the port driver expects
  UCHAR sense[32];
};

// The layout of the system's definitions, field by field (64-bit Windows).
static_assert(sizeof(void*) == 8, "the layout below is that of 64-bit Windows");
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Length) == 0);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, ScsiStatus) == 2);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, PathId) == 3);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, TargetId) == 4);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Lun) == 5);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, CdbLength) == 6);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoLength) == 7);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataIn) == 8);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataTransferLength) == 12);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, TimeOutValue) == 16);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer) == 24);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset) == 32);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb) == 36);
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 56);
static_assert(offsetof(PassThroughRequest, sense) == 60);
static_assert(sizeof(PassThroughRequest) == 96);
// What is put into the one-byte and array fields fits them.
static_assert(sizeof(CommandBlock) <= sizeof(SCSI_PASS_THROUGH_DIRECT::Cdb));
static_assert(kSenseLength <= sizeof(PassThroughRequest::sense));
// The direction is passed as it stands: its values are the system's.
static_assert(static_cast<int>(DataDirection::DataOut) == SCSI_IOCTL_DATA_OUT);
static_assert(static_cast<int>(DataDirection::DataIn) == SCSI_IOCTL_DATA_IN);
static_assert(static_cast<int>(DataDirection::NoData) == SCSI_IOCTL_DATA_UNSPECIFIED);

SystemRefusal RefusalForWindowsError(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return SystemRefusal::None;
    case ERROR_ACCESS_DENIED:
      return SystemRefusal::NoPermission;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
      return SystemRefusal::NoDevice;
    case ERROR_INVALID_HANDLE:
      return SystemRefusal::NotOpen;
    case ERROR_SEM_TIMEOUT:
      return SystemRefusal::TimedOut;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_PARAMETER:
      return SystemRefusal::Unsupported;
    default:
      return SystemRefusal::TransportError;
  }
}

// The system's text for an error code, with the code: "The semaphore timeout
// period has expired (system error 121)".
std::string SystemErrorText(DWORD error) {
  char buffer[512] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '.'))
    text.pop_back();
  const std::string code = "system error " + std::to_string(error);
  return text.empty() ? code : text + " (" + code + ")";
}

class SptdTransport final : public Transport {
 public:
  SptdTransport(HANDLE handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  ~SptdTransport() override { CloseHandle(handle_); }
  SptdTransport(const SptdTransport&) = delete;
  SptdTransport& operator=(const SptdTransport&) = delete;

  CommandOutcome Execute(const CommandBlock& cdb, DataDirection direction, std::uint8_t* data,
                         std::uint32_t length, std::uint32_t timeoutSeconds) override {
    PassThroughRequest request;
    std::memset(&request, 0, sizeof request);
    const bool hasData = data != nullptr && length > 0 && direction != DataDirection::NoData;
    request.sptd.Length = static_cast<USHORT>(sizeof(SCSI_PASS_THROUGH_DIRECT));
    // The handle is the CD-ROM class driver's device of this one drive. The
    // class driver passes the request down to the port driver on the drive's
    // own logical-unit device, and the port driver addresses it to that unit,
    // writing the unit's path, target and LUN over what is given here. So the
    // address is not sent: 0 keeps the request free of an address read
    // earlier, which may have changed since (a drive plugged in again).
    request.sptd.PathId = 0;
    request.sptd.TargetId = 0;
    request.sptd.Lun = 0;
    request.sptd.CdbLength = static_cast<UCHAR>(cdb.size());
    request.sptd.SenseInfoLength = static_cast<UCHAR>(kSenseLength);
    request.sptd.DataIn = static_cast<UCHAR>(direction);
    request.sptd.DataTransferLength = hasData ? length : 0;
    request.sptd.TimeOutValue = timeoutSeconds;
    request.sptd.DataBuffer = hasData ? data : nullptr;
    request.sptd.SenseInfoOffset = static_cast<ULONG>(offsetof(PassThroughRequest, sense));
    std::memcpy(request.sptd.Cdb, cdb.data(), cdb.size());

    DWORD returned = 0;
    const BOOL called =
        DeviceIoControl(handle_, IOCTL_SCSI_PASS_THROUGH_DIRECT, &request, sizeof request, &request,
                        sizeof request, &returned, nullptr);
    CommandOutcome outcome;
    if (!called) {
      const DWORD error = GetLastError();
      outcome.refusal = RefusalForWindowsError(error);
      if (outcome.refusal == SystemRefusal::None) outcome.refusal = SystemRefusal::TransportError;
      outcome.systemError = static_cast<int>(error);
      return outcome;
    }
    outcome.scsiStatus = request.sptd.ScsiStatus;
    std::memcpy(outcome.sense.data(), request.sense, kSenseLength);
    // The count the system returns, never more than the buffer holds.
    outcome.transferred = hasData ? std::min<std::uint32_t>(request.sptd.DataTransferLength, length) : 0;
    outcome.ok = request.sptd.ScsiStatus == 0;
    return outcome;
  }

  std::string Describe() const override { return name_; }

  std::string RefusalAdvice(const CommandBlock& /*cdb*/,
                            const CommandOutcome& outcome) const override {
    const std::string why =
        outcome.systemError != 0
            ? ": " + SystemErrorText(static_cast<DWORD>(outcome.systemError))
            : std::string();
    switch (outcome.refusal) {
      case SystemRefusal::NoPermission:
        return "no permission to send commands to drive " + name_ + why +
               "; run Corvantis as administrator";
      case SystemRefusal::NoDevice:
        return "drive " + name_ + " is gone: the drive was removed, switched off or disconnected" +
               why;
      case SystemRefusal::TimedOut:
        return "the drive " + name_ + " did not answer in time" + why;
      case SystemRefusal::TransportError:
        return "the controller or driver of drive " + name_ + " reported an error" + why;
      case SystemRefusal::Unsupported:
        return "the driver of drive " + name_ + " does not take SCSI pass-through requests" + why;
      case SystemRefusal::NotOpen:
      case SystemRefusal::CommandFiltered:
      case SystemRefusal::None:
        break;
    }
    return {};
  }

 private:
  HANDLE handle_;
  std::string name_;
};

}  // namespace

TransportOpenResult OpenSystemTransport(const std::string& node,
                                        const TransportOpenOptions& /*options*/) {
  TransportOpenResult result;
  // "D:", "D:\" or "\\.\D:" all name the drive of letter D.
  std::string letter = node;
  if (letter.rfind("\\\\.\\", 0) == 0) letter = letter.substr(4);
  if (letter.size() < 2 || letter[1] != ':') {
    result.refusal = SystemRefusal::NoDevice;
    result.message = "\"" + node + "\" does not name a drive (expected a letter such as D:)";
    return result;
  }
  const std::string path = "\\\\.\\" + letter.substr(0, 2);
  HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    result.refusal = RefusalForWindowsError(error);
    if (result.refusal == SystemRefusal::None) result.refusal = SystemRefusal::TransportError;
    result.systemError = static_cast<int>(error);
    result.message = "cannot open drive " + letter.substr(0, 2) + " (" + SystemErrorText(error) + ")";
    return result;
  }
  result.transport = std::make_unique<SptdTransport>(handle, letter.substr(0, 2));
  return result;
}

}  // namespace corvantis
