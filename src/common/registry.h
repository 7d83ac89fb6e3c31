#pragma once

#include "common/settings_store.h"

#include <QString>

#include <cstdint>

namespace corvantis {

// Single-value settings access for the whole program. None of these reports a
// failure: a missing key or value, a value of the other type or a refused write
// ends in the default result or in a write that is silently lost.
//
// The forms that take a SettingsStore are for code that receives its store from
// outside (and for tests); the short forms use the platform's store of the user
// running the program.

// General forms with an explicit root.
QString RegReadString(const SettingsStore& store, RegistryRoot root, const QString& keyPath,
                      const QString& valueName);
std::int32_t RegReadInteger(const SettingsStore& store, RegistryRoot root, const QString& keyPath,
                            const QString& valueName, std::int32_t defaultValue);
void RegWriteString(SettingsStore& store, RegistryRoot root, const QString& keyPath,
                    const QString& valueName, const QString& value);
void RegWriteInteger(SettingsStore& store, RegistryRoot root, const QString& keyPath,
                     const QString& valueName, std::int32_t value);

// Fixed-root forms: the current user's hive, except where "Machine" says otherwise.
QString RegReadString(const SettingsStore& store, const QString& keyPath, const QString& valueName);
void RegWriteString(SettingsStore& store, const QString& keyPath, const QString& valueName,
                    const QString& value);
void RegWriteMachineString(SettingsStore& store, const QString& keyPath, const QString& valueName,
                           const QString& value);
std::int32_t RegReadInteger(const SettingsStore& store, const QString& keyPath,
                            const QString& valueName, std::int32_t defaultValue);
void RegWriteInteger(SettingsStore& store, const QString& keyPath, const QString& valueName,
                     std::int32_t value);
void RegDeleteMachineValue(SettingsStore& store, const QString& keyPath, const QString& valueName);

// The same on the platform's store, created on first use.
SettingsStore& DefaultSettingsStore();
QString RegReadString(const QString& keyPath, const QString& valueName);
void RegWriteString(const QString& keyPath, const QString& valueName, const QString& value);
void RegWriteMachineString(const QString& keyPath, const QString& valueName, const QString& value);
std::int32_t RegReadInteger(const QString& keyPath, const QString& valueName,
                            std::int32_t defaultValue);
void RegWriteInteger(const QString& keyPath, const QString& valueName, std::int32_t value);
void RegDeleteMachineValue(const QString& keyPath, const QString& valueName);

}  // namespace corvantis
