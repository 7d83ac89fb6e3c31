#include "common/system_helpers.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace corvantis {

bool RunProgram(const QString& program, const QStringList& arguments, bool wait) {
  if (program.isEmpty()) return false;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  if (!wait) return process.startDetached();
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(-1)) return false;
  process.waitForFinished(-1);
  return true;
}

QString GetMyDocumentsPath() {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (path.isEmpty()) return QString();
  QString clean = QDir::cleanPath(path);
  if (clean.size() > 1 && clean.endsWith(u'/')) clean.chop(1);
  return QDir::toNativeSeparators(clean);
}

}  // namespace corvantis
