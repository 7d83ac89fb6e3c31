// Downloads of update files and the start of installers.
#include "update/update_manager.h"

#include "common/system_helpers.h"
#include "common/user_file.h"
#include "update/shown_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

namespace corvantis {
namespace {

QString Text(const char* text) {
  return QString::fromUtf8(text);
}

bool IsControl(QChar c) {
  const char16_t u = c.unicode();
  return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// `text` with its control characters shown as '?', for a status line.
QString Printable(const QString& text) {
  return ShownText(text);
}

// Why the system will not start `path` as a program, as far as we can tell.
QString WhyNotStarted(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly) && file.read(2) == "MZ" &&
      QSysInfo::kernelType() != u"winnt") {
    return QStringLiteral("it is a Windows program, which this system cannot run");
  }
  return QStringLiteral("the system refused to run it");
}

}  // namespace

QString UpdateFileName(const QString& name, const QString& version) {
  if (name.contains(u".EXE")) return name;
  return name + version + QStringLiteral(".exe");
}

QString FileNameProblem(const QString& fileName) {
  if (fileName.isEmpty()) return QStringLiteral("it is empty");
  for (QChar c : fileName) {
    if (IsControl(c)) return QStringLiteral("it holds a control character");
    if (IsBidiControl(c))
      return QStringLiteral("it holds a bidirectional control, which shows its end reversed");
  }
  if (fileName.contains(u'/') || fileName.contains(u'\\'))
    return QStringLiteral("it holds a path separator");
  if (fileName.contains(u"..")) return QStringLiteral("it holds \"..\"");
  if (fileName.size() >= 2 && fileName[1] == u':' && fileName[0].isLetter())
    return QStringLiteral("it begins with a drive letter");
  if (fileName.contains(u':')) return QStringLiteral("it holds ':'");
  if (fileName.startsWith(u'.')) return QStringLiteral("it begins with a dot");
  return QString();
}

bool UpdateManager::DownloadToFile(const QString& url, const QString& path, const QString& sha256,
                                   QString& problem) {
  lastVerified_ = false;
  const QUrl parsed(url, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  bool hasControl = false;
  for (QChar c : url) hasControl = hasControl || IsControl(c);
  if (hasControl || !parsed.isValid() || parsed.host().isEmpty() ||
      (scheme != u"http" && scheme != u"https")) {
    problem = QStringLiteral("the download link \"%1\" is no http address").arg(Printable(url));
    return false;
  }
  if (sha256 == u"invalid") {
    problem = QStringLiteral("the server's SHA-256 digest is not 64 hex digits");
    return false;
  }
  // A temporary file made new in the same folder (never through a link, never
  // onto a file that is there), renamed over `path` when complete; a file that
  // is not committed is removed.
  NewUserFile file(path);
  if (!file.Open(&problem)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const HttpSink sink = [&](const QByteArray& chunk) {
    hash.addData(chunk);
    return file.Write(chunk);
  };
  bool begun = false;
  const HttpProgress progress = [&](qint64 received, qint64 expected) {
    const QString line = QStringLiteral("Downloading %1/%2 bytes")
                             .arg(received)
                             .arg(expected < 0 ? QStringLiteral("?") : QString::number(expected));
    if (begun) {
      prompts_.ReplaceLastLine(line);
    } else {
      prompts_.AddLine(line);
      begun = true;
    }
  };
  std::unique_ptr<HttpClient> ownClient;
  const HttpResult result = Client(ownClient)->Download(parsed, sink, progress);
  if (!result.ok()) {
    file.Cancel();
    problem = result.reason;
    return false;
  }
  if (!sha256.isEmpty()) {
    const QString actual = QString::fromLatin1(hash.result().toHex());
    if (actual != sha256) {
      file.Cancel();
      problem = QStringLiteral("the file does not match its SHA-256 digest (expected %1, got %2)")
                    .arg(sha256, actual);
      return false;
    }
    lastVerified_ = true;
  }
  if (!file.Commit(&problem)) return false;
  prompts_.AddLine(Text(update_text::kDownloadComplete));
  return true;
}

bool UpdateManager::DownloadUpdate(ProgramUpdateInfo& info, const QString& sha256,
                                   bool keepEarlierFile) {
  lastProblem_.clear();
  lastVerified_ = false;
  const QString fileName = UpdateFileName(info.Name, info.Version);
  QString why = FileNameProblem(fileName);
  const QString target = QDir(dataFolder_).filePath(fileName);
  if (why.isEmpty() && !InDataFolder(target)) {
    why = QStringLiteral("it would lie outside the data folder");
  }
  QString problem;
  if (dataFolder_.isEmpty()) {
    problem = QStringLiteral("there is no private folder for downloads (see the notes before)");
  } else if (!why.isEmpty()) {
    problem = QStringLiteral("the file name \"%1\" is refused: %2").arg(Printable(fileName), why);
  } else {
    if (!keepEarlierFile) QFile::remove(target);
    if (DownloadToFile(info.Link, target, sha256, problem) && QFileInfo::exists(target)) {
      info.TargetFile = target;
      return true;
    }
  }
  lastProblem_ = problem;
  // In the log under the download's own lines, which otherwise end like a
  // success ("Downloading 73/73 bytes"), and in the status line.
  const QString failure =
      QStringLiteral("Unable to download %1: %2").arg(Printable(info.Name), problem);
  prompts_.AddLine(failure);
  prompts_.ShowStatus(failure);
  return false;
}

void UpdateManager::Record(const ProgramUpdateInfo& info) {
  if (history_.SaveUpdateInfo(info)) return;
  const QString why = history_.filePath().isEmpty()
                          ? QStringLiteral("there is no private data folder")
                          : QStringLiteral("%1 could not be written").arg(history_.filePath());
  const QString text =
      QStringLiteral("The update for %1 was not recorded: %2.").arg(Printable(info.section), why);
  // An item is saved more than once in a check: the same failure is said once.
  if (text == lastRecordProblem_) return;
  lastRecordProblem_ = text;
  prompts_.ShowStatus(text);
}

bool UpdateManager::InDataFolder(const QString& path) const {
  // Links resolved on both sides: the file's folder must be the data folder itself.
  const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
  return !dataFolder_.isEmpty() && !folder.isEmpty() &&
         folder == QFileInfo(dataFolder_).canonicalFilePath();
}

bool UpdateManager::RunInstaller(const QString& path, bool wait, bool ask, bool verified) {
  if (!QFileInfo::exists(path)) return false;
  // Only a file of the user's own, in the data folder, that no one else could
  // have put there or changed.
  QString untrusted = UntrustedFileProblem(path);
  if (untrusted.isEmpty() && !InDataFolder(path)) {
    untrusted = QStringLiteral("it is not in the data folder %1").arg(dataFolder_);
  }
  if (!untrusted.isEmpty()) {
    lastProblem_ = untrusted;
    prompts_.ShowStatus(QStringLiteral("%1 was not started: %2.").arg(Printable(path), untrusted));
    return false;
  }
  if (!ask && !verified) {
    prompts_.ShowStatus(QStringLiteral("%1 was not started: its digest could not be verified. "
                                       "Start it from Install Updates, which asks first.")
                            .arg(path));
    return false;
  }
  if (ask && !prompts_.AskQuestion(Text(update_text::kUpgradeNow))) return false;
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (!RunProgram(path, {}, wait)) {
    prompts_.ShowStatus(QStringLiteral("%1 could not be started: %2. The file is kept there.")
                            .arg(path, WhyNotStarted(path)));
    return false;
  }
  rescanBeforeCheck_ = true;
  return true;
}

bool UpdateManager::DownloadPending() {
  lastRecordProblem_.clear();
  prompts_.SetCheckControlsEnabled(false);
  SetEntries(false, entries_.installEnabled);
  cancelRequested_ = false;
  client_ = MakeClient();
  bool allOk = true;
  bool anyDownloaded = false;
  for (const QString& section : history_.Sections()) {
    ProgramUpdateInfo info;
    history_.LoadUpdateInfo(info, section);
    if (!info.bUpdateFound || info.bDownloadComplete) continue;
    prompts_.ShowStatus(QStringLiteral("Downloading ") + Printable(info.Name));
    if (DownloadUpdate(info, info.Sha256)) {
      info.bDownloadComplete = true;
      info.aLastDownloadTime = history_.NowText();
      Record(info);
      anyDownloaded = true;
      prompts_.ShowStatus(QString());
    } else {
      allOk = false;
      prompts_.ShowStatus(QStringLiteral("Unable to download ") + Printable(info.Name));
    }
  }
  client_.reset();
  SetEntries(!allOk, entries_.installEnabled || anyDownloaded);
  prompts_.SetCheckControlsEnabled(true);
  entries_ = history_.RefreshUpdateMenu();
  prompts_.SetUpdateEntries(entries_);
  return allOk;
}

bool UpdateManager::InstallPending() {
  lastRecordProblem_.clear();
  SetEntries(entries_.downloadEnabled, false);
  bool allOk = true;
  for (const QString& section : history_.Sections()) {
    ProgramUpdateInfo info;
    history_.LoadUpdateInfo(info, section);
    if (!info.bDownloadComplete || info.bExecuted) continue;
    if (RunInstaller(info.TargetFile, false, true, false)) {
      info.bExecuted = true;
      info.aLastExecuteTime = history_.NowText();
      Record(info);
    } else {
      allOk = false;
    }
  }
  entries_ = history_.RefreshUpdateMenu();
  prompts_.SetUpdateEntries(entries_);
  return allOk;
}

}  // namespace corvantis
