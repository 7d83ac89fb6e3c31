// The single instance's channel on Linux: a UNIX stream socket, watched with
// the event loop's socket notifiers.
#include "app/local_socket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace corvantis {
namespace {

bool MakeAddress(const QString& path, sockaddr_un& address) {
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path))
    return false;
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  return true;
}

// Waits until `fd` is ready for `events` or the deadline passed.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const qint64 left = std::max<qint64>(0, deadline.remainingTime());
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<qint64>(left, 1000)));
    if (ready > 0) return (entry.revents & (events | POLLERR | POLLHUP)) != 0;
    if (ready < 0 && errno != EINTR) return false;
    if (deadline.hasExpired()) return false;
  }
}

// A connected socket to `path`, or -1.
int Connect(const QString& path, const QDeadlineTimer& deadline) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return fd;
  if ((errno == EINPROGRESS || errno == EAGAIN) && WaitFor(fd, POLLOUT, deadline)) {
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

// One accepted connection: its socket, its notifier and the part of a line
// read so far.
struct Peer {
  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  QByteArray pending;
};

struct LocalSocketServer::State {
  LineHandler onLine;
  qint64 maxLineLength = 0;
  int fd = -1;
  int error = 0;
  QString path;
  std::unique_ptr<QSocketNotifier> notifier;
  std::vector<std::unique_ptr<Peer>> peers;

  void Accept() {
    for (;;) {
      const int peerFd = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (peerFd < 0) return;
      // Only the user who listens is heard, whatever the file's rights.
      ucred credentials{};
      socklen_t length = sizeof(credentials);
      if (::getsockopt(peerFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
          credentials.uid != ::getuid()) {
        ::close(peerFd);
        continue;
      }
      auto peer = std::make_unique<Peer>();
      peer->fd = peerFd;
      peer->notifier = std::make_unique<QSocketNotifier>(peerFd, QSocketNotifier::Read);
      Peer* raw = peer.get();
      QObject::connect(peer->notifier.get(), &QSocketNotifier::activated,
                       peer->notifier.get(), [this, raw] { Read(raw); });
      peers.push_back(std::move(peer));
    }
  }

  void Read(Peer* peer) {
    char buffer[256];
    bool ended = false;
    for (;;) {
      const ssize_t got = ::read(peer->fd, buffer, sizeof(buffer));
      if (got > 0) {
        peer->pending.append(buffer, got);
        continue;
      }
      ended = got == 0 || (errno != EAGAIN && errno != EINTR);
      if (got < 0 && errno == EINTR) continue;
      break;
    }
    qsizetype end;
    while ((end = peer->pending.indexOf('\n')) >= 0) {
      const QByteArray line = peer->pending.left(end + 1);
      peer->pending.remove(0, end + 1);
      if (line.size() <= maxLineLength + 1) onLine(line);
    }
    // A peer that never ends its line is not kept waiting on.
    if (ended || peer->pending.size() > maxLineLength) Drop(peer);
  }

  void Drop(Peer* peer) {
    peer->notifier->setEnabled(false);
    ::close(peer->fd);
    // Freed later: this may run inside the notifier's own signal.
    peer->notifier.release()->deleteLater();
    std::erase_if(peers, [peer](const std::unique_ptr<Peer>& p) { return p.get() == peer; });
  }

  ~State() {
    for (auto& peer : peers) ::close(peer->fd);
    notifier.reset();
    if (fd >= 0) {
      ::close(fd);
      ::unlink(QFile::encodeName(path).constData());
    }
  }
};

LocalSocketServer::LocalSocketServer(LineHandler onLine, qint64 maxLineLength)
    : state_(std::make_unique<State>()) {
  state_->onLine = std::move(onLine);
  state_->maxLineLength = maxLineLength;
}

LocalSocketServer::~LocalSocketServer() = default;

bool LocalSocketServer::Listen(const QString& path) {
  State& s = *state_;
  s.error = 0;
  sockaddr_un address;
  if (!MakeAddress(path, address)) {
    s.error = ENAMETOOLONG;
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    s.error = errno;
    return false;
  }
  // The socket's file is made with the user's rights alone.
  const mode_t old = ::umask(0077);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  const int bindError = errno;
  ::umask(old);
  if (bound != 0 || ::listen(fd, 8) != 0) {
    s.error = bound != 0 ? bindError : errno;
    ::close(fd);
    return false;
  }
  s.fd = fd;
  s.path = path;
  s.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(s.notifier.get(), &QSocketNotifier::activated, s.notifier.get(),
                   [&s] { s.Accept(); });
  return true;
}

bool LocalSocketServer::AddressInUse() const {
  return state_->error == EADDRINUSE;
}

QString LocalSocketServer::ErrorText() const {
  return state_->error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(state_->error));
}

void LocalSocketServer::Remove(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(name.constData());
}

bool LocalSocketAnswers(const QString& path, int timeoutMs) {
  const int fd = Connect(path, QDeadlineTimer(timeoutMs));
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool SendToLocalSocket(const QString& path, const QByteArray& bytes, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  int fd = -1;
  // The running instance may have taken the lock and not yet be listening.
  while ((fd = Connect(path, deadline)) < 0) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, deadline.remainingTime())));
    if (deadline.hasExpired()) return false;
  }
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t wrote = ::send(fd, bytes.constData() + sent,
                                 static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
    if (wrote > 0) {
      sent += wrote;
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else if (wrote < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT, deadline)) {
      continue;
    } else {
      break;
    }
  }
  ::close(fd);
  return sent == bytes.size();
}

}  // namespace corvantis
