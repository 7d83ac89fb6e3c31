#include "common/user_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace corvantis {
UserFileRead ReadUserFile(const QString& path, std::int64_t limit) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return {};
  if (info.isSymLink() || info.isShortcut()) {
    return RefuseUserFileRead(path, QStringLiteral("it is a link; put the file itself there"));
  }
  if (!info.isFile()) return RefuseUserFileRead(path, QStringLiteral("it is not a regular file"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return RefuseUserFileRead(path, file.errorString());
  UserFileRead result;
  result.state = UserFileRead::State::Read;
  result.data = file.read(limit + 1);
  if (result.data.size() > limit) {
    return RefuseUserFileRead(path,
                              QStringLiteral("it holds more than the %1 bytes allowed").arg(limit));
  }
  return result;
}

bool OpenRegularFileForReading(const QString& path, QFile& file, QString* problem) {
  const QFileInfo info(path);
  if (!info.exists()) {
    if (problem) *problem = QStringLiteral("no such file");
    return false;
  }
  if (!info.isFile()) {
    if (problem) *problem = QStringLiteral("it is not a regular file");
    return false;
  }
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (problem) *problem = file.errorString();
    return false;
  }
  return true;
}

bool WriteUserFile(const QString& path, const QByteArray& data, QString* problem) {
  const auto fail = [&](const QString& why) { return RefuseUserFileWrite(path, why, problem); };
  const QFileInfo info(path);
  if (info.isSymLink() || info.isShortcut()) {
    // A link is replaced, never written through.
    if (!QFile::remove(path)) return fail(QStringLiteral("the link there cannot be removed"));
  } else if (info.exists() && !info.isFile()) {
    return fail(QStringLiteral("it is not a regular file"));
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  if (file.write(data) != data.size()) {
    file.cancelWriting();
    return fail(file.errorString());
  }
  if (!file.commit()) return fail(file.errorString());
  return true;
}

}  // namespace corvantis
