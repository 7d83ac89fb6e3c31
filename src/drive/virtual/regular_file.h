#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace corvantis::virtualdrive {

// The files of a virtual drive (its description, disc image and overlay) are
// plain files the user names. A FIFO there would block the program on open or
// read, a device such as /dev/zero would be read without end, so only regular
// files are opened, and nothing that would wait is waited for.
// Platform code: regular_file_linux.cpp, regular_file_win.cpp.

// A regular file opened for reading. Open refuses anything else (FIFO,
// device, socket, folder) without reading from it.
class RegularFile {
 public:
  // Nothing, and the reason in `error`, when the file cannot be opened or is
  // not a regular file.
  static std::unique_ptr<RegularFile> Open(const std::string& path, std::string* error);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  std::uint64_t Size() const { return size_; }
  // Reads up to `length` bytes at `offset`; the number of bytes read (fewer at
  // the end of the file or on a read error).
  std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t length) const;

 private:
  RegularFile(int handle, std::uint64_t size) : handle_(handle), size_(size) {}
  int handle_;
  std::uint64_t size_;
};

// True when the name stands for something that is there: a file, a folder,
// a device (on Windows also a device name such as "NUL", which the file system
// functions of the standard library do not see). Opens nothing for reading.
bool NameIsTaken(const std::string& path);

// The whole content of a regular file of at most `maxBytes`; nothing, and the
// reason in `error`, otherwise.
bool ReadSmallRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& content,
                          std::string* error);

// Writes a file through a temporary file in the same folder that replaces the
// target only once everything was written, so a failed write leaves the old
// file whole. A target that exists and is not a regular file (a FIFO, a
// device) is refused: it is never written into nor replaced.
class FileReplacer {
 public:
  // Check Ok() (and Error()) before writing.
  explicit FileReplacer(const std::string& path);
  ~FileReplacer();  // removes the temporary file unless Commit succeeded
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  void Write(const void* data, std::size_t length);
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  // Puts the written file in place of the target; false with Error() set when
  // any step failed.
  bool Commit();

 private:
  std::string target_;
  std::string temporary_;
  std::string error_;
  int handle_ = -1;
  unsigned mode_ = 0644;  // of the file in place
  bool committed_ = false;
};

// One program at a time may change a file kept between runs: an exclusive
// hold on its lock file, <target>.lock beside it (made when missing, never
// through a link). The hold ends when the object goes, or with the process.
class FileLock {
 public:
  // Nothing when the hold cannot be had: `error` says why, `busy` tells
  // whether another program holds it ("<target> is in use by another
  // program (process N)").
  static std::unique_ptr<FileLock> Take(const std::string& target, std::string* error,
                                        bool* busy = nullptr);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(int handle) : handle_(handle) {}
  int handle_;
};

// Removes what saves of `target` that were cut short (the program killed)
// left beside it: FileReplacer's temporary files, <target>.XXXXXX, that
// belong to this user. Only while holding the target's FileLock, so that no
// save is under way. The number of files removed.
std::size_t RemoveStaleTemporaries(const std::string& target);
// True when `candidate` (a path in the target's folder) has the form of one
// of those temporary names.
bool LooksLikeTemporaryOf(const std::string& target, const std::string& candidate);

}  // namespace corvantis::virtualdrive
