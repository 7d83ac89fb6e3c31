#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace corvantis::cli {

// The partial image file of read-image: made new beside the target, never
// through a link and never into a file that is already there (a FIFO, a
// device, a link to another file). A partial file left by an earlier copy
// that stopped (a regular file of this user with no other name) is replaced.
// Platform code: image_file_linux.cpp, image_file_win.cpp.
class NewImageFile {
 public:
  // Nothing, with the reason in `problem`, when the file cannot be made.
  static std::unique_ptr<NewImageFile> Create(const std::string& path, std::string* problem);
  ~NewImageFile();  // closes the file (it stays where it is)
  NewImageFile(const NewImageFile&) = delete;
  NewImageFile& operator=(const NewImageFile&) = delete;

  // False once any write failed.
  bool Write(const void* data, std::size_t length);
  bool Ok() const { return !failed_; }
  // Closes the file; false when a write or the close failed.
  bool Close();

 private:
  explicit NewImageFile(int handle) : handle_(handle) {}
  int handle_;
  bool failed_ = false;
};

// Why `path` cannot take the finished image (a folder, a device, a FIFO, a
// socket is there); empty when nothing or a file (or a link, which the
// finished image replaces) is there.
std::string ImageTargetProblem(const std::string& path);

}  // namespace corvantis::cli
