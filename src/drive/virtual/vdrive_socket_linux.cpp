#include "drive/virtual/vdrive_socket.h"

#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace corvantis::virtualdrive {
namespace {

bool ReadFull(int fd, void* buffer, std::size_t length) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (length) {
    const ssize_t n = ::recv(fd, p, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteFull(int fd, const void* buffer, std::size_t length) {
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  while (length) {
    const ssize_t n = ::send(fd, p, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string SystemText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// "user NAME (uid N)", or "uid N" for an id without a name.
std::string UserText(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return "user " + std::string(found->pw_name) + " (uid " + std::to_string(uid) + ")";
  return "uid " + std::to_string(uid);
}

// The user at the other end of a connected local socket, or -1 when unknown.
long PeerUser(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
    return -1;
  return static_cast<long>(peer.uid);
}

struct Connection {
  int fd = -1;
  std::uint64_t id = 0;
  std::atomic<bool> done{false};
  std::thread thread;
};

// Data of a command is taken in pieces of this size: memory grows with what
// arrives, not with what a frame announces.
constexpr std::size_t kReceivePiece = 256 * 1024;
// Buffers larger than this are given back once a command is done.
constexpr std::size_t kKeptBuffer = 1024 * 1024;

// Reads `length` bytes into `data`, growing it piece by piece.
bool ReceiveData(int fd, std::vector<std::uint8_t>& data, std::size_t length) {
  data.clear();
  while (data.size() < length) {
    const std::size_t had = data.size();
    const std::size_t piece = std::min(kReceivePiece, length - had);
    data.resize(had + piece);
    if (!ReadFull(fd, data.data() + had, piece)) return false;
  }
  return true;
}

void TrimBuffer(std::vector<std::uint8_t>& buffer) {
  if (buffer.capacity() > kKeptBuffer) std::vector<std::uint8_t>().swap(buffer);
}

// One client: the open frame, then commands until it hangs up.
void ServeConnection(DriveServer& server, Connection& connection) {
  const int fd = connection.fd;
  cvd_open_frame open{};
  if (ReadFull(fd, &open, sizeof open)) {
    const int refused = server.Open(connection.id, open);
    const cvd_reply_frame answer = DriveServer::Refusal(refused);
    if (WriteFull(fd, &answer, sizeof answer) && refused == 0) {
      std::vector<std::uint8_t> dataOut;
      std::vector<std::uint8_t> dataIn;
      cvd_command_frame command{};
      while (ReadFull(fd, &command, sizeof command)) {
        if (const int invalid = DriveServer::Validate(command)) {
          // The frame's data cannot be trusted to follow: answer and hang up.
          const cvd_reply_frame refusal = DriveServer::Refusal(invalid);
          WriteFull(fd, &refusal, sizeof refusal);
          break;
        }
        if (!ReceiveData(fd, dataOut, command.data_out_length)) break;
        const cvd_reply_frame reply = server.Run(command, dataOut.data(), dataIn);
        if (!WriteFull(fd, &reply, sizeof reply)) break;
        if (!dataIn.empty() && !WriteFull(fd, dataIn.data(), dataIn.size())) break;
        TrimBuffer(dataOut);
        TrimBuffer(dataIn);
      }
    }
    server.Close(connection.id);
  }
}

// Answers a connection that is not served with `error` and closes it.
void TurnAway(int client, int error) {
  const cvd_reply_frame refusal = DriveServer::Refusal(error);
  WriteFull(client, &refusal, sizeof refusal);
  ::close(client);
}

// The socket path is free, or holds a socket of this user that nobody
// listens on any more.
bool ClaimPath(const std::string& path, std::string* error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return true;
  if (!S_ISSOCK(st.st_mode)) {
    *error = path + " exists and is not a socket; name another path with --socket";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    *error = path + " belongs to " + UserText(st.st_uid) +
             ", not to you: it is not used; name another path with --socket";
    return false;
  }
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  const bool live =
      probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ucred peer{};
  socklen_t peerLength = sizeof peer;
  const bool foreign = live &&
                       ::getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) == 0 &&
                       peer.uid != ::geteuid();
  if (probe >= 0) ::close(probe);
  if (foreign) {
    *error = "the socket " + path + " is served by " + UserText(peer.uid) +
             ", not by you; name another path with --socket";
    return false;
  }
  if (live) {
    *error = "a virtual drive is already served on " + path +
             "; stop that server or name another path with --socket";
    return false;
  }
  ::unlink(path.c_str());
  return true;
}

}  // namespace

std::string DefaultSocketForThisUser() {
  return DefaultServerSocket(::getuid());
}

bool UsePrivateFolder(const std::string& folder, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = SystemText("cannot make the folder " + folder, errno);
    return false;
  }
  // Whatever was there before: it must be this user's own folder, and no one
  // else's to enter or change.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    *error = SystemText("cannot use the folder " + folder, errno);
    return false;
  }
  const std::string fix =
      "; it is not used. Remove it, or set XDG_RUNTIME_DIR or CORVANTIS_VDRIVE_SOCKET to a place "
      "of your own";
  if (S_ISLNK(st.st_mode)) {
    *error = folder + " is a symbolic link (owned by " + UserText(st.st_uid) + "), not a folder" + fix;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = folder + " is not a folder" + fix;
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    *error = folder + " belongs to " + UserText(st.st_uid) + ", not to you" + fix;
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    *error = folder + " may be used by other users (mode " + mode + ", not 0700)" + fix;
    return false;
  }
  return true;
}

bool ServeOnSocket(DriveServer& server, const std::string& socketPath,
                   const std::function<void()>& afterClient, const std::function<void()>& ready,
                   std::string* error, const std::function<void(const std::string&)>& notice) {
  std::string ignored;
  if (!error) error = &ignored;
  sockaddr_un address{};
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
    *error = "the socket path '" + socketPath + "' is empty or longer than " +
             std::to_string(sizeof address.sun_path - 1) + " characters; name a shorter one";
    return false;
  }
  const auto slash = socketPath.rfind('/');
  if (slash != std::string::npos && socketPath.substr(0, slash) == PrivateSocketFolder(::getuid()) &&
      !UsePrivateFolder(socketPath.substr(0, slash), error))
    return false;
  if (!ClaimPath(socketPath, error)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());

  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    *error = SystemText("cannot make a socket", errno);
    return false;
  }
  const mode_t oldMask = ::umask(077);  // the drive is the user's alone
  const bool bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  const int bindError = errno;
  ::umask(oldMask);
  if (!bound || ::listen(listener, 64) != 0) {
    *error = SystemText("cannot listen on " + socketPath, bound ? errno : bindError);
    ::close(listener);
    return false;
  }

  // The stop signals are taken through a descriptor; the connection threads
  // inherit the blocked mask and never see them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  sigset_t oldSignals;
  pthread_sigmask(SIG_BLOCK, &stopSignals, &oldSignals);
  const int signals = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (signals < 0) {
    *error = SystemText("cannot wait for the stop signals", errno);
    pthread_sigmask(SIG_SETMASK, &oldSignals, nullptr);
    ::close(listener);
    ::unlink(socketPath.c_str());
    return false;
  }

  if (ready) ready();

  std::list<std::unique_ptr<Connection>> connections;
  std::uint64_t nextId = 1;
  auto reap = [&connections] {
    for (auto it = connections.begin(); it != connections.end();) {
      if ((*it)->done) {
        (*it)->thread.join();
        ::close((*it)->fd);
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
  };

  bool ok = true;
  bool full = false;  // the cap was met (noted once until there is room again)
  for (;;) {
    pollfd watched[2] = {{listener, POLLIN, 0}, {signals, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      *error = SystemText("waiting for clients failed", errno);
      ok = false;
      break;
    }
    if (watched[1].revents) {
      signalfd_siginfo taken{};  // taken here, so it is not raised once unblocked
      if (::read(signals, &taken, sizeof taken) < 0 && errno == EINTR) continue;
      break;
    }
    reap();
    if (!(watched[0].revents & POLLIN)) continue;
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The drive is this user's alone, whatever the socket's permissions let through.
    if (const long peer = PeerUser(client); peer != static_cast<long>(::geteuid())) {
      TurnAway(client, EACCES);
      if (notice)
        notice("refused a connection from " +
                      (peer < 0 ? std::string("an unknown user")
                                : UserText(static_cast<uid_t>(peer))) +
                      ": the drive is served to its own user only");
      continue;
    }
    if (connections.size() >= kMaxConnections) {
      TurnAway(client, EAGAIN);
      if (!full && notice)
        notice("a connection was turned away: " + std::to_string(kMaxConnections) +
               " connections are served already");
      full = true;
      continue;
    }
    full = false;
    auto connection = std::make_unique<Connection>();
    connection->fd = client;
    connection->id = nextId++;
    Connection* raw = connection.get();
    try {
      connection->thread = std::thread([&server, raw, &afterClient] {
        try {
          ServeConnection(server, *raw);
        } catch (const std::exception&) {
          // Out of memory for this client's data: this client alone is cut off.
          server.Close(raw->id);
        }
        if (afterClient) afterClient();
        // The client waits for this end before its close returns, so that the
        // drive is free and its state saved once the close is done.
        ::shutdown(raw->fd, SHUT_RDWR);
        raw->done = true;
      });
    } catch (const std::system_error& failure) {
      // No thread for this client (the system's limit): it is turned away,
      // the others are served on.
      TurnAway(client, EAGAIN);
      if (notice)
        notice(std::string("a connection was turned away: no thread could be started for it (") +
               failure.what() + ")");
      continue;
    }
    connections.push_back(std::move(connection));
  }

  for (auto& c : connections) ::shutdown(c->fd, SHUT_RDWR);
  for (auto& c : connections) {
    c->thread.join();
    ::close(c->fd);
  }
  ::close(signals);
  ::close(listener);
  ::unlink(socketPath.c_str());
  pthread_sigmask(SIG_SETMASK, &oldSignals, nullptr);
  return ok;
}

}  // namespace corvantis::virtualdrive
