/*
 * Reads and replaces files on Linux through raw descriptors. Reads open first and then judge the
 * open descriptor with fstat, so a name swapped afterwards does not change what was checked.
 * Writes fill a temporary file in the target's folder, sync it, rename it over the name and sync
 * the folder. The checking helpers return a reason as text, with an empty string for no objection,
 * and their callers turn it into a refusal. NewUserFile spreads such a write over Open, Write and
 * Commit, in that order, and Cancel clears away what is left.
 */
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
  if (S_ISREG(mode)) return QStringLiteral("a file");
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

// write() may take only part of the data, so the loop moves on by what was accepted: of 10 bytes,
// 4 written leave 6 for the next call. EINTR is retried, other errors leave errno for the caller,
// and empty data succeeds without a call.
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

// A rename is recorded in the folder, so the folder must be synced too for it to survive a power
// loss. This is best effort: the file is already in place, and failures are ignored.
void SyncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Why a file or folder with these attributes is not the user's own, or empty.
QString OwnershipProblem(const struct stat& info) {
  if (info.st_uid != ::geteuid()) {
    return QStringLiteral("it belongs to another user (uid %1)").arg(info.st_uid);
  }
  // Mode 0664 has the group bit 0020 set and is refused as "mode 0664"; 0644 passes.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return QStringLiteral("other users can write to it (mode %1)")
        .arg(info.st_mode & 07777, 4, 8, QChar(u'0'));
  }
  return QString();
}

QString Parent(const QString& path) {
  return QFileInfo(path).absolutePath();
}

// Why `folder` (just made or found) is no private folder of the user: it must be
// a folder itself, the user's, writable by no one else, and the folder above it
// must not let other users replace it (theirs or writable by them, unless sticky).
QString PrivateFolderProblem(const QString& folder) {
  struct stat info {};
  // lstat looks at the name itself, so a link is reported as a link; the parent below is read with
  // stat, so a link there is followed.
  if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) return SystemText(errno);
  if (!S_ISDIR(info.st_mode))
    return QStringLiteral("it is %1, not a folder").arg(KindOf(info.st_mode));
  QString why = OwnershipProblem(info);
  if (!why.isEmpty()) return why;
  const QString parent = Parent(folder);
  struct stat above {};
  if (::stat(QFile::encodeName(parent).constData(), &above) != 0) return SystemText(errno);
  if (above.st_uid != ::geteuid() && above.st_uid != 0) {
    return QStringLiteral("the folder above it, %1, belongs to another user (uid %2)")
        .arg(parent)
        .arg(above.st_uid);
  }
  // In a sticky folder, users other than its owner and root can rename or remove only their own
  // entries, so mode 1777 passes here while 0777 does not.
  if ((above.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (above.st_mode & S_ISVTX) == 0) {
    return QStringLiteral("other users can write to the folder above it, %1").arg(parent);
  }
  return QString();
}

// Makes every missing folder of `folder` with `mode`; false with errno set.
bool MakeFolders(const QString& folder, mode_t mode) {
  const QString parent = Parent(folder);
  // The recursion makes the parents first and stops at an existing folder or at the root, whose
  // parent is itself.
  if (parent != folder && !QFileInfo(parent).isDir() && !MakeFolders(parent, mode)) return false;
  if (::mkdir(QFile::encodeName(folder).constData(), mode) == 0) return true;
  if (errno != EEXIST) return false;
  // EEXIST is fine when a folder is there. For anything else errno is set anew, because the
  // QFileInfo call may have changed it and the caller prints it.
  if (QFileInfo(folder).isDir()) return true;
  errno = ENOTDIR;
  return false;
}

// `folder` made when missing (mode 0700, the parents as the user's own files
// are made) and checked; why it cannot be used, or empty.
QString MakePrivateFolder(const QString& folder, mode_t parentsMode) {
  const QString parent = Parent(folder);
  const QFileInfo above(parent);
  if (above.exists() && !above.isDir()) {
    return QStringLiteral("the folder above it, %1, is not a folder").arg(parent);
  }
  if (!above.isDir() && !MakeFolders(parent, parentsMode)) {
    return QStringLiteral("%1 cannot be made: %2").arg(parent, SystemText(errno));
  }
  // A folder that exists already keeps its mode; it is not tightened to 0700 but has to pass the
  // check that follows.
  if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
    return SystemText(errno);
  }
  return PrivateFolderProblem(folder);
}

QString WithoutTrailingSeparators(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

QString UntrustedFileProblem(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return SystemText(errno);
  if (S_ISLNK(info.st_mode)) return QStringLiteral("it is a symbolic link");
  if (!S_ISREG(info.st_mode)) {
    return QStringLiteral("it is %1, not a regular file").arg(KindOf(info.st_mode));
  }
  return OwnershipProblem(info);
}

DataFolderChoice ChooseDataFolder(const QString& documentsPath) {
  DataFolderChoice choice;
  // Tries one candidate: success fills path, failure records the reason and lets the search go on.
  // The problem of a rejected first folder thus stays in the result even when the second one is
  // used.
  const auto tryFolder = [&](const QString& folder, mode_t parentsMode) {
    const QString why = MakePrivateFolder(folder, parentsMode);
    if (why.isEmpty()) {
      choice.path = folder;
      return true;
    }
    const QString text = folder + QStringLiteral(" is not used for updates: ") + why;
    choice.problems.append(text);
    NoteUserFileProblem(text);
    return false;
  };
  if (!documentsPath.isEmpty() && QFileInfo(documentsPath).isAbsolute() &&
      tryFolder(WithoutTrailingSeparators(documentsPath) + QStringLiteral("/Corvantis"), 0755)) {
    return choice;
  }
  // The per-user data folder of the XDG base directories; a relative
  // XDG_DATA_HOME counts as not set.
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  // With XDG_DATA_HOME unset and HOME set to "/home/u/", dataHome becomes "/home/u/.local/share"
  // and the candidate "/home/u/.local/share/corvantis".
  if (dataHome.isEmpty() || !QFileInfo(dataHome).isAbsolute()) {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QFileInfo(home).isAbsolute()) {
      dataHome = WithoutTrailingSeparators(home) + QStringLiteral("/.local/share");
    } else {
      dataHome.clear();
    }
  }
  if (!dataHome.isEmpty() &&
      tryFolder(WithoutTrailingSeparators(dataHome) + QStringLiteral("/corvantis"), 0700)) {
    return choice;
  }
  if (dataHome.isEmpty()) {
    const QString text = QStringLiteral(
        "there is no folder for updates: neither a documents "
        "folder nor HOME names one");
    choice.problems.append(text);
    NoteUserFileProblem(text);
  }
  return choice;
}

// The fields are cleared separately: fd is -1 once the descriptor is closed, temporary is empty
// once no file is left to remove. Between closing and renaming in Commit, only the file remains.
struct NewUserFile::State {
  QByteArray temporary;
  int fd = -1;
};

NewUserFile::NewUserFile(QString path)
    : path_(std::move(path)), state_(std::make_unique<State>()) {}

NewUserFile::~NewUserFile() {
  Cancel();
}

// Cancelling first lets a second Open drop the earlier temporary file. mkostemp creates the file
// with mode 0600, and nothing here widens it, unlike in WriteUserFile.
bool NewUserFile::Open(QString* problem) {
  Cancel();
  // mkostemp creates the name with O_CREAT|O_EXCL: whatever is there already,
  // a link included, makes it pick another name; nothing is opened through a link.
  state_->temporary = QFile::encodeName(path_) + ".XXXXXX";
  state_->fd = ::mkostemp(state_->temporary.data(), O_CLOEXEC | O_NOFOLLOW);
  if (state_->fd < 0) {
    const int error = errno;
    state_->temporary.clear();
    if (problem)
      *problem = QStringLiteral("%1 cannot be written: %2").arg(path_, SystemText(error));
    return false;
  }
  return true;
}

bool NewUserFile::Write(const QByteArray& data) {
  return state_->fd >= 0 && WriteAll(state_->fd, data);
}

bool NewUserFile::Commit(QString* problem) {
  // Callers build the reason from errno before fail runs, so the close and unlink in Cancel cannot
  // alter it.
  const auto fail = [&](const QString& why) {
    if (problem) *problem = QStringLiteral("%1 cannot be written: %2").arg(path_, why);
    Cancel();
    return false;
  };
  if (state_->fd < 0) return fail(QStringLiteral("it was not opened"));
  const QByteArray name = QFile::encodeName(path_);
  struct stat info {};
  if (::lstat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    return fail(QStringLiteral("it is %1, not a regular file").arg(KindOf(info.st_mode)));
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the name with
  // incomplete content in place of the old file.
  if (::fsync(state_->fd) != 0) return fail(SystemText(errno));
  const int fd = state_->fd;
  // Given up before close(), so that Cancel on the failure path does not close the same number
  // twice; it may belong to another file by then.
  state_->fd = -1;
  if (::close(fd) != 0) return fail(SystemText(errno));
  // rename() replaces the name itself: a link there goes, its target stays.
  if (::rename(state_->temporary.constData(), name.constData()) != 0)
    return fail(SystemText(errno));
  // The temporary name is gone after the rename; clearing it keeps Cancel and the destructor from
  // unlinking it.
  state_->temporary.clear();
  SyncFolder(Parent(path_));
  return true;
}

void NewUserFile::Cancel() {
  if (state_->fd >= 0) {
    ::close(state_->fd);
    state_->fd = -1;
  }
  if (!state_->temporary.isEmpty()) {
    ::unlink(state_->temporary.constData());
    state_->temporary.clear();
  }
}

UserFileRead ReadUserFile(const QString& path, std::int64_t limit, bool onlyOwn) {
  const QByteArray name = QFile::encodeName(path);
  // O_NOFOLLOW: a final symbolic link is refused (ELOOP) rather than followed;
  // O_NONBLOCK: opening a FIFO or a device does not wait for the other end.
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A missing file is a normal answer, not a refusal, so nothing is noted.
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
  if (onlyOwn) {
    const QString why = OwnershipProblem(info);
    if (!why.isEmpty()) {
      ::close(fd);
      return RefuseUserFileRead(path, why);
    }
  }
  // The size known now saves reading an oversized file; the count after the loop still decides,
  // since the size can change.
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
  // With a limit of 10 the buffer has 11 bytes: 10 bytes and then end of file leave total at 10,
  // which is accepted; an 11th byte ends the loop and is refused.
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
  // Non-blocking mode was needed just for the open; it is taken off so that file gets an ordinary
  // descriptor.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // On success file owns the descriptor and closes it; on failure it is still ours to close.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(file.errorString());
  }
  return true;
}

bool WriteUserFile(const QString& path, const QByteArray& data, QString* problem) {
  const auto fail = [&](const QString& why) { return RefuseUserFileWrite(path, why, problem); };
  if (path.isEmpty() || !QFileInfo(path).isAbsolute())
    return fail(QStringLiteral("no folder is given"));
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    return fail(QStringLiteral("it is %1, not a regular file").arg(KindOf(info.st_mode)));
  }
  const QString folder = QFileInfo(path).absolutePath();
  QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
  // The X pattern is filled in place with a unique name beside the target, hence normally on the
  // same file system, as rename() requires. The file starts with mode 0600 and is then set to
  // 0644, whatever the umask or the mode of a file being replaced.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail(SystemText(errno));
  (void)::fchmod(fd, 0644);
  const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
  // Saved before close() and unlink() can overwrite errno; it means something only when written is
  // false.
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
