#include "common/settings_store_linux.h"

#include "common/autostart_entry.h"
#include "common/settings_hive.h"
#include "common/user_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace corvantis {
namespace {

bool IsRunKey(const QString& keyPath) {
  return SameSettingsName(NormalizeKeyPath(keyPath), NormalizeKeyPath(kRunKeyPath.toString()));
}

// An exclusive flock on a lock file beside the hive, held for the object's life.
class HiveLock {
 public:
  explicit HiveLock(const QString& lockPath) {
    fd_ = ::open(QFile::encodeName(lockPath).constData(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd_ < 0) return;
    int result;
    do {
      result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~HiveLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

enum class LoadState { Loaded, Unparsable, Unreadable };

std::pair<LoadState, SettingsHive> LoadHive(const QString& path) {
  // A hive that is no regular file (a link, a FIFO, a device) or too large is
  // not read, and so not written either.
  const UserFileRead file = ReadUserFile(path);
  if (file.state == UserFileRead::State::Missing) return {LoadState::Loaded, SettingsHive()};
  if (file.state == UserFileRead::State::Refused) return {LoadState::Unreadable, SettingsHive()};
  auto hive = SettingsHive::Parse(file.data);
  if (!hive) return {LoadState::Unparsable, SettingsHive()};
  return {LoadState::Loaded, std::move(*hive)};
}

// Read-modify-write of one hive under its lock. `change` returns whether it
// changed anything; nothing is saved when it did not.
bool ModifyHive(const QString& path, const std::function<bool(SettingsHive&)>& change) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) return false;
  HiveLock lock(path + QStringLiteral(".lock"));
  if (!lock.held()) return false;
  auto [state, hive] = LoadHive(path);
  if (state == LoadState::Unreadable) return false;
  if (!change(hive)) return true;
  if (state == LoadState::Unparsable) {
    const QString aside = path + QStringLiteral(".corrupt");
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) return false;
  }
  return WriteUserFile(path, hive.ToJson());
}

}  // namespace

XdgSettingsLocations XdgSettingsLocations::FromEnvironment() {
  // Honours $XDG_CONFIG_HOME and falls back to ~/.config.
  const QString configHome =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return XdgSettingsLocations{
      configHome + QStringLiteral("/corvantis/settings.json"),
      QStringLiteral("/etc/xdg/corvantis/settings.json"),
      configHome + QStringLiteral("/autostart"),
  };
}

LinuxSettingsStore::LinuxSettingsStore(XdgSettingsLocations locations)
    : locations_(std::move(locations)) {}

const QString& LinuxSettingsStore::HiveFile(RegistryRoot root) const {
  return root == RegistryRoot::LocalMachine ? locations_.machineHiveFile : locations_.userHiveFile;
}

QString LinuxSettingsStore::AutostartFile(const QString& valueName) const {
  return locations_.autostartFolder + u'/' + AutostartFileName(valueName);
}

std::optional<QString> LinuxSettingsStore::ReadString(RegistryRoot root, const QString& keyPath,
                                                      const QString& valueName) const {
  if (IsRunKey(keyPath)) {
    const UserFileRead entry = ReadUserFile(AutostartFile(valueName));
    if (entry.state != UserFileRead::State::Read) return std::nullopt;
    return AutostartEntryProgram(entry.data);
  }
  return LoadHive(HiveFile(root)).second.ReadString(keyPath, valueName);
}

std::optional<std::int32_t> LinuxSettingsStore::ReadInteger(RegistryRoot root,
                                                            const QString& keyPath,
                                                            const QString& valueName) const {
  // Start-up entries hold text only.
  if (IsRunKey(keyPath)) return std::nullopt;
  return LoadHive(HiveFile(root)).second.ReadInteger(keyPath, valueName);
}

bool LinuxSettingsStore::KeyExists(RegistryRoot root, const QString& keyPath) const {
  if (IsRunKey(keyPath)) return QFileInfo(locations_.autostartFolder).isDir();
  return LoadHive(HiveFile(root)).second.KeyExists(keyPath);
}

bool LinuxSettingsStore::WriteString(RegistryRoot root, const QString& keyPath,
                                     const QString& valueName, const QString& value) {
  if (IsRunKey(keyPath)) {
    const auto entry = AutostartEntryText(value);
    if (!entry || !QDir().mkpath(locations_.autostartFolder)) return false;
    return WriteUserFile(AutostartFile(valueName), *entry);
  }
  return ModifyHive(HiveFile(root), [&](SettingsHive& hive) {
    hive.WriteString(keyPath, valueName, value);
    return true;
  });
}

bool LinuxSettingsStore::WriteInteger(RegistryRoot root, const QString& keyPath,
                                      const QString& valueName, std::int32_t value) {
  if (IsRunKey(keyPath)) return false;
  return ModifyHive(HiveFile(root), [&](SettingsHive& hive) {
    hive.WriteInteger(keyPath, valueName, value);
    return true;
  });
}

bool LinuxSettingsStore::DeleteValue(RegistryRoot root, const QString& keyPath,
                                     const QString& valueName) {
  if (IsRunKey(keyPath)) {
    QFile file(AutostartFile(valueName));
    return !file.exists() || file.remove();
  }
  // Nothing to delete means nothing to lock or save: a missing key stays missing.
  if (!LoadHive(HiveFile(root)).second.KeyExists(keyPath)) return true;
  return ModifyHive(HiveFile(root),
                    [&](SettingsHive& hive) { return hive.DeleteValue(keyPath, valueName); });
}

std::unique_ptr<SettingsStore> CreatePlatformSettingsStore() {
  return std::make_unique<LinuxSettingsStore>(XdgSettingsLocations::FromEnvironment());
}

}  // namespace corvantis
