#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "drive/transport.h"

namespace corvantis {

// One answer of a ScriptedTransport.
struct ScriptedReply {
  CommandOutcome outcome;
  // Reply data for a data-in command: copied into the caller's buffer, cut to
  // the transfer length. Unless `transferred` is set, the bytes moved are the
  // bytes copied (for data out, the whole length).
  std::vector<std::uint8_t> data;
  std::optional<std::uint32_t> transferred;
  // When set, the command this reply answers must carry this operation code;
  // a different one is answered with a TransportError refusal and counted as
  // a mismatch.
  std::optional<std::uint8_t> expectOpcode;

  // GOOD status, with optional reply data.
  static ScriptedReply Good(std::vector<std::uint8_t> data = {});
  // CHECK CONDITION with fixed-format sense key/ASC/ASCQ and, for long
  // operations, the progress field (sense bytes 16-17, marked valid).
  static ScriptedReply CheckCondition(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq,
                                      std::optional<std::uint16_t> progress = std::nullopt);
  // The system refused the command (it never reached the drive).
  static ScriptedReply Refused(SystemRefusal refusal, int systemError = 0);

  // Adds an expected operation code (chainable).
  ScriptedReply& Expect(std::uint8_t opcode) {
    expectOpcode = opcode;
    return *this;
  }
};

// One command as the transport received it.
struct RecordedCommand {
  CommandBlock cdb{};
  DataDirection direction = DataDirection::NoData;
  std::uint32_t length = 0;
  std::uint32_t timeoutSeconds = 0;
  bool hadBuffer = false;
  std::vector<std::uint8_t> dataOut;  // what a data-out command carried
};

// A transport for tests, benchmarks and fuzzers: answers commands from a queue
// of replies (or a responder function) and records every command it receives.
// When the queue is empty and there is no responder, the fallback reply
// answers (by default a TransportError refusal, counted as unexpected).
class ScriptedTransport final : public Transport {
 public:
  using Responder = std::function<ScriptedReply(const RecordedCommand&)>;

  explicit ScriptedTransport(std::string name = "scripted");

  // Queues the answer to the next command not yet answered.
  ScriptedTransport& Push(ScriptedReply reply);
  // Answers every command not covered by the queue.
  void SetResponder(Responder responder) { responder_ = std::move(responder); }
  void SetFallback(ScriptedReply reply) { fallback_ = std::move(reply); }
  // Whether commands are recorded (benchmarks turn it off). On by default.
  void SetRecording(bool on) { recording_ = on; }
  // Advice returned by RefusalAdvice for any refusal; empty by default.
  void SetRefusalAdvice(std::string advice) { advice_ = std::move(advice); }

  const std::vector<RecordedCommand>& Commands() const { return commands_; }
  void ClearCommands() { commands_.clear(); }
  std::size_t PendingReplies() const { return queue_.size(); }
  // Commands answered by the fallback because nothing else was scripted.
  std::size_t UnexpectedCount() const { return unexpected_; }
  // Texts describing each command whose operation code was not the expected one.
  const std::vector<std::string>& Mismatches() const { return mismatches_; }

  CommandOutcome Execute(const CommandBlock& cdb, DataDirection direction, std::uint8_t* data,
                         std::uint32_t length, std::uint32_t timeoutSeconds) override;
  std::string Describe() const override { return name_; }
  std::string RefusalAdvice(const CommandBlock& cdb, const CommandOutcome& outcome) const override;

 private:
  std::string name_;
  std::deque<ScriptedReply> queue_;
  Responder responder_;
  ScriptedReply fallback_;
  bool recording_ = true;
  std::string advice_;
  std::vector<RecordedCommand> commands_;
  std::vector<std::string> mismatches_;
  std::size_t unexpected_ = 0;
};

}  // namespace corvantis
