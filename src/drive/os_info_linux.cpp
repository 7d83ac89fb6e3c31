#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "drive/os_info.h"

namespace corvantis {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The folder of the running program, from /proc/self/exe.
std::string ProgramFolder() {
  char buffer[4096];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "/";
  std::string path(buffer, static_cast<std::size_t>(length));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
}

}  // namespace

// Linux has a single family of systems and no 32-on-64 pass-through layer.
OSInfo::OSInfo() : isNt_(true), isWow64_(false) {}

std::string GetTempFolder() {
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && IsDirectory(tmpdir)) {
    return WithSeparator(tmpdir);
  }
  if (IsDirectory("/tmp")) return "/tmp/";
  return WithSeparator(ProgramFolder());
}

}  // namespace corvantis
