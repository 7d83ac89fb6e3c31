#include "common/settings_hive.h"

#include "common/settings_store.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace corvantis {
namespace {

constexpr QLatin1StringView kKeysField("keys");

// The spelling under which `name` is stored in `object`, or nullopt.
std::optional<QString> StoredName(const QJsonObject& object, const QString& name) {
  if (object.contains(name)) return name;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (SameSettingsName(it.key(), name)) return it.key();
  }
  return std::nullopt;
}

}  // namespace

std::optional<SettingsHive> SettingsHive::Parse(const QByteArray& json) {
  SettingsHive hive;
  if (json.trimmed().isEmpty()) return hive;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonValue keys = document.object().value(kKeysField);
  if (keys.isUndefined()) return hive;
  if (!keys.isObject()) return std::nullopt;
  // Anything that is not a key holding values is dropped.
  const QJsonObject keyObject = keys.toObject();
  for (auto it = keyObject.begin(); it != keyObject.end(); ++it) {
    if (it.value().isObject()) hive.keys_.insert(NormalizeKeyPath(it.key()), it.value());
  }
  return hive;
}

QByteArray SettingsHive::ToJson() const {
  QJsonObject root;
  root.insert(kKeysField, keys_);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<QJsonValue> SettingsHive::Find(const QString& keyPath,
                                             const QString& valueName) const {
  const auto key = StoredName(keys_, NormalizeKeyPath(keyPath));
  if (!key) return std::nullopt;
  const QJsonObject values = keys_.value(*key).toObject();
  const auto name = StoredName(values, valueName);
  if (!name) return std::nullopt;
  return values.value(*name);
}

std::optional<QString> SettingsHive::ReadString(const QString& keyPath,
                                                const QString& valueName) const {
  const auto value = Find(keyPath, valueName);
  if (!value || !value->isString()) return std::nullopt;
  return value->toString();
}

std::optional<std::int32_t> SettingsHive::ReadInteger(const QString& keyPath,
                                                      const QString& valueName) const {
  const auto value = Find(keyPath, valueName);
  if (!value || !value->isDouble()) return std::nullopt;
  const double number = value->toDouble();
  if (std::trunc(number) != number || number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(number);
}

bool SettingsHive::KeyExists(const QString& keyPath) const {
  const QString key = NormalizeKeyPath(keyPath);
  if (key.isEmpty()) return true;
  const QString prefix = key + u'\\';
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (SameSettingsName(it.key(), key) || it.key().startsWith(prefix, Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

void SettingsHive::Write(const QString& keyPath, const QString& valueName,
                         const QJsonValue& value) {
  const QString normalized = NormalizeKeyPath(keyPath);
  const QString key = StoredName(keys_, normalized).value_or(normalized);
  QJsonObject values = keys_.value(key).toObject();
  values.insert(StoredName(values, valueName).value_or(valueName), value);
  keys_.insert(key, values);
}

void SettingsHive::WriteString(const QString& keyPath, const QString& valueName,
                               const QString& value) {
  Write(keyPath, valueName, QJsonValue(value));
}

void SettingsHive::WriteInteger(const QString& keyPath, const QString& valueName,
                                std::int32_t value) {
  Write(keyPath, valueName, QJsonValue(static_cast<qint64>(value)));
}

bool SettingsHive::DeleteValue(const QString& keyPath, const QString& valueName) {
  const auto key = StoredName(keys_, NormalizeKeyPath(keyPath));
  if (!key) return false;
  QJsonObject values = keys_.value(*key).toObject();
  const auto name = StoredName(values, valueName);
  if (!name) return false;
  values.remove(*name);
  keys_.insert(*key, values);
  return true;
}

}  // namespace corvantis
