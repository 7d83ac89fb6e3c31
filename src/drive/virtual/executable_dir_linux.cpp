/*
 * Reads the /proc/self/exe link for the running program's path and returns its parent folder, or
 * nothing on error.
 */
#include <system_error>

#include "drive/virtual/executable_dir.h"

namespace corvantis::virtualdrive {

std::filesystem::path ExecutableDirectory() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : exe.parent_path();
}

}  // namespace corvantis::virtualdrive
