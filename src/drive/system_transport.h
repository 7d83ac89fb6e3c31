#pragma once

#include <memory>
#include <string>

#include "drive/transport.h"

namespace corvantis {

// What opening a drive through the system's pass-through interface gave.
struct TransportOpenResult {
  std::unique_ptr<Transport> transport;  // null when the drive could not be opened
  SystemRefusal refusal = SystemRefusal::None;
  int systemError = 0;
  std::string message;  // why it failed, in plain words; empty on success
  // The node opened for reading only, as opening it for writing too was
  // refused with `writeError` (Linux: the kernel then filters the commands).
  bool readOnly = false;
  int writeError = 0;
};

struct TransportOpenOptions {
  // Linux: send the commands of a block node through its SCSI generic node
  // when that can be opened (it carries vendor commands; the block node only
  // those the kernel knows).
  bool preferGenericNode = true;
};

// Opens the drive named by `node` through the system's pass-through
// interface: on Linux a block node ("/dev/sr0") or a SCSI generic node
// ("/dev/sg0"); on Windows a drive root ("D:"). Never throws.
TransportOpenResult OpenSystemTransport(const std::string& node,
                                        const TransportOpenOptions& options = {});

}  // namespace corvantis
