/*
 * Does the user-file work on Windows with Qt's file classes in place of descriptors. Paths are
 * examined by name with QFileInfo before they are opened, and shortcut files count as links where
 * links are refused or replaced. Writes go through QSaveFile, which collects the data in a
 * temporary file and replaces the target at commit. NewUserFile holds such a QSaveFile between
 * Open and Commit, and Cancel or the destructor discards it.
 */
#include "common/user_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace corvantis {
UserFileRead ReadUserFile(const QString& path, std::int64_t limit, bool /*onlyOwn*/) {
  const QFileInfo info(path);
  // exists() follows links and is false for a dangling one, so isSymLink() is asked as well; a
  // dangling link is then refused instead of passing as missing.
  if (!info.exists() && !info.isSymLink()) return {};
  if (info.isSymLink() || info.isShortcut()) {
    return RefuseUserFileRead(path, QStringLiteral("it is a link; put the file itself there"));
  }
  if (!info.isFile()) return RefuseUserFileRead(path, QStringLiteral("it is not a regular file"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return RefuseUserFileRead(path, file.errorString());
  UserFileRead result;
  result.state = UserFileRead::State::Read;
  // One byte more than allowed is asked for: with a limit of 10, a file of 12 bytes yields 11 and
  // is refused, while one of exactly 10 is accepted.
  result.data = file.read(limit + 1);
  if (result.data.size() > limit) {
    return RefuseUserFileRead(path,
                              QStringLiteral("it holds more than the %1 bytes allowed").arg(limit));
  }
  return result;
}

// QFileInfo looks through symbolic links, so a link to a regular file is accepted. Failures reach
// only the caller and are not noted.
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
  // Leaving without a successful commit() discards the temporary file and keeps a regular file
  // that was there.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  if (file.write(data) != data.size()) {
    file.cancelWriting();
    return fail(file.errorString());
  }
  if (!file.commit()) return fail(file.errorString());
  return true;
}

// The user's folders on Windows (documents, local application data) are
// private to the account by their access lists; a link is still refused.
QString UntrustedFileProblem(const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink() || info.isShortcut()) return QStringLiteral("it is a link");
  if (!info.exists()) return QStringLiteral("it does not exist");
  if (!info.isFile()) return QStringLiteral("it is not a regular file");
  return QString();
}

// file is null whenever nothing is open; the methods use that as their test.
struct NewUserFile::State {
  std::unique_ptr<QSaveFile> file;
};

NewUserFile::NewUserFile(QString path)
    : path_(std::move(path)), state_(std::make_unique<State>()) {}

NewUserFile::~NewUserFile() {
  Cancel();
}

bool NewUserFile::Open(QString* problem) {
  Cancel();
  const QFileInfo info(path_);
  if (info.isSymLink() || info.isShortcut()) {
    // The link goes at this point, before any data is written, so a later Cancel does not bring it
    // back.
    if (!QFile::remove(path_)) {
      if (problem)
        *problem =
            QStringLiteral("%1 cannot be written: the link there cannot be removed").arg(path_);
      return false;
    }
  }
  state_->file = std::make_unique<QSaveFile>(path_);
  if (!state_->file->open(QIODevice::WriteOnly)) {
    if (problem)
      *problem = QStringLiteral("%1 cannot be written: %2").arg(path_, state_->file->errorString());
    state_->file.reset();
    return false;
  }
  return true;
}

bool NewUserFile::Write(const QByteArray& data) {
  return state_->file && state_->file->write(data) == data.size();
}

bool NewUserFile::Commit(QString* problem) {
  // commit() also fails when an earlier write did. Both outcomes drop the object, after its error
  // text was read, so another Commit without a new Open reports "it was not opened".
  if (!state_->file || !state_->file->commit()) {
    if (problem) {
      *problem = QStringLiteral("%1 cannot be written: %2")
                     .arg(path_, state_->file ? state_->file->errorString()
                                              : QStringLiteral("it was not opened"));
    }
    state_->file.reset();
    return false;
  }
  state_->file.reset();
  return true;
}

void NewUserFile::Cancel() {
  if (state_->file) state_->file->cancelWriting();
  state_->file.reset();
}

DataFolderChoice ChooseDataFolder(const QString& documentsPath) {
  DataFolderChoice choice;
  const auto tryFolder = [&](const QString& folder) {
    const QFileInfo info(folder);
    QString why;
    // mkpath() also succeeds for a folder that exists, so the link test has to come first to
    // reject a link to one.
    if (info.isSymLink() || info.isShortcut()) {
      why = QStringLiteral("it is a link");
    } else if (!QDir().mkpath(folder)) {
      why = QStringLiteral("it cannot be made");
    }
    if (why.isEmpty()) {
      choice.path = QDir::toNativeSeparators(folder);
      return true;
    }
    const QString text = folder + QStringLiteral(" is not used for updates: ") + why;
    choice.problems.append(text);
    NoteUserFileProblem(text);
    return false;
  };
  if (!documentsPath.isEmpty() &&
      tryFolder(
          QDir(QDir::fromNativeSeparators(documentsPath)).filePath(QStringLiteral("Corvantis")))) {
    return choice;
  }
  const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // The return value is not needed: tryFolder has already put the folder or the problem into
  // choice.
  if (!local.isEmpty()) tryFolder(QDir(local).filePath(QStringLiteral("Corvantis")));
  return choice;
}

}  // namespace corvantis
