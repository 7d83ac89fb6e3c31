/*
 * Opens, reads, replaces and locks files through POSIX calls. A save goes into a new file beside
 * the target, and Commit renames it over the target, which stays untouched until then. The hold is
 * a flock on a separate .lock file, since the rename gives the target's name to another inode and
 * a lock on the target itself would stay with the old one. The caller keeps the order: take the
 * lock, clear stale temporaries, then save.
 */
#include "drive/virtual/regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace corvantis::virtualdrive {
namespace {

std::string SystemError(int error) {
  return std::generic_category().message(error);
}

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "not a regular file";
}

// The fallback text of KindOf stands alone, so the message reads "x is a FIFO, not a regular file"
// or just "x is not a regular file".
std::string NotRegular(const std::string& path, mode_t mode) {
  const std::string kind = KindOf(mode);
  return path + " is " + (kind == "not a regular file" ? kind : kind + ", not a regular file");
}

}  // namespace

std::unique_ptr<RegularFile> RegularFile::Open(const std::string& path, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<RegularFile>();
  };
  // Look before opening: opening a device may already do something.
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return fail("cannot open " + path + ": " + SystemError(errno));
  if (!S_ISREG(before.st_mode)) return fail(NotRegular(path, before.st_mode));
  // Without blocking, in case the name was replaced by a FIFO meanwhile; then
  // make sure the file opened is a regular file.
  const int handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (handle < 0) return fail("cannot open " + path + ": " + SystemError(errno));
  struct stat opened {};
  if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(handle);
    return fail(NotRegular(path, opened.st_mode));
  }
  // The size is taken once, here, so Size() does not follow later changes to the file. The
  // constructor is private, which rules out make_unique.
  return std::unique_ptr<RegularFile>(
      new RegularFile(handle, static_cast<std::uint64_t>(opened.st_size)));
}

RegularFile::~RegularFile() {
  ::close(handle_);
}

// pread leaves the descriptor's own position alone, so reads at different offsets do not disturb
// each other. Short reads are continued until `length` is reached; end of file or an error ends
// the loop with the count so far.
std::size_t RegularFile::ReadAt(std::uint64_t offset, void* data, std::size_t length) const {
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(data);
  while (done < length) {
    const ssize_t n = ::pread(handle_, bytes + done, length - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool NameIsTaken(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

FileReplacer::FileReplacer(const std::string& path) : target_(path) {
  // A link is followed, so the file it names is replaced, not the link.
  std::error_code ec;
  const std::filesystem::path target(path);
  if (std::filesystem::is_symlink(target, ec)) {
    const auto resolved = std::filesystem::weakly_canonical(target, ec);
    if (!ec) target_ = resolved.string();
  }
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      error_ = "cannot write " + path + ": " + NotRegular(path, existing.st_mode);
      return;
    }
    // Keeps the permission bits and drops the file type: 0100640 becomes 0640. A new target keeps
    // the default mode_.
    mode_ = existing.st_mode & 07777;
  }
  // The temporary must share the target's folder, as rename cannot cross file systems. mkostemp
  // writes the chosen letters over the six X's, so `pattern` then holds the real name.
  std::string pattern = target_ + ".XXXXXX";
  const int handle = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (handle < 0) {
    error_ = "cannot write " + path + ": " + SystemError(errno);
    return;
  }
  handle_ = handle;
  // Set only once the file exists, so the destructor never unlinks a name this object did not
  // create.
  temporary_ = pattern;
}

FileReplacer::~FileReplacer() {
  if (handle_ >= 0) ::close(handle_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

// After a first error further calls do nothing, so a caller may write many pieces and check once
// at the end. A partial write is continued: of 100 bytes with 60 taken, the next round sends 40.
void FileReplacer::Write(const void* data, std::size_t length) {
  if (!Ok()) return;
  const auto* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = ::write(handle_, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so EIO stands in for it.
      error_ = "cannot write " + target_ + ": " + SystemError(n < 0 ? errno : EIO);
      return;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

bool FileReplacer::Commit() {
  if (!Ok()) return false;
  // The file keeps the permissions of the one it replaces (the temporary
  // file is made readable by its owner alone).
  ::fchmod(handle_, static_cast<mode_t>(mode_));
  // Closed before the rename because close can still report a write error, and the target must
  // then stay as it was. handle_ is cleared either way, so the destructor does not close it again.
  const int closing = ::close(handle_);
  handle_ = -1;
  if (closing != 0) {
    error_ = "cannot write " + target_ + ": " + SystemError(errno);
    return false;
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error_ = "cannot write " + target_ + ": " + SystemError(errno);
    return false;
  }
  // The temporary name is gone after the rename; this keeps the destructor from unlinking it.
  committed_ = true;
  return true;
}

std::unique_ptr<FileLock> FileLock::Take(const std::string& target, std::string* error,
                                         bool* busy) {
  if (busy) *busy = false;
  const std::string path = target + ".lock";
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<FileLock>();
  };
  // There is no O_TRUNC here: the file may belong to a running holder, whose process number must
  // stay readable.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                        0600);
  if (fd < 0) return fail("cannot lock " + target + ": " + path + ": " + SystemError(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return fail("cannot lock " + target + ": " + path + " is not a regular file of yours");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, since pread and close may overwrite errno.
    const int why = errno;
    std::string holder;
    if (why == EWOULDBLOCK) {
      // The holder wrote its process number into the file.
      char text[24] = {};
      const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
      // "4321\n" gives "4321"; an empty file or a failed read leaves the message without a number.
      for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) holder += text[i];
    }
    ::close(fd);
    if (why != EWOULDBLOCK) return fail("cannot lock " + target + ": " + SystemError(why));
    if (busy) *busy = true;
    return fail(target + " is in use by another program" +
                (holder.empty() ? std::string() : " (process " + holder + ")"));
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // The number only serves the message above. The flock is the hold itself, so a failed write is
  // ignored.
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  return std::unique_ptr<FileLock>(new FileLock(fd));
}

// Closing gives up the flock. The lock file stays: were it unlinked, one program could hold the
// old inode while another locks a new file of the same name.
FileLock::~FileLock() {
  ::close(handle_);
}

std::size_t RemoveStaleTemporaries(const std::string& target) {
  // "/a/b.img" splits into "/a/" and "b.img"; a bare name is looked for in the current folder.
  // Directory entries carry no path, so they are compared with `base`.
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!LooksLikeTemporaryOf(base, name)) continue;
    struct stat st {};
    // Only this user's own regular files: never a link, nothing of others.
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace corvantis::virtualdrive
