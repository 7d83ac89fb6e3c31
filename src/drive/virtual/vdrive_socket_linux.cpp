#include "drive/virtual/vdrive_socket.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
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

struct Connection {
  int fd = -1;
  std::uint64_t id = 0;
  std::atomic<bool> done{false};
  std::thread thread;
};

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
        dataOut.resize(command.data_out_length);
        if (!dataOut.empty() && !ReadFull(fd, dataOut.data(), dataOut.size())) break;
        const cvd_reply_frame reply = server.Run(command, dataOut.data(), dataIn);
        if (!WriteFull(fd, &reply, sizeof reply)) break;
        if (!dataIn.empty() && !WriteFull(fd, dataIn.data(), dataIn.size())) break;
      }
    }
    server.Close(connection.id);
  }
}

// The socket path is free, or holds a socket nobody listens on any more.
bool ClaimPath(const std::string& path, std::string* error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return true;
  if (!S_ISSOCK(st.st_mode)) {
    *error = path + " exists and is not a socket; name another path with --socket";
    return false;
  }
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  const bool live =
      probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (probe >= 0) ::close(probe);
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

bool ServeOnSocket(DriveServer& server, const std::string& socketPath,
                   const std::function<void()>& afterClient, const std::function<void()>& ready,
                   std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  sockaddr_un address{};
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
    *error = "the socket path '" + socketPath + "' is empty or longer than " +
             std::to_string(sizeof address.sun_path - 1) + " characters; name a shorter one";
    return false;
  }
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
    auto connection = std::make_unique<Connection>();
    connection->fd = client;
    connection->id = nextId++;
    Connection* raw = connection.get();
    connection->thread = std::thread([&server, raw, &afterClient] {
      ServeConnection(server, *raw);
      if (afterClient) afterClient();
      // The client waits for this end before its close returns, so that the
      // drive is free and its state saved once the close is done.
      ::shutdown(raw->fd, SHUT_RDWR);
      raw->done = true;
    });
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
