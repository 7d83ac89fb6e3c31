/*
 * Asks Windows for the running program's path, growing the buffer until it fits, and returns the
 * folder.
 */
#include <windows.h>

#include <string>

#include "drive/virtual/executable_dir.h"

namespace corvantis::virtualdrive {

std::filesystem::path ExecutableDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A name that does not fit returns the full buffer size: 260 of 260 means another try with
    // 520.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer).parent_path();
    }
    // Cut short: the name is longer than the buffer.
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace corvantis::virtualdrive
