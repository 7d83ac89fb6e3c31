#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corvantis {

// Direction of a command's data phase; the values are those of the pass-through
// interface's data-in field.
enum class DataDirection : std::uint8_t { DataOut = 0, DataIn = 1, NoData = 2 };

// Every command block is 12 bytes; 6- and 10-byte commands are zero-padded.
using CommandBlock = std::array<std::uint8_t, 12>;

inline constexpr std::size_t kSenseLength = 18;
using SenseData = std::array<std::uint8_t, kSenseLength>;

// Why the operating system (not the drive) refused or failed a command.
enum class SystemRefusal : std::uint8_t {
  None = 0,         // the command reached the drive (it may still have failed there)
  CommandFiltered,  // the kernel filtered the opcode (EPERM, or EFAULT on old kernels)
  NoPermission,     // the node could not be opened or used for lack of rights (EACCES)
  NoDevice,         // the node or the device is gone (ENOENT, ENODEV, ENXIO)
  NotOpen,          // no drive is open on this object
  TimedOut,         // the command did not complete within its time-out
  TransportError,   // the host adapter or driver reported an error
  Unsupported,      // the backend cannot carry this kind of request
};

// What one command did. `ok` is true only when the system call, the SCSI status,
// the host status and the driver status all report success.
struct CommandOutcome {
  bool ok = false;
  std::uint8_t scsiStatus = 0;
  SenseData sense{};              // fixed-format sense, zero when none was returned
  std::uint32_t transferred = 0;  // bytes that really moved (length minus residue)
  SystemRefusal refusal = SystemRefusal::None;
  int systemError = 0;  // errno (or the platform's error code) behind a refusal
};

// One open drive. Backends: SG_IO on Linux, SCSI pass-through on Windows, the
// virtual drive, and a scripted backend for tests.
class Transport {
 public:
  virtual ~Transport() = default;

  // Sends one command. `data` points at `length` bytes (in or out) or is null
  // when `length` is 0 or the direction is NoData. Never throws.
  virtual CommandOutcome Execute(const CommandBlock& cdb, DataDirection direction,
                                 std::uint8_t* data, std::uint32_t length,
                                 std::uint32_t timeoutSeconds) = 0;

  // The node or name this transport talks to, for messages ("/dev/sg1", "virtual:dvdr").
  virtual std::string Describe() const = 0;

  // What the user can do about a refused command, in plain words ("load the sg
  // module ..."), for this kind of transport; empty when the caller's general
  // wording fits. Only called for outcomes whose refusal is not None.
  virtual std::string RefusalAdvice(const CommandBlock& /*cdb*/,
                                    const CommandOutcome& /*outcome*/) const {
    return {};
  }
};

}  // namespace corvantis
