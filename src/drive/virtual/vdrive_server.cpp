#include "drive/virtual/vdrive_server.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvantis::virtualdrive {

std::string DefaultServerSocket(unsigned userId) {
  if (const char* env = std::getenv(kServerSocketVariable); env && *env) return env;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return std::string(runtime) + "/corvantis-vdrive.sock";
  return PrivateSocketFolder(userId) + "/vdrive.sock";
}

std::string PrivateSocketFolder(unsigned userId) {
  std::string base = "/tmp";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') base = tmp;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return (base == "/" ? "" : base) + "/corvantis-" + std::to_string(userId);
}

DriveServer::DriveServer(Transport& drive, std::ostream* log) : drive_(drive), log_(log) {}

int DriveServer::Open(std::uint64_t connection, const cvd_open_frame& frame) {
  if (frame.magic != CVD_MAGIC_OPEN ||
      (frame.flags & ~std::uint32_t{CVD_OPEN_EXCLUSIVE | CVD_OPEN_INHERITED}) != 0)
    return EINVAL;
  std::lock_guard lock(mutex_);
  // A forked child shares its parent's open: it neither takes nor meets the hold.
  if (frame.flags & CVD_OPEN_INHERITED) return 0;
  if (frame.flags & CVD_OPEN_EXCLUSIVE) {
    if (exclusiveHeld_) return EBUSY;
    exclusiveHeld_ = true;
    exclusiveHolder_ = connection;
  }
  return 0;
}

void DriveServer::Close(std::uint64_t connection) {
  std::lock_guard lock(mutex_);
  if (exclusiveHeld_ && exclusiveHolder_ == connection) exclusiveHeld_ = false;
}

int DriveServer::Validate(const cvd_command_frame& frame) {
  if (frame.magic != CVD_MAGIC_COMMAND || frame.cdb_length == 0 || frame.cdb_length > CVD_MAX_CDB ||
      frame.direction > CVD_DIR_IN)
    return EINVAL;
  if (frame.data_out_length > CVD_MAX_DATA || frame.allocation_length > CVD_MAX_DATA) return ENOMEM;
  // One data phase per command, in the direction named.
  if ((frame.direction != CVD_DIR_OUT && frame.data_out_length != 0) ||
      (frame.direction != CVD_DIR_IN && frame.allocation_length != 0))
    return EINVAL;
  return 0;
}

cvd_reply_frame DriveServer::Refusal(int systemError) {
  cvd_reply_frame reply{};
  reply.magic = CVD_MAGIC_REPLY;
  reply.system_error = systemError;
  return reply;
}

namespace {

int ErrnoFor(const CommandOutcome& outcome) {
  switch (outcome.refusal) {
    case SystemRefusal::CommandFiltered:
      return outcome.systemError ? outcome.systemError : EPERM;
    case SystemRefusal::NoPermission:
      return EACCES;
    case SystemRefusal::NoDevice:
      return ENODEV;
    case SystemRefusal::NotOpen:
      return EBADF;
    case SystemRefusal::Unsupported:
      return EINVAL;
    default:
      return 0;
  }
}

}  // namespace

cvd_reply_frame DriveServer::Run(const cvd_command_frame& frame, const std::uint8_t* dataOut,
                                 std::vector<std::uint8_t>& dataIn) {
  cvd_reply_frame reply{};
  reply.magic = CVD_MAGIC_REPLY;
  dataIn.clear();
  const auto started = std::chrono::steady_clock::now();

  if (frame.cdb_length > std::tuple_size_v<CommandBlock>) {
    // The drive knows no command this long.
    reply.scsi_status = 2;
    reply.sense_length = kSenseLength;
    reply.sense[0] = 0x70;
    reply.sense[2] = 0x05;
    reply.sense[7] = 10;
    reply.sense[12] = 0x20;
    reply.resid = frame.direction == CVD_DIR_IN ? frame.allocation_length : frame.data_out_length;
    LogCommand(frame, nullptr, reply);
    return reply;
  }

  CommandBlock cdb{};
  std::copy_n(frame.cdb, frame.cdb_length, cdb.begin());
  DataDirection direction = DataDirection::NoData;
  std::uint32_t length = 0;
  if (frame.direction == CVD_DIR_IN) {
    direction = DataDirection::DataIn;
    length = frame.allocation_length;
  } else if (frame.direction == CVD_DIR_OUT) {
    direction = DataDirection::DataOut;
    length = frame.data_out_length;
  }
  const std::uint32_t timeoutSeconds = std::max<std::uint32_t>(1, (frame.timeout_ms + 999) / 1000);

  CommandOutcome outcome;
  std::vector<std::uint8_t> buffer;
  {
    // The drive's buffer is made once the command's turn has come: clients
    // waiting for theirs hold no memory for it.
    std::lock_guard lock(commandMutex_);
    if (direction == DataDirection::DataIn) buffer.assign(length, 0);
    if (direction == DataDirection::DataOut) buffer.assign(dataOut, dataOut + length);
    outcome =
        drive_.Execute(cdb, direction, length ? buffer.data() : nullptr, length, timeoutSeconds);
  }

  if (const int error = ErrnoFor(outcome)) {
    reply.system_error = error;
  } else {
    if (outcome.refusal == SystemRefusal::TimedOut)
      reply.host_status = CVD_HOST_TIME_OUT;
    else if (outcome.refusal == SystemRefusal::TransportError)
      reply.host_status = CVD_HOST_ERROR;
    reply.scsi_status = outcome.scsiStatus;
    if (outcome.scsiStatus == 2) {
      reply.sense_length = kSenseLength;
      std::copy(outcome.sense.begin(), outcome.sense.end(), reply.sense);
    }
    const std::uint32_t transferred = std::min(outcome.transferred, length);
    if (direction == DataDirection::DataIn) {
      dataIn.assign(buffer.begin(), buffer.begin() + transferred);
      reply.data_in_length = transferred;
    }
    reply.resid = length - transferred;
  }
  reply.duration_ms =
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
  LogCommand(frame, dataOut, reply);
  return reply;
}

void DriveServer::LogCommand(const cvd_command_frame& frame, const std::uint8_t* dataOut,
                             const cvd_reply_frame& reply) {
  if (!log_) return;
  char line[160];
  int used = 0;
  for (std::uint32_t i = 0; i < frame.cdb_length && i < CVD_MAX_CDB; ++i)
    used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used), "%s%02X",
                          i ? " " : "", frame.cdb[i]);
  std::string text(line, static_cast<std::size_t>(used));
  if (reply.system_error) {
    text += " -> refused, " + std::string(std::strerror(reply.system_error));
  } else if (reply.scsi_status == 2) {
    std::snprintf(
        line, sizeof line, " -> check condition %X/%02X/%02X%s", reply.sense[2] & 0x0F,
        reply.sense[12], reply.sense[13],
        (reply.sense[2] & 0x0F) == 5 && reply.sense[12] == 0x20 ? " (unknown command)" : "");
    text += line;
  } else if (reply.host_status) {
    text += " -> host status " + std::to_string(reply.host_status);
  } else {
    text += " -> good";
    if (frame.direction == CVD_DIR_IN)
      text += ", " + std::to_string(reply.data_in_length) + " bytes in";
    if (frame.direction == CVD_DIR_OUT)
      text += ", " + std::to_string(frame.data_out_length) + " bytes out";
  }
  // Parameter lists (mode pages, cue sheets) are short: show them; data is not.
  if (dataOut && frame.direction == CVD_DIR_OUT && frame.data_out_length <= 64) {
    text += " [";
    for (std::uint32_t i = 0; i < frame.data_out_length; ++i) {
      std::snprintf(line, sizeof line, "%s%02X", i ? " " : "", dataOut[i]);
      text += line;
    }
    text += "]";
  }
  std::lock_guard lock(mutex_);
  *log_ << text << '\n' << std::flush;
}

}  // namespace corvantis::virtualdrive
