#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvantis {

// One hive of the settings store held in memory, saved as a JSON document:
//
//   {"keys": {"SOFTWARE\\CORVANTIS": {"DownloadMode": 4, "FontName": "Arial"}}}
//
// JSON keeps text and numbers apart, so a text value "4" and the integer 4 stay
// distinct; a number that is not a whole 32-bit value is of neither type. Keys are
// normalised paths and, with value names, compare without regard to case.
class SettingsHive {
 public:
  // An empty document is an empty hive; anything else that is not a hive is nullopt.
  static std::optional<SettingsHive> Parse(const QByteArray& json);
  QByteArray ToJson() const;

  std::optional<QString> ReadString(const QString& keyPath, const QString& valueName) const;
  std::optional<std::int32_t> ReadInteger(const QString& keyPath, const QString& valueName) const;
  // A key exists when it was written to, or when a key below it exists.
  bool KeyExists(const QString& keyPath) const;

  void WriteString(const QString& keyPath, const QString& valueName, const QString& value);
  void WriteInteger(const QString& keyPath, const QString& valueName, std::int32_t value);
  // Returns whether anything was removed. The key itself stays.
  bool DeleteValue(const QString& keyPath, const QString& valueName);

 private:
  std::optional<QJsonValue> Find(const QString& keyPath, const QString& valueName) const;
  void Write(const QString& keyPath, const QString& valueName, const QJsonValue& value);

  QJsonObject keys_;
};

}  // namespace corvantis
