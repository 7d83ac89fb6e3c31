#include <windows.h>

#include <string>

#include "drive/os_info.h"

namespace corvantis {
namespace {

bool ProcessIsWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  const HMODULE kernel = GetModuleHandleA("kernel32");
  if (kernel == nullptr) return false;
  const auto isWow64Process =
      reinterpret_cast<IsWow64ProcessFn>(GetProcAddress(kernel, "IsWow64Process"));
  BOOL wow64 = FALSE;
  return isWow64Process != nullptr && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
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
