#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "drive/transport.h"
#include "drive/virtual/vdrive_wire.h"

namespace corvantis::virtualdrive {

// Environment variable naming the socket a virtual drive is served on; the
// server and the preload library both read it.
inline constexpr const char* kServerSocketVariable = "CORVANTIS_VDRIVE_SOCKET";

// The socket path used when none is given: $CORVANTIS_VDRIVE_SOCKET, else
// $XDG_RUNTIME_DIR/corvantis-vdrive.sock, else vdrive.sock in the user's
// private folder of the temporary folder (PrivateSocketFolder).
std::string DefaultServerSocket(unsigned userId);

// The folder of the socket when there is no runtime folder:
// ${TMPDIR:-/tmp}/corvantis-<uid>. The server makes it (mode 0700); server
// and clients use it only while it is a folder of the user's alone.
std::string PrivateSocketFolder(unsigned userId);

// Serves one drive (any transport, normally a virtual drive) to the clients of
// the local socket: grants opens and turns command frames into reply frames.
// Thread-safe; the drive sees one command at a time.
class DriveServer {
 public:
  explicit DriveServer(Transport& drive, std::ostream* log = nullptr);

  // A connection asks to open the drive. Returns 0 or the errno to fail the
  // open with (EBUSY while another connection holds the drive exclusively,
  // EINVAL for a malformed frame). `connection` names the connection.
  int Open(std::uint64_t connection, const cvd_open_frame& frame);
  // The connection went away: its exclusive hold ends.
  void Close(std::uint64_t connection);

  // Checks a command frame before its data is read: 0, or the errno the
  // client's call fails with (a malformed frame, a data phase too large).
  static int Validate(const cvd_command_frame& frame);

  // Runs one validated command. `dataOut` holds the frame's data_out_length
  // bytes; the data-in bytes the drive returned go to `dataIn`.
  cvd_reply_frame Run(const cvd_command_frame& frame, const std::uint8_t* dataOut,
                      std::vector<std::uint8_t>& dataIn);

  // A reply that fails the client's call with `systemError`.
  static cvd_reply_frame Refusal(int systemError);

 private:
  void LogCommand(const cvd_command_frame& frame, const std::uint8_t* dataOut,
                  const cvd_reply_frame& reply);

  Transport& drive_;
  std::ostream* log_;
  std::mutex mutex_;         // opens and the log
  std::mutex commandMutex_;  // one command at a time reaches the drive
  std::uint64_t exclusiveHolder_ = 0;
  bool exclusiveHeld_ = false;
};

}  // namespace corvantis::virtualdrive
