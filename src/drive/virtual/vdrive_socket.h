#pragma once

#include <functional>
#include <string>

#include "drive/virtual/vdrive_server.h"

namespace corvantis::virtualdrive {

// DefaultServerSocket() for the user running this process.
std::string DefaultSocketForThisUser();

// Serves `server` on a local stream socket at `socketPath` until the process
// is asked to stop (interrupt, terminate or hang-up signal). Each connection
// gets a thread of its own; `afterClient` runs whenever a client goes away.
// A stale socket file left by a server that died is replaced; a live one (or
// any other file at the path) is refused. The socket file is removed on return.
// `ready` runs once clients may connect.
// False with the reason in `error` when the socket could not be served.
bool ServeOnSocket(DriveServer& server, const std::string& socketPath,
                   const std::function<void()>& afterClient, const std::function<void()>& ready,
                   std::string* error);

}  // namespace corvantis::virtualdrive
