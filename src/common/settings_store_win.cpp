#include "common/settings_store.h"

#include <windows.h>

#include <string>

namespace corvantis {
namespace {

HKEY RootHandle(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::wstring Wide(const QString& text) {
  return text.toStdWString();
}

// An open registry key, closed with the object.
class OpenKey {
 public:
  OpenKey(RegistryRoot root, const QString& keyPath, REGSAM access, bool create) {
    const std::wstring path = Wide(NormalizeKeyPath(keyPath));
    LONG status;
    if (create) {
      status = RegCreateKeyExW(RootHandle(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               access, nullptr, &key_, nullptr);
    } else {
      status = RegOpenKeyExW(RootHandle(root), path.c_str(), 0, access, &key_);
    }
    if (status != ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

class WindowsRegistryStore final : public SettingsStore {
 public:
  std::optional<QString> ReadString(RegistryRoot root, const QString& keyPath,
                                    const QString& valueName) const override {
    const OpenKey key(root, keyPath, KEY_READ, false);
    if (key.get() == nullptr) return std::nullopt;
    const std::wstring name = Wide(valueName);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return std::nullopt;
    }
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return std::nullopt;
    }
    buffer.resize(bytes / sizeof(wchar_t));
    while (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
    return QString::fromStdWString(buffer);
  }

  std::optional<std::int32_t> ReadInteger(RegistryRoot root, const QString& keyPath,
                                          const QString& valueName) const override {
    const OpenKey key(root, keyPath, KEY_READ, false);
    if (key.get() == nullptr) return std::nullopt;
    const std::wstring name = Wide(valueName);
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof(data);
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(data)) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(data);
  }

  bool KeyExists(RegistryRoot root, const QString& keyPath) const override {
    return OpenKey(root, keyPath, KEY_READ, false).get() != nullptr;
  }

  bool WriteString(RegistryRoot root, const QString& keyPath, const QString& valueName,
                   const QString& value) override {
    const OpenKey key(root, keyPath, KEY_WRITE, true);
    if (key.get() == nullptr) return false;
    const std::wstring name = Wide(valueName);
    const std::wstring data = Wide(value);
    const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
  }

  bool WriteInteger(RegistryRoot root, const QString& keyPath, const QString& valueName,
                    std::int32_t value) override {
    const OpenKey key(root, keyPath, KEY_WRITE, true);
    if (key.get() == nullptr) return false;
    const std::wstring name = Wide(valueName);
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
  }

  bool DeleteValue(RegistryRoot root, const QString& keyPath, const QString& valueName) override {
    const OpenKey key(root, keyPath, KEY_SET_VALUE, false);
    if (key.get() == nullptr) return !KeyExists(root, keyPath);
    const LONG status = RegDeleteValueW(key.get(), Wide(valueName).c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
};

}  // namespace

std::unique_ptr<SettingsStore> CreatePlatformSettingsStore() {
  return std::make_unique<WindowsRegistryStore>();
}

}  // namespace corvantis
