#include "common/registry.h"

namespace corvantis {

QString RegReadString(const SettingsStore& store, RegistryRoot root, const QString& keyPath,
                      const QString& valueName) {
  return store.ReadString(root, keyPath, valueName).value_or(QString());
}

std::int32_t RegReadInteger(const SettingsStore& store, RegistryRoot root, const QString& keyPath,
                            const QString& valueName, std::int32_t defaultValue) {
  return store.ReadInteger(root, keyPath, valueName).value_or(defaultValue);
}

void RegWriteString(SettingsStore& store, RegistryRoot root, const QString& keyPath,
                    const QString& valueName, const QString& value) {
  (void)store.WriteString(root, keyPath, valueName, value);
}

void RegWriteInteger(SettingsStore& store, RegistryRoot root, const QString& keyPath,
                     const QString& valueName, std::int32_t value) {
  (void)store.WriteInteger(root, keyPath, valueName, value);
}

QString RegReadString(const SettingsStore& store, const QString& keyPath,
                      const QString& valueName) {
  return RegReadString(store, RegistryRoot::CurrentUser, keyPath, valueName);
}

void RegWriteString(SettingsStore& store, const QString& keyPath, const QString& valueName,
                    const QString& value) {
  RegWriteString(store, RegistryRoot::CurrentUser, keyPath, valueName, value);
}

void RegWriteMachineString(SettingsStore& store, const QString& keyPath, const QString& valueName,
                           const QString& value) {
  RegWriteString(store, RegistryRoot::LocalMachine, keyPath, valueName, value);
}

std::int32_t RegReadInteger(const SettingsStore& store, const QString& keyPath,
                            const QString& valueName, std::int32_t defaultValue) {
  return RegReadInteger(store, RegistryRoot::CurrentUser, keyPath, valueName, defaultValue);
}

void RegWriteInteger(SettingsStore& store, const QString& keyPath, const QString& valueName,
                     std::int32_t value) {
  RegWriteInteger(store, RegistryRoot::CurrentUser, keyPath, valueName, value);
}

void RegDeleteMachineValue(SettingsStore& store, const QString& keyPath, const QString& valueName) {
  (void)store.DeleteValue(RegistryRoot::LocalMachine, keyPath, valueName);
}

SettingsStore& DefaultSettingsStore() {
  static const std::unique_ptr<SettingsStore> store = CreatePlatformSettingsStore();
  return *store;
}

QString RegReadString(const QString& keyPath, const QString& valueName) {
  return RegReadString(DefaultSettingsStore(), keyPath, valueName);
}

void RegWriteString(const QString& keyPath, const QString& valueName, const QString& value) {
  RegWriteString(DefaultSettingsStore(), keyPath, valueName, value);
}

void RegWriteMachineString(const QString& keyPath, const QString& valueName, const QString& value) {
  RegWriteMachineString(DefaultSettingsStore(), keyPath, valueName, value);
}

std::int32_t RegReadInteger(const QString& keyPath, const QString& valueName,
                            std::int32_t defaultValue) {
  return RegReadInteger(DefaultSettingsStore(), keyPath, valueName, defaultValue);
}

void RegWriteInteger(const QString& keyPath, const QString& valueName, std::int32_t value) {
  RegWriteInteger(DefaultSettingsStore(), keyPath, valueName, value);
}

void RegDeleteMachineValue(const QString& keyPath, const QString& valueName) {
  RegDeleteMachineValue(DefaultSettingsStore(), keyPath, valueName);
}

}  // namespace corvantis
