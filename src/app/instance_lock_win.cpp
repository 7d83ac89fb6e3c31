#include "app/instance_lock.h"

#include <windows.h>

namespace corvantis {

struct InstanceLock::Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
};

InstanceLock::InstanceLock() : handle_(std::make_unique<Handle>()) {}

InstanceLock::~InstanceLock() {
  if (handle_->file != INVALID_HANDLE_VALUE) CloseHandle(handle_->file);
}

bool InstanceLock::held() const {
  return handle_->file != INVALID_HANDLE_VALUE;
}

InstanceLock::Result InstanceLock::Acquire(const QString& path) {
  if (held()) return Result::Acquired;
  // Opened without sharing: a second open fails until the holder closes it.
  const HANDLE file =
      CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return Result::HeldByAnother;
    error_ = QStringLiteral("%1: system error %2").arg(path).arg(error);
    return Result::Failed;
  }
  handle_->file = file;
  return Result::Acquired;
}

}  // namespace corvantis
