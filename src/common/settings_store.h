#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>

namespace corvantis {

// The two hives the program uses. The numbers are the registry's own handles.
enum class RegistryRoot : std::uint32_t {
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
};

// Key of the entries that start programs at login, and the value name of ours.
inline constexpr QStringView kRunKeyPath = u"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr QStringView kRunValueName = u"CORVANTIS";

// Key paths are written from the root with backslashes ("\SOFTWARE\CORVANTIS");
// a leading backslash and doubled separators carry no meaning. Returns the path
// without them ("SOFTWARE\CORVANTIS").
QString NormalizeKeyPath(const QString& keyPath);

// True when two normalised key paths (or two value names) name the same thing:
// like the registry, names compare without regard to case.
bool SameSettingsName(const QString& a, const QString& b);

// A typed, hierarchical store of single values: each value is either text or a
// 32-bit signed integer, and the two types never mix.
// - A read never creates anything; an absent key or value, or a value of the
//   other type, reads as nullopt.
// - A write creates the key and any missing keys above it, and replaces any
//   value of that name, whatever its type.
// - Writes return false when the system refused them; the stored state is then
//   unchanged. Deleting a value that is not there succeeds; keys are never deleted.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  virtual std::optional<QString> ReadString(RegistryRoot root, const QString& keyPath,
                                            const QString& valueName) const = 0;
  virtual std::optional<std::int32_t> ReadInteger(RegistryRoot root, const QString& keyPath,
                                                  const QString& valueName) const = 0;
  virtual bool KeyExists(RegistryRoot root, const QString& keyPath) const = 0;

  virtual bool WriteString(RegistryRoot root, const QString& keyPath, const QString& valueName,
                           const QString& value) = 0;
  virtual bool WriteInteger(RegistryRoot root, const QString& keyPath, const QString& valueName,
                            std::int32_t value) = 0;
  virtual bool DeleteValue(RegistryRoot root, const QString& keyPath, const QString& valueName) = 0;
};

// The platform's store: the registry on Windows; on Linux the XDG locations of
// the user running the program. Each platform file defines it.
std::unique_ptr<SettingsStore> CreatePlatformSettingsStore();

}  // namespace corvantis
