#include "cli/image_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace corvantis::cli {

std::unique_ptr<NewImageFile> NewImageFile::Create(const std::string& path, std::string* problem) {
  // _O_EXCL: the name must be free; a file (or link) there is not written into.
  int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0 && errno == EEXIST) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (!ec && status.type() == std::filesystem::file_type::regular &&
        std::filesystem::hard_link_count(path, ec) == 1 && !ec) {
      std::filesystem::remove(path, ec);
      fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                   _S_IREAD | _S_IWRITE);
    } else {
      if (problem) *problem = path + " is already there; remove it or name another image file";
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
  if (handle_ >= 0) ::_close(handle_);
}

bool NewImageFile::Write(const void* data, std::size_t length) {
  const auto* bytes = static_cast<const char*>(data);
  while (!failed_ && length > 0) {
    const unsigned piece = length > (1u << 30) ? (1u << 30) : static_cast<unsigned>(length);
    const int n = ::_write(handle_, bytes, piece);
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
  const int closed = ::_close(handle_);
  handle_ = -1;
  if (closed != 0) failed_ = true;
  return !failed_;
}

std::string ImageTargetProblem(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) return {};
  if (status.type() == std::filesystem::file_type::regular ||
      status.type() == std::filesystem::file_type::symlink)
    return {};
  if (status.type() == std::filesystem::file_type::directory)
    return path + " is a folder, not a file the image can replace";
  return path + " is not a regular file the image can replace";
}

}  // namespace corvantis::cli
