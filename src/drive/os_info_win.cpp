#include <windows.h>

#include <string>

#include "drive/os_info.h"

namespace corvantis {
namespace {

// Every Windows this program supports has IsWow64Process in kernel32, so it
// is called directly; a failed call counts as not WOW64.
bool ProcessIsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) != FALSE && wow64 != FALSE;
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

// Every supported Windows belongs to the NT family.
OSInfo::OSInfo() : isNt_(true), isWow64_(ProcessIsWow64()) {}

std::string GetTempFolder() {
  char buffer[1024];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length > 0 && length < sizeof buffer) return WithSeparator(std::string(buffer, length));
  const DWORD moduleLength = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  std::string program(buffer, moduleLength < sizeof buffer ? moduleLength : 0);
  const auto slash = program.rfind('\\');
  return WithSeparator(slash == std::string::npos ? std::string() : program.substr(0, slash));
}

}  // namespace corvantis
