#include "cli/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvantis::cli {
namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

int OpenNew(const std::string& path) {
  // O_EXCL with O_CREAT never opens what is there, a link included (the
  // link itself counts as there, wherever it points).
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                0644);
}

}  // namespace

std::unique_ptr<NewImageFile> NewImageFile::Create(const std::string& path, std::string* problem) {
  int fd = OpenNew(path);
  if (fd < 0 && errno == EEXIST) {
    // A partial file an earlier copy left is this user's regular file with
    // no other name; anything else there is not ours to replace.
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0 && S_ISREG(there.st_mode) &&
        there.st_uid == ::geteuid() && there.st_nlink == 1) {
      ::unlink(path.c_str());
      fd = OpenNew(path);
    } else if (::lstat(path.c_str(), &there) == 0) {
      if (problem)
        *problem = path + " is already there and is " +
                   (S_ISREG(there.st_mode) ? std::string("a file of another user or with more "
                                                         "than one name")
                                           : KindOf(there.st_mode)) +
                   "; remove it or name another image file";
      return nullptr;
    }
  }
  if (fd < 0) {
    if (problem) *problem = "cannot make " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<NewImageFile>(new NewImageFile(fd));
}

NewImageFile::~NewImageFile() {
  if (handle_ >= 0) ::close(handle_);
}

bool NewImageFile::Write(const void* data, std::size_t length) {
  const auto* bytes = static_cast<const char*>(data);
  while (!failed_ && length > 0) {
    const ssize_t n = ::write(handle_, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return !failed_;
}

bool NewImageFile::Close() {
  if (handle_ < 0) return !failed_;
  const int closed = ::close(handle_);
  handle_ = -1;
  if (closed != 0) failed_ = true;
  return !failed_;
}

std::string ImageTargetProblem(const std::string& path) {
  struct stat there {};
  if (::lstat(path.c_str(), &there) != 0) return {};
  if (S_ISREG(there.st_mode) || S_ISLNK(there.st_mode)) return {};
  return path + " is " + KindOf(there.st_mode) + ", not a file the image can replace";
}

}  // namespace corvantis::cli
