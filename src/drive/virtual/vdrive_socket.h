#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "drive/virtual/vdrive_server.h"

namespace corvantis::virtualdrive {

// DefaultServerSocket() for the user running this process.
std::string DefaultSocketForThisUser();

// Connections served at one time; more are turned away (EAGAIN).
inline constexpr std::size_t kMaxConnections = 64;

// Serves `server` on a local stream socket at `socketPath` until the process
// is asked to stop (interrupt, terminate or hang-up signal). Each connection
// gets a thread of its own, up to kMaxConnections; one that gets no thread
// (the system's limit) is turned away (EAGAIN) and the others are served on.
// A command's data is taken as it arrives. `afterClient` runs whenever a
// client goes away.
// A stale socket file left by a server that died is replaced; a live one (or
// any other file at the path) is refused. The socket file is removed on return.
// `ready` runs once clients may connect.
// The socket in the user's private folder (PrivateSocketFolder) is served only
// while that folder is the user's own (see UsePrivateFolder). A socket of
// another user at the path, or a server of another user answering on it, is
// refused; each connection of another user is turned away and `notice` is
// told so.
// False with the reason in `error` when the socket could not be served.
bool ServeOnSocket(DriveServer& server, const std::string& socketPath,
                   const std::function<void()>& afterClient, const std::function<void()>& ready,
                   std::string* error,
                   const std::function<void(const std::string&)>& notice = {});

// Makes `folder` (mode 0700) when it is missing, then checks it without
// following a link: a folder of this user that no one else may enter or
// change. False with the reason (naming the owner of a foreign folder).
bool UsePrivateFolder(const std::string& folder, std::string* error);

}  // namespace corvantis::virtualdrive
