/*
 * Plays back scripted answers to commands and keeps a log of what was asked. Execute takes its
 * reply from the queue first, then the responder, then the fallback, checks the expected opcode,
 * and only then copies data and settles the transferred count. No lock guards this state, so calls
 * on one transport must not overlap.
 */
#include "drive/scripted_transport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace corvantis {

ScriptedReply ScriptedReply::Good(std::vector<std::uint8_t> data) {
  ScriptedReply reply;
  reply.outcome.ok = true;
  reply.data = std::move(data);
  return reply;
}

ScriptedReply ScriptedReply::CheckCondition(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq,
                                            std::optional<std::uint16_t> progress) {
  ScriptedReply reply;
  reply.outcome.ok = false;
  reply.outcome.scsiStatus = 0x02;
  SenseData& sense = reply.outcome.sense;
  sense[0] = 0x70;  // current error, fixed format
  sense[2] = static_cast<std::uint8_t>(key & 0x0F);
  // Ten more bytes follow byte 7, so the sense data runs through byte 17 and includes the progress
  // field.
  sense[7] = 10;  // additional sense length
  sense[12] = asc;
  sense[13] = ascq;
  if (progress) {
    sense[15] = 0x80;  // sense-key specific field valid
    // High byte first: progress 0x1234 is stored as 0x12, then 0x34.
    sense[16] = static_cast<std::uint8_t>(*progress >> 8);
    sense[17] = static_cast<std::uint8_t>(*progress & 0xFF);
  }
  return reply;
}

ScriptedReply ScriptedReply::Refused(SystemRefusal refusal, int systemError) {
  ScriptedReply reply;
  reply.outcome.ok = false;
  reply.outcome.refusal = refusal;
  reply.outcome.systemError = systemError;
  return reply;
}

ScriptedTransport::ScriptedTransport(std::string name)
    : name_(std::move(name)), fallback_(ScriptedReply::Refused(SystemRefusal::TransportError)) {}

ScriptedTransport& ScriptedTransport::Push(ScriptedReply reply) {
  queue_.push_back(std::move(reply));
  return *this;
}

CommandOutcome ScriptedTransport::Execute(const CommandBlock& cdb, DataDirection direction,
                                          std::uint8_t* data, std::uint32_t length,
                                          std::uint32_t timeoutSeconds) {
  RecordedCommand command;
  command.cdb = cdb;
  command.direction = direction;
  command.length = length;
  command.timeoutSeconds = timeoutSeconds;
  command.hadBuffer = data != nullptr;
  if (direction == DataDirection::DataOut && data != nullptr) {
    command.dataOut.assign(data, data + length);
  }

  ScriptedReply reply;
  if (!queue_.empty()) {
    reply = std::move(queue_.front());
    queue_.pop_front();
  } else if (responder_) {
    reply = responder_(command);
  } else {
    reply = fallback_;
    ++unexpected_;
  }
  // The mismatched reply is already off the queue and is replaced whole, so its data and
  // transferred count are dropped too.
  if (reply.expectOpcode && *reply.expectOpcode != cdb[0]) {
    char text[64];
    std::snprintf(text, sizeof text, "expected opcode %02Xh, got %02Xh", *reply.expectOpcode,
                  cdb[0]);
    mismatches_.emplace_back(text);
    reply = ScriptedReply::Refused(SystemRefusal::TransportError);
  }
  // Recorded after the responder has run, so a responder that reads Commands() sees only earlier
  // commands.
  if (recording_) commands_.push_back(std::move(command));

  CommandOutcome outcome = reply.outcome;
  std::uint32_t moved = 0;
  if (direction == DataDirection::DataIn && data != nullptr) {
    // With length 16, a 36-byte reply moves 16 bytes; an 8-byte reply moves 8 and leaves the rest
    // of the buffer untouched.
    moved = static_cast<std::uint32_t>(std::min<std::size_t>(reply.data.size(), length));
    if (moved > 0) std::memcpy(data, reply.data.data(), moved);
  } else if (direction == DataDirection::DataOut && data != nullptr) {
    moved = length;
  }
  // A refused command moves nothing by default, yet an explicit transferred value in the reply
  // still wins below.
  if (outcome.refusal != SystemRefusal::None) moved = 0;
  outcome.transferred = reply.transferred.value_or(moved);
  return outcome;
}

std::string ScriptedTransport::RefusalAdvice(const CommandBlock& /*cdb*/,
                                             const CommandOutcome& /*outcome*/) const {
  return advice_;
}

}  // namespace corvantis
