#pragma once

#include "common/settings_store.h"

#include <QString>

namespace corvantis {

// Where the Linux store keeps its files.
struct XdgSettingsLocations {
  QString userHiveFile;     // the current user's values
  QString machineHiveFile;  // machine-wide values; ordinary users cannot write there
  QString autostartFolder;  // login autostart entries (the start-up key)

  // $XDG_CONFIG_HOME/corvantis/settings.json, /etc/xdg/corvantis/settings.json and
  // $XDG_CONFIG_HOME/autostart, with $XDG_CONFIG_HOME defaulting to ~/.config.
  static XdgSettingsLocations FromEnvironment();
};

// The settings store on Linux. Each hive is one JSON file (see SettingsHive).
// - A save writes a temporary file, flushes it to disk and renames it over the
//   old one, so a crash leaves either the old or the new file, never a torn one.
// - Every read-modify-write holds an exclusive lock on "<hive>.lock" (flock), so
//   two processes writing at once lose neither write; the kernel drops the lock
//   of a process that dies.
// - Values under the start-up key (kRunKeyPath), in either hive, are login
//   autostart entries: writing one creates "<name>.desktop" in the autostart
//   folder, deleting it removes the file.
// - A hive file that cannot be parsed reads as empty; the next write moves it to
//   "<hive>.corrupt" before saving, so nothing is silently overwritten.
class LinuxSettingsStore final : public SettingsStore {
 public:
  explicit LinuxSettingsStore(XdgSettingsLocations locations);

  std::optional<QString> ReadString(RegistryRoot root, const QString& keyPath,
                                    const QString& valueName) const override;
  std::optional<std::int32_t> ReadInteger(RegistryRoot root, const QString& keyPath,
                                          const QString& valueName) const override;
  bool KeyExists(RegistryRoot root, const QString& keyPath) const override;

  bool WriteString(RegistryRoot root, const QString& keyPath, const QString& valueName,
                   const QString& value) override;
  bool WriteInteger(RegistryRoot root, const QString& keyPath, const QString& valueName,
                    std::int32_t value) override;
  bool DeleteValue(RegistryRoot root, const QString& keyPath, const QString& valueName) override;

  const XdgSettingsLocations& locations() const { return locations_; }

 private:
  const QString& HiveFile(RegistryRoot root) const;
  QString AutostartFile(const QString& valueName) const;

  XdgSettingsLocations locations_;
};

}  // namespace corvantis
