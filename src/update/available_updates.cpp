// The logic of the available-update dialog: its rows, its menu and its two actions.
#include "update/available_updates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace corvantis {
namespace {

QString Text(const char* text) {
  return QString::fromUtf8(text);
}

QString Flag(bool set) {
  return set ? Text(available_update_text::kYes) : QString();
}

bool IsDigest(const QString& sha256) {
  if (sha256.size() != 64) return false;
  for (QChar c : sha256) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}

}  // namespace

QStringList AvailableUpdateRow::Cells() const {
  return {type,      version,        target,        installed,  downloaded,
          lastFound, lastDownloaded, lastInstalled, releaseNote};
}

std::vector<AvailableUpdateRow> AvailableUpdateRows(const UpdateHistory& history) {
  std::vector<AvailableUpdateRow> rows;
  for (const QString& section : history.Sections()) {
    ProgramUpdateInfo info;
    history.LoadUpdateInfo(info, section);
    if (!info.bUpdateFound) continue;
    AvailableUpdateRow row;
    row.type = Text(section == kApplicationSection ? available_update_text::kApplication
                                                   : available_update_text::kFirmware);
    row.version = info.Version;
    row.target = section;
    row.installed = Flag(info.bExecuted);
    row.downloaded = Flag(info.bDownloadComplete);
    row.lastFound = info.aLastCheckTime;
    row.lastDownloaded = info.aLastDownloadTime;
    row.lastInstalled = info.aLastExecuteTime;
    row.releaseNote = info.Description;
    rows.push_back(row);
  }
  return rows;
}

AvailableUpdateMenu AvailableUpdateMenuFor(const AvailableUpdateRow* selected) {
  if (selected == nullptr) return {};
  return {true, selected->downloaded == Text(available_update_text::kYes)};
}

bool FileMatchesSha256(const QString& path, const QString& sha256) {
  if (!IsDigest(sha256)) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return false;
  return QString::fromLatin1(hash.result().toHex()) == sha256;
}

bool DownloadAgain(UpdateManager& manager, UpdateHistory& history, UpdatePrompts& prompts,
                   const QString& section) {
  ProgramUpdateInfo info;
  history.LoadUpdateInfo(info, section);
  // The file may have changed since the list was read (a check, a drive scan).
  if (!info.bUpdateFound) {
    prompts.ShowStatus(
        QStringLiteral("The update for %1 is no longer in the history; nothing was downloaded.")
            .arg(section));
    return false;
  }
  if (!manager.DownloadUpdate(info, info.Sha256, true)) return false;
  info.bDownloadComplete = true;
  if (!history.SaveUpdateInfo(info)) {
    prompts.ShowStatus(QStringLiteral("%1 was downloaded, but the update history (%2) could not "
                                      "be written.")
                           .arg(info.TargetFile, history.filePath()));
    return false;
  }
  prompts.ShowStatus(QString());
  return true;
}

bool InstallAgain(UpdateManager& manager, UpdateHistory& history, UpdatePrompts& prompts,
                  const QString& section) {
  ProgramUpdateInfo info;
  history.LoadUpdateInfo(info, section);
  if (!info.bUpdateFound || !info.bDownloadComplete) {
    prompts.ShowStatus(QStringLiteral("The update for %1 has not been downloaded; download it "
                                      "first.")
                           .arg(section));
    return false;
  }
  if (info.TargetFile.isEmpty() || !QFileInfo(info.TargetFile).isFile()) {
    prompts.ShowStatus(QStringLiteral("The installer of %1 is no longer at \"%2\"; download it "
                                      "again.")
                           .arg(section, info.TargetFile));
    return false;
  }
  const bool verified = FileMatchesSha256(info.TargetFile, info.Sha256);
  if (!manager.RunInstaller(info.TargetFile, false, !verified, verified)) return false;
  info.bExecuted = true;
  if (!history.SaveUpdateInfo(info)) {
    prompts.ShowStatus(QStringLiteral("%1 was started, but the update history (%2) could not be "
                                      "written.")
                           .arg(info.TargetFile, history.filePath()));
    return false;
  }
  prompts.ShowStatus(QString());
  return true;
}

}  // namespace corvantis
