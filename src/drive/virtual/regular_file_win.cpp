// Regular files on Windows. The handle kept by RegularFile and FileReplacer is
// a C run-time descriptor wrapping the system's file handle, so the shared
// header stays the same on both systems.
#include <windows.h>
// windows.h first: the run-time's descriptor functions use its types.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "drive/virtual/regular_file.h"

namespace corvantis::virtualdrive {
namespace {

// The system's reason in words. The common ones read as on the other systems.
std::string SystemError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return std::generic_category().message(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return std::generic_category().message(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::generic_category().message(ENOSPC);
    default: {
      std::string text = std::system_category().message(static_cast<int>(error));
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                               text.back() == '.'))
        text.pop_back();
      return text.empty() ? "system error " + std::to_string(error) : text;
    }
  }
}

// "a FIFO", "a character device", ... for what is open behind `handle`;
// nothing for a file on a disk.
std::string KindOf(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return {};
    case FILE_TYPE_CHAR:
      return "a character device";
    case FILE_TYPE_PIPE:
      return "a FIFO";
    default:
      return "not a regular file";
  }
}

std::string NotRegular(const std::string& path, const std::string& kind) {
  return path + " is " + (kind == "not a regular file" ? kind : kind + ", not a regular file");
}

// What the name is, without reading from it: empty for a file on a disk, the
// kind otherwise. A folder is told by its attributes; anything else is opened
// for no access at all (which reads nothing, even from a device) and asked
// for its type. False with `error` set when it cannot be looked at.
bool LookAt(const std::string& path, std::string& kind, std::string& error) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    kind = "a folder";
    return true;
  }
  const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = SystemError(GetLastError());
    return false;
  }
  kind = KindOf(handle);
  CloseHandle(handle);
  return true;
}

HANDLE OpenExisting(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE SystemHandle(int descriptor) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

}  // namespace

std::unique_ptr<RegularFile> RegularFile::Open(const std::string& path, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<RegularFile>();
  };
  // Look before opening: opening a device may already do something.
  std::string kind;
  std::string why;
  if (!LookAt(path, kind, why)) return fail("cannot open " + path + ": " + why);
  if (!kind.empty()) return fail(NotRegular(path, kind));
  const HANDLE handle = OpenExisting(path);
  if (handle == INVALID_HANDLE_VALUE) return fail("cannot open " + path + ": " + SystemError(GetLastError()));
  // The name may stand for a device ("NUL", "COM1") or have been replaced meanwhile.
  kind = KindOf(handle);
  LARGE_INTEGER size{};
  if (!kind.empty() || !GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    return fail(NotRegular(path, kind.empty() ? "not a regular file" : kind));
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return fail("cannot open " + path + ": " + std::generic_category().message(errno));
  }
  return std::unique_ptr<RegularFile>(
      new RegularFile(descriptor, static_cast<std::uint64_t>(size.QuadPart)));
}

RegularFile::~RegularFile() {
  _close(handle_);
}

std::size_t RegularFile::ReadAt(std::uint64_t offset, void* data, std::size_t length) const {
  const HANDLE handle = SystemHandle(handle_);
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(data);
  while (done < length) {
    // At most 1 GiB a call: the system counts in 32 bits.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
    const std::uint64_t at = offset + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    if (!ReadFile(handle, bytes + done, chunk, &got, &where) || got == 0) break;
    done += got;
  }
  return done;
}

bool NameIsTaken(const std::string& path) {
  std::string kind;
  std::string why;
  return LookAt(path, kind, why);
}

FileReplacer::FileReplacer(const std::string& path) : target_(path) {
  std::string kind;
  std::string why;
  if (LookAt(target_, kind, why)) {
    if (!kind.empty()) {
      error_ = "cannot write " + path + ": " + NotRegular(path, kind);
      return;
    }
  }
  // A new name beside the target; CREATE_NEW refuses one that exists.
  std::random_device random;
  DWORD lastError = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && lastError == ERROR_FILE_EXISTS; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%06x", random() & 0xFFFFFFu);
    const std::string candidate = target_ + suffix;
    const HANDLE handle = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      lastError = GetLastError();
      continue;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
      CloseHandle(handle);
      DeleteFileA(candidate.c_str());
      error_ = "cannot write " + path + ": " + std::generic_category().message(errno);
      return;
    }
    handle_ = descriptor;
    temporary_ = candidate;
    return;
  }
  error_ = "cannot write " + path + ": " + SystemError(lastError);
}

FileReplacer::~FileReplacer() {
  if (handle_ >= 0) _close(handle_);
  if (!committed_ && !temporary_.empty()) DeleteFileA(temporary_.c_str());
}

void FileReplacer::Write(const void* data, std::size_t length) {
  if (!Ok()) return;
  const HANDLE handle = SystemHandle(handle_);
  const auto* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) {
      error_ = "cannot write " + target_ + ": " + SystemError(GetLastError());
      return;
    }
    bytes += written;
    length -= written;
  }
}

bool FileReplacer::Commit() {
  if (!Ok()) return false;
  // The file's attributes are those of a new file; Windows keeps no
  // permission bits that would need carrying over (mode_ is unused here).
  const HANDLE handle = SystemHandle(handle_);
  if (!FlushFileBuffers(handle)) {
    error_ = "cannot write " + target_ + ": " + SystemError(GetLastError());
    return false;
  }
  const int closing = _close(handle_);
  handle_ = -1;
  if (closing != 0) {
    error_ = "cannot write " + target_ + ": " + std::generic_category().message(errno);
    return false;
  }
  if (!MoveFileExA(temporary_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error_ = "cannot write " + target_ + ": " + SystemError(GetLastError());
    return false;
  }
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
  const HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return fail("cannot lock " + target + ": " + path + ": " + SystemError(GetLastError()));
  if (!KindOf(handle).empty()) {
    CloseHandle(handle);
    return fail("cannot lock " + target + ": " + path + " is not a regular file");
  }
  // The hold is on a byte far beyond the process number written at the start.
  OVERLAPPED where{};
  where.Offset = 0x40000000u;
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
    const DWORD why = GetLastError();
    std::string holder;
    char text[24] = {};
    DWORD got = 0;
    if (ReadFile(handle, text, sizeof text - 1, &got, nullptr))
      for (DWORD i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) holder += text[i];
    CloseHandle(handle);
    if (why != ERROR_LOCK_VIOLATION && why != ERROR_IO_PENDING)
      return fail("cannot lock " + target + ": " + SystemError(why));
    if (busy) *busy = true;
    return fail(target + " is in use by another program" +
                (holder.empty() ? std::string() : " (process " + holder + ")"));
  }
  const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
  DWORD written = 0;
  SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
  SetEndOfFile(handle);
  WriteFile(handle, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return fail("cannot lock " + target + ": " + std::generic_category().message(errno));
  }
  return std::unique_ptr<FileLock>(new FileLock(descriptor));
}

FileLock::~FileLock() {
  _close(handle_);
}

std::size_t RemoveStaleTemporaries(const std::string& target) {
  namespace fs = std::filesystem;
  const fs::path path(target);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string base = path.filename().string();
  std::size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code statusError;
    if (!LooksLikeTemporaryOf(base, name) || !it->is_regular_file(statusError) ||
        it->is_symlink(statusError))
      continue;
    if (DeleteFileA(it->path().string().c_str())) ++removed;
  }
  return removed;
}

}  // namespace corvantis::virtualdrive
