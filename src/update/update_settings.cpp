/*
 * Finds the update servers and the data folder, and checks the form of a host entry. Resolving and
 * checking are separate steps: ResolveUpdateServers returns what Pick finds without passing it to
 * UpdateServerProblem.
 */
#include "update/update_settings.h"

#include "common/registry.h"
#include "common/system_helpers.h"
#include "common/user_file.h"

#include <QDir>

namespace corvantis {
namespace {

constexpr QStringView kKeyPath = u"\\SOFTWARE\\CORVANTIS";

QString Pick(const std::optional<QString>& option, const char* variable, const SettingsStore& store,
             QStringView value, const char* fallback) {
  // The order is option, environment, settings, built-in default. An empty text counts as not
  // given at each step, so an empty variable cannot blank out a server.
  if (option && !option->isEmpty()) return *option;
  const QString fromEnvironment = qEnvironmentVariable(variable);
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  const QString fromSettings = RegReadString(store, kKeyPath.toString(), value.toString());
  if (!fromSettings.isEmpty()) return fromSettings;
  return QString::fromLatin1(fallback);
}

}  // namespace

QString UpdateServerProblem(const QString& host) {
  // Only the first colon splits: "host:80:90" leaves "80:90" as the port, which fails the
  // conversion.
  const qsizetype colon = host.indexOf(u':');
  const QString name = colon < 0 ? host : host.left(colon);
  if (name.isEmpty()) return QStringLiteral("no host name is given");
  if (name.size() > 253) return QStringLiteral("the host name is longer than 253 characters");
  for (QChar c : name) {
    // Explicit ASCII ranges, because QChar::isLetter would also accept letters such as 'ü'.
    const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                         (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
    if (!allowed) {
      return QStringLiteral("a host name holds only letters, digits, '.' and '-'");
    }
  }
  if (colon >= 0) {
    bool ok = false;
    const QString portText = host.mid(colon + 1);
    const int port = portText.toInt(&ok);
    // toInt alone would accept a sign, so "+80" is refused here. An empty port, as in "host:", has
    // already failed the conversion.
    for (QChar c : portText) ok = ok && c.isDigit();
    if (!ok || port < 1 || port > 65535) return QStringLiteral("the port is not a number from 1 to 65535");
  }
  return QString();
}

UpdateServers ResolveUpdateServers(const std::optional<QString>& primaryOption,
                                   const std::optional<QString>& mirrorOption,
                                   const SettingsStore& settings) {
  return {Pick(primaryOption, kUpdateServerVariable, settings, kUpdateServerValue,
               kDefaultUpdateServer),
          Pick(mirrorOption, kMirrorServerVariable, settings, kMirrorServerValue,
               kDefaultMirrorServer)};
}

QString UpdateDataFolder() {
  return ChooseDataFolder(GetMyDocumentsPath()).path;
}

}  // namespace corvantis
