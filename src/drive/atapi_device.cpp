// The command transport of AtapiDevice: buffers, ExecuteCommand, sense, waits.
#include "drive/atapi_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "drive/event_hook.h"

namespace corvantis {
namespace {

constexpr std::uint8_t kSenseKeyNotReady = 0x02;
constexpr std::uint8_t kSenseKeyUnitAttention = 0x06;
constexpr std::uint8_t kAscNotReady = 0x04;

std::string OpcodeText(std::uint8_t opcode) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", opcode);
  return text;
}

std::string DriveName(const std::string& node) {
  return node.empty() ? std::string("the drive") : "the drive " + node;
}

// The general wording for each refusal; a transport may give better advice.
std::string GeneralRefusalText(const CommandOutcome& outcome, const std::string& node,
                               std::uint32_t timeoutSeconds) {
  switch (outcome.refusal) {
    case SystemRefusal::None:
      return {};
    case SystemRefusal::CommandFiltered:
      return "the operating system does not let this program send it to " + DriveName(node);
    case SystemRefusal::NoPermission:
      return "this user has no permission to use " + DriveName(node);
    case SystemRefusal::NoDevice:
      return DriveName(node) + " is gone (removed, switched off or never there)";
    case SystemRefusal::NotOpen:
      return "no drive is open";
    case SystemRefusal::TimedOut:
      return DriveName(node) + " did not answer within " + std::to_string(timeoutSeconds) +
             " seconds";
    case SystemRefusal::TransportError:
      return "the controller or driver of " + DriveName(node) + " reported an error" +
             (outcome.systemError != 0 ? " (error " + std::to_string(outcome.systemError) + ")"
                                       : std::string());
    case SystemRefusal::Unsupported:
      return "the connection to " + DriveName(node) + " cannot carry this request";
  }
  return "unknown refusal";
}

// "the system refused command DFh" for refusals, "command 12h failed" where
// the system tried and gave up.
std::string RefusalLead(SystemRefusal refusal, std::uint8_t opcode) {
  if (refusal == SystemRefusal::TimedOut || refusal == SystemRefusal::TransportError) {
    return "command " + OpcodeText(opcode) + " failed: ";
  }
  return "the system refused command " + OpcodeText(opcode) + ": ";
}

}  // namespace

AtapiDevice::AtapiDevice(Clock& clock, const OSInfo& os)
    : clock_(&clock),
      os_(os),
      isWow64_(os.IsWow64()),
      noDataWorkaround_(isWow64_),
      waitTimer_(clock),
      pollTimer_(clock) {
  EnsureInBuffer(kDefaultBufferSize);
  EnsureOutBuffer(kDefaultBufferSize);
}

AtapiDevice::~AtapiDevice() = default;

void AtapiDevice::AttachTransport(std::unique_ptr<Transport> transport) {
  transport_ = std::move(transport);
}

std::unique_ptr<Transport> AtapiDevice::DetachTransport() {
  return std::move(transport_);
}

std::string AtapiDevice::TransportName() const {
  return transport_ ? transport_->Describe() : std::string();
}

void AtapiDevice::SetCommandTimeout(float seconds) {
  commandTimeout_ = seconds;
}

std::uint32_t AtapiDevice::CommandTimeoutSeconds() const {
  // Truncated to whole seconds; nonsense (NaN, negative) becomes 0, which the
  // backends read as "the system's default".
  if (!(commandTimeout_ > 0.0F)) return 0;
  if (commandTimeout_ >= 4.0e9F) return 4'000'000'000U;
  return static_cast<std::uint32_t>(commandTimeout_);
}

bool AtapiDevice::EnsureBuffer(DataBuffer& buffer, std::uint32_t& capacity,
                               std::uint32_t size) {
  if (buffer && capacity >= size) return true;
  buffer.reset();
  capacity = 0;
  if (size > kMaxBufferSize) return false;
  buffer.reset(static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
  if (!buffer) return false;
  capacity = size;
  return true;
}

bool AtapiDevice::EnsureInBuffer(std::uint32_t size) {
  return EnsureBuffer(inBuffer_, inCapacity_, size);
}

bool AtapiDevice::EnsureOutBuffer(std::uint32_t size) {
  return EnsureBuffer(outBuffer_, outCapacity_, size);
}

bool AtapiDevice::ExecuteCommand(const CommandBlock& cdb, DataDirection direction,
                                 std::uint32_t length) {
  if (!transport_) return FailWithoutSending(cdb, SystemRefusal::NotOpen, {});

  DataDirection sendDirection = direction;
  std::uint8_t* data = nullptr;
  std::uint32_t sendLength = length;
  bool scratch = false;
  if (length == 0 || direction == DataDirection::NoData) {
    sendLength = 0;
    // A 32-bit process on 64-bit Windows loses commands without data in the
    // pass-through layer; they travel as a small data-in transfer instead.
    if (isWow64_ && noDataWorkaround_) {
      data = noDataScratch_;
      sendLength = kNoDataScratchSize;
      scratch = true;
      if (direction == DataDirection::NoData) sendDirection = DataDirection::DataIn;
    }
  } else if (direction == DataDirection::DataIn) {
    if (!EnsureInBuffer(length)) {
      return FailWithoutSending(
          cdb, SystemRefusal::Unsupported,
          "a reply of " + std::to_string(length) + " bytes does not fit in memory");
    }
    data = inBuffer_.get();
    // Some paths (libata's ATAPI) report no residue for a short reply, so the
    // bytes after it would still hold an older reply: they start out zero.
    std::fill_n(data, length, std::uint8_t{0});
  } else {
    // Growing the output buffer would lose what the caller put there.
    if (!outBuffer_ || length > outCapacity_) {
      return FailWithoutSending(cdb, SystemRefusal::Unsupported,
                                std::to_string(length) + " bytes to send, but the output buffer " +
                                    "holds " + std::to_string(outCapacity_));
    }
    data = outBuffer_.get();
  }

  CommandOutcome outcome;
  try {
    outcome = transport_->Execute(cdb, sendDirection, data, sendLength, CommandTimeoutSeconds());
  } catch (...) {
    outcome = CommandOutcome{};
    outcome.refusal = SystemRefusal::TransportError;
  }
  if (outcome.refusal != SystemRefusal::None) outcome.ok = false;
  // The scratch transfer is ours, not the caller's; and no backend may claim
  // more bytes than were asked for.
  outcome.transferred = scratch ? 0 : std::min(outcome.transferred, sendLength);
  RecordOutcome(cdb, outcome);
  return outcome.ok;
}

bool AtapiDevice::FailWithoutSending(const CommandBlock& cdb, SystemRefusal refusal,
                                     std::string detail) {
  CommandOutcome outcome;
  outcome.refusal = refusal;
  RecordOutcome(cdb, outcome);
  if (!detail.empty()) {
    lastRefusalReason_ = "command " + OpcodeText(cdb[0]) + " was not sent: " + detail;
  }
  return false;
}

void AtapiDevice::RecordOutcome(const CommandBlock& cdb, const CommandOutcome& outcome) {
  lastOutcome_ = outcome;
  lastSense_.SenseKey = static_cast<std::uint8_t>(outcome.sense[2] & 0x0F);
  lastSense_.Asc = outcome.sense[12];
  lastSense_.Ascq = outcome.sense[13];
  lastRefusalReason_.clear();
  if (outcome.refusal == SystemRefusal::None) return;
  std::string advice;
  if (transport_) advice = transport_->RefusalAdvice(cdb, outcome);
  if (advice.empty())
    advice = GeneralRefusalText(outcome, TransportName(), CommandTimeoutSeconds());
  lastRefusalReason_ = RefusalLead(outcome.refusal, cdb[0]) + advice;
}

bool AtapiDevice::SenseMatches(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq) const {
  return lastSense_.SenseKey == key && lastSense_.Asc == asc && lastSense_.Ascq == ascq;
}

bool AtapiDevice::SenseKeyAscMatch(std::uint8_t key, std::uint8_t asc) const {
  return lastSense_.SenseKey == key && lastSense_.Asc == asc;
}

bool AtapiDevice::SenseKeyIs(std::uint8_t key) const {
  return lastSense_.SenseKey == key;
}

std::string AtapiDevice::SenseText() const {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", lastSense_.SenseKey, lastSense_.Asc,
                lastSense_.Ascq);
  return text;
}

std::uint16_t AtapiDevice::ProgressIndicator() const {
  return static_cast<std::uint16_t>((lastOutcome_.sense[16] << 8) | lastOutcome_.sense[17]);
}

bool AtapiDevice::WaitUntilReady(int timeoutSeconds, int intervalMs) {
  const bool bounded = timeoutSeconds > 0;
  if (bounded) waitTimer_.Start(true);
  bool timedOut = false;
  bool ready = TestUnitReady();
  while (SenseKeyAscMatch(kSenseKeyNotReady, kAscNotReady) || SenseKeyIs(kSenseKeyUnitAttention)) {
    if (bounded && waitTimer_.ElapsedSeconds() >= timeoutSeconds) {
      timedOut = true;
      break;
    }
    DispatchPendingEvents();
    pollTimer_.WaitMilliseconds(intervalMs);
    ready = TestUnitReady();
  }
  waitTimer_.Stop();
  return !timedOut && ready;
}

bool AtapiDevice::ProbeNoDataCommands() {
  if (!isWow64_) return false;
  // The probe's own commands must go without data.
  noDataWorkaround_ = false;

  // The lock state is bit 1 of byte 6 of the capabilities page, behind the
  // 8-byte mode parameter header.
  const auto readLock = [this](bool& locked) {
    if (!ModeSense10(true, 0, 0x2A, 240)) return false;
    locked = (GetByte(14) & 0x02) != 0;
    return true;
  };
  const auto probe = [&]() {
    bool original = false;
    if (!readLock(original)) {
      // Without the page, only a lock command that fails without any sense
      // tells that commands without data are lost on the way.
      if (PreventAllowMediumRemoval(false, false)) return false;
      return SenseMatches(0, 0, 0);
    }
    bool now = false;
    if (!PreventAllowMediumRemoval(!original, false) || !readLock(now)) return false;
    if (now != original) {
      PreventAllowMediumRemoval(original, false);
      return false;
    }
    if (!PreventAllowMediumRemoval(!original, true) || !readLock(now)) return false;
    if (now == original) return true;
    PreventAllowMediumRemoval(original, true);
    return false;
  };
  noDataWorkaround_ = probe();
  return noDataWorkaround_;
}

}  // namespace corvantis
