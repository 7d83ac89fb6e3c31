#include "app/instance_lock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvantis {

struct InstanceLock::Handle {
  int fd = -1;
};

InstanceLock::InstanceLock() : handle_(std::make_unique<Handle>()) {}

InstanceLock::~InstanceLock() {
  if (handle_->fd >= 0) ::close(handle_->fd);
}

bool InstanceLock::held() const {
  return handle_->fd >= 0;
}

InstanceLock::Result InstanceLock::Acquire(const QString& path) {
  if (held()) return Result::Acquired;
  // The runtime folder is the user's own (0700); the lock file is never
  // followed through a link nor waited on.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    error_ = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return Result::Failed;
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Result::HeldByAnother;
    error_ = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    return Result::Failed;
  }
  handle_->fd = fd;
  return Result::Acquired;
}

}  // namespace corvantis
