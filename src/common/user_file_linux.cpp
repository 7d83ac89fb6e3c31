#include "common/user_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvantis {
namespace {

QString KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
  if (S_ISCHR(mode)) return QStringLiteral("a character device");
  if (S_ISBLK(mode)) return QStringLiteral("a block device");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  if (S_ISLNK(mode)) return QStringLiteral("a symbolic link");
  return QStringLiteral("not a regular file");
}

QString SystemText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

bool WriteAll(int fd, const QByteArray& data) {
  const char* at = data.constData();
  qint64 left = data.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += written;
    left -= written;
  }
  return true;
}

void SyncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

UserFileRead ReadUserFile(const QString& path, std::int64_t limit) {
  const QByteArray name = QFile::encodeName(path);
  // O_NOFOLLOW: a final symbolic link is refused (ELOOP) rather than followed;
  // O_NONBLOCK: opening a FIFO or a device does not wait for the other end.
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return {};
    if (error == ELOOP) {
      return RefuseUserFileRead(path,
                                QStringLiteral("it is a symbolic link; put the file itself there"));
    }
    return RefuseUserFileRead(path, SystemText(error));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const QString kind = KindOf(info.st_mode);
    ::close(fd);
    return RefuseUserFileRead(path, QStringLiteral("it is %1, not a regular file").arg(kind));
  }
  if (info.st_size > limit) {
    ::close(fd);
    return RefuseUserFileRead(path,
                              QStringLiteral("it holds %1 bytes, more than the %2 bytes allowed")
                                  .arg(static_cast<qint64>(info.st_size))
                                  .arg(static_cast<qint64>(limit)));
  }
  UserFileRead result;
  result.state = UserFileRead::State::Read;
  // Read one byte beyond the limit to see a file that grew meanwhile.
  result.data.resize(static_cast<qsizetype>(limit + 1));
  qint64 total = 0;
  while (total <= limit) {
    const ssize_t n =
        ::read(fd, result.data.data() + total, static_cast<size_t>(limit + 1 - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return RefuseUserFileRead(path, SystemText(error));
    }
    if (n == 0) break;
    total += n;
  }
  ::close(fd);
  if (total > limit) {
    return RefuseUserFileRead(
        path,
        QStringLiteral("it holds more than the %1 bytes allowed").arg(static_cast<qint64>(limit)));
  }
  result.data.resize(static_cast<qsizetype>(total));
  return result;
}

bool OpenRegularFileForReading(const QString& path, QFile& file, QString* problem) {
  const auto fail = [&](const QString& why) {
    if (problem) *problem = why;
    return false;
  };
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(SystemText(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const QString kind = KindOf(info.st_mode);
    ::close(fd);
    return fail(QStringLiteral("it is %1, not a regular file").arg(kind));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(file.errorString());
  }
  return true;
}

bool WriteUserFile(const QString& path, const QByteArray& data, QString* problem) {
  const auto fail = [&](const QString& why) { return RefuseUserFileWrite(path, why, problem); };
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    return fail(QStringLiteral("it is %1, not a regular file").arg(KindOf(info.st_mode)));
  }
  const QString folder = QFileInfo(path).absolutePath();
  QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail(SystemText(errno));
  (void)::fchmod(fd, 0644);
  const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
  const int writeError = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temporary.constData());
    return fail(SystemText(writeError));
  }
  // rename() replaces the name itself: a symbolic link there goes, its target
  // stays as it was.
  if (::rename(temporary.constData(), name.constData()) != 0) {
    const int error = errno;
    ::unlink(temporary.constData());
    return fail(SystemText(error));
  }
  SyncFolder(folder);
  return true;
}

}  // namespace corvantis
