// The update check: requests, answers and the check of all items.
#include "update/update_manager.h"

#include "update/firmware_section.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace corvantis {
namespace {

bool IsControl(QChar c) {
  return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// The most release-note parts one answer may give.
constexpr int kMaxDescriptionParts = 100;

QString Text(const char* text) {
  return QString::fromUtf8(text);
}

}  // namespace

QString ExtractBetween(const QString& text, const QString& start, const QString& end) {
  const qsizetype s = text.indexOf(start);  // 0-based; -1 when absent
  if (s < 0) {
    const qsizetype e = text.indexOf(end);
    return e < 0 ? QString() : text.left(e);
  }
  const qsizetype valueStart = s + start.size();
  const qsizetype e = text.indexOf(end, s + 1);
  if (e < 0) return text.mid(valueStart);
  if (e <= valueStart) return QString();
  return text.mid(valueStart, e - valueStart);
}

QString EscapeQueryValue(const QString& text) {
  static const std::pair<QChar, const char*> kTable[] = {
      {u' ', "%20"}, {u'^', "%5E"}, {u'`', "%60"}, {u'{', "%7B"},  {u'}', "%7D"},
      {u'|', "%7C"}, {u']', "%5D"}, {u'[', "%5B"}, {u'"', "%22"},  {u'<', "%3C"},
      {u'>', "%3E"}, {u'\\', "%5C"}, {u'&', "%26"}, {u'#', "%23"}, {u'+', "%2B"},
      {u'%', "%25"},
  };
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    bool replaced = false;
    for (const auto& [from, to] : kTable) {
      if (c == from) {
        out += QLatin1String(to);
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    if (IsControl(c)) {
      out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// The numbers of a dotted version ("1.20.6", "1.05"): digits in fields separated
// by single dots, no blanks inside; empty when `text` is not such a version.
QStringList VersionFields(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  const QStringList fields = trimmed.split(u'.');
  for (const QString& field : fields) {
    if (field.isEmpty()) return {};
    for (QChar c : field) {
      if (c.unicode() < u'0' || c.unicode() > u'9') return {};
    }
  }
  return fields;
}

// -1, 0 or 1 as the number `a` is below, equal to or above `b` (both digits
// only, any length).
int CompareNumbers(QString a, QString b) {
  while (a.size() > 1 && a.front() == u'0') a.remove(0, 1);
  while (b.size() > 1 && b.front() == u'0') b.remove(0, 1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = QString::compare(a, b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

bool IsNewerVersion(const QString& offered, const QString& current) {
  const QStringList offeredFields = VersionFields(offered);
  const QStringList currentFields = VersionFields(current);
  if (offeredFields.isEmpty() || currentFields.isEmpty()) return !offered.contains(current);
  const qsizetype count = std::max(offeredFields.size(), currentFields.size());
  for (qsizetype i = 0; i < count; ++i) {
    const int order = CompareNumbers(offeredFields.value(i, QStringLiteral("0")),
                                     currentFields.value(i, QStringLiteral("0")));
    if (order != 0) return order > 0;
  }
  return false;
}

QString TrimBlanksAndControls(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  const auto strip = [](QChar c) { return c == u' ' || IsControl(c); };
  while (first < last && strip(text[first])) ++first;
  while (last > first && strip(text[last - 1])) --last;
  return text.mid(first, last - first);
}

QString ApplicationRequest(const QString& versionText) {
  return QStringLiteral("/FwUpdateManager/AppDownload.aspx?program=CorvantisSetup&version=") +
         versionText;
}

QString FirmwareRequest(const DriveSlot& slot) {
  const auto value = [](const std::string& raw) {
    return EscapeQueryValue(TrimBlanksAndControls(QString::fromLatin1(raw.data(), qsizetype(raw.size()))));
  };
  const std::string ext = slot.ExtensionId.substr(0, slot.ExtensionId.find('\0'));
  return QStringLiteral("/FwUpdateManager/FlashDownload.aspx?fw=") + value(slot.Revision) +
         QStringLiteral("&vid=") + value(slot.Vendor) + QStringLiteral("&pid=") +
         value(slot.Product) + QStringLiteral("&ext=") + value(ext);
}

std::unique_ptr<HttpClient> UpdateManager::MakeClient() {
  std::unique_ptr<HttpClient> client = clients_();
  client->SetCancelCheck([this] { return cancelRequested_; });
  return client;
}

HttpClient* UpdateManager::Client(std::unique_ptr<HttpClient>& own) {
  if (client_) return client_.get();
  own = MakeClient();
  return own.get();
}

UpdateManager::UpdateManager(HttpClientFactory clients, UpdatePrompts& prompts,
                             UpdateHistory& history, QString dataFolder, QString versionText,
                             UpdateServers servers)
    : clients_(std::move(clients)),
      prompts_(prompts),
      history_(history),
      dataFolder_(std::move(dataFolder)),
      versionText_(std::move(versionText)),
      servers_(std::move(servers)),
      entries_(history.RefreshUpdateMenu()) {}

bool UpdateManager::FetchAnswer(const QString& pathAndQuery, ProgramUpdateInfo& info) {
  lastAnswer_.clear();
  lastAnswered_ = false;
  std::unique_ptr<HttpClient> ownClient;
  HttpClient* client = Client(ownClient);
  const QString hosts[] = {servers_.primary, servers_.mirror};
  for (int k = 0; k < 2; ++k) {
    if (Cancelled()) return false;
    prompts_.AddLine(Text(k == 0 ? update_text::kConnecting : update_text::kConnectingMirror));
    const QUrl url(QStringLiteral("http://") + hosts[k] + pathAndQuery, QUrl::TolerantMode);
    HttpResult result = client->Get(url);
    if (!result.ok() || result.body.isEmpty()) {
      if (Cancelled()) return false;
      result = client->PostEmptyForm(url);
      if (!result.ok() && result.failure != HttpFailure::Cancelled) {
        prompts_.ShowAlert(Text(update_text::kCannotConnect));
      }
    }
    if (Cancelled()) return false;
    if (result.ok() && !result.body.isEmpty()) {
      const QString answer = QString::fromUtf8(result.body);
      prompts_.AddLine(Text(update_text::kConnected));
      const QString end = Text(update_marker::kEnd);
      info.Link = ExtractBetween(answer, Text(update_marker::kLink), end);
      info.Name = ExtractBetween(answer, Text(update_marker::kName), end);
      info.Version = ExtractBetween(answer, Text(update_marker::kVersion), end);
      info.Description.clear();
      if (answer.contains(u"web.config") && answer.contains(u"customErrors")) {
        prompts_.AddLine(Text(update_text::kServerError));
        continue;
      }
      lastAnswer_ = answer;
      lastAnswered_ = true;
      return true;
    }
  }
  prompts_.AddLine(Text(update_text::kUnableToConnect));
  return false;
}

bool UpdateManager::Decide(ProgramUpdateInfo& info, const QString& current) {
  const bool newer =
      !info.Link.isEmpty() && info.Link != u"NULL" && IsNewerVersion(info.Version, current);
  if (!newer) {
    prompts_.AddLine(Text(update_text::kNoNewer));
    return false;
  }
  const QString end = Text(update_marker::kEnd);
  for (int n = 1; n <= kMaxDescriptionParts; ++n) {
    const QString marker = Text(update_marker::kDescription) + QString::number(n) + u'=';
    if (!lastAnswer_.contains(marker)) break;
    const QString part = ExtractBetween(lastAnswer_, marker, end).trimmed();
    if (part.isEmpty() || part == u"NULL") break;
    info.Description += part;
  }
  return true;
}

bool UpdateManager::CheckApplicationUpdate(ProgramUpdateInfo& info) {
  prompts_.AddLine(Text(update_text::kCheckingApplication));
  if (!FetchAnswer(ApplicationRequest(versionText_), info)) return false;
  return Decide(info, versionText_);
}

bool UpdateManager::CheckFirmwareUpdate(ProgramUpdateInfo& info, const DriveSlot& drive) {
  const QString request = FirmwareRequest(drive);
  const QString product = TrimBlanksAndControls(
      QString::fromLatin1(drive.Product.data(), qsizetype(drive.Product.size())));
  prompts_.AddLine(Text(update_text::kCheckingFirmwarePrefix) + product + QStringLiteral(" ..."));
  if (!FetchAnswer(request, info)) return false;
  return Decide(info, TrimBlanksAndControls(QString::fromLatin1(
                          drive.Revision.data(), qsizetype(drive.Revision.size()))));
}

QString UpdateManager::AnswerDigest() const {
  const QString marker = Text(update_marker::kSha256);
  if (!lastAnswer_.contains(marker)) return QString();
  const QString digest =
      ExtractBetween(lastAnswer_, marker, Text(update_marker::kEnd)).trimmed().toLower();
  if (digest.size() != 64) return QStringLiteral("invalid");
  for (QChar c : digest) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return QStringLiteral("invalid");
  }
  return digest;
}

void UpdateManager::SetEntries(bool download, bool install) {
  entries_.downloadEnabled = download;
  entries_.installEnabled = install;
  prompts_.SetUpdateEntries(entries_);
}

void UpdateManager::ReportItem(UpdateItemReport& item, const ProgramUpdateInfo& info) const {
  item.section = info.section;
  item.link = info.Link;
  item.name = info.Name;
  item.version = info.Version;
  item.description = info.Description;
}

UpdateCheckReport UpdateManager::CheckForUpdates(CheckMode mode) {
  const bool interactive = mode == CheckMode::Interactive;
  UpdateCheckReport report;
  if (rescanBeforeCheck_) {
    rescanBeforeCheck_ = false;
    prompts_.ShowStatus(Text(update_text::kRescanning));
    prompts_.RescanDrives();
    prompts_.ShowStatus(QString());
  }
  cancelRequested_ = false;
  lastRecordProblem_.clear();
  if (interactive) prompts_.BeginInteractiveCheck();
  ResetUpdateInfo(appUpdate_, kApplicationSection.toString());
  prompts_.StopCountdown();
  prompts_.SetCheckControlsEnabled(false);
  downloadOk_ = false;
  bool appFound = false;
  bool fwFound = false;
  bool anyFound = false;
  client_ = MakeClient();

  const auto markFound = [&](ProgramUpdateInfo& info) {
    info.foundGroupPresent = true;
    info.bUpdateFound = true;
    info.aLastCheckTime = history_.NowText();
    // Kept with the item, so a later download or start can be checked against it.
    info.Sha256 = AnswerDigest();
    Record(info);
    if (!interactive) SetEntries(true, entries_.installEnabled);
  };
  const auto download = [&](ProgramUpdateInfo& info, UpdateItemReport& item) {
    item.sha256 = info.Sha256;
    downloadOk_ = DownloadUpdate(info, item.sha256);
    item.verified = downloadOk_ && lastVerified_;
    item.downloadProblem = downloadOk_ ? QString() : lastProblem_;
    if (!downloadOk_) return false;
    if (!interactive) SetEntries(false, true);
    info.downloadGroupPresent = true;
    info.bDownloadComplete = true;
    info.aLastDownloadTime = history_.NowText();
    item.downloaded = true;
    item.targetFile = info.TargetFile;
    return true;
  };
  const auto markExecuted = [&](ProgramUpdateInfo& info, UpdateItemReport& item) {
    if (!interactive) SetEntries(entries_.downloadEnabled, false);
    info.executedGroupPresent = true;
    info.bExecuted = true;
    info.aLastExecuteTime = history_.NowText();
    item.started = true;
  };
  const auto question = [&](const QString& message, const ProgramUpdateInfo& info) {
    if (!interactive) return true;
    return prompts_.AskNewUpdate(Text(update_text::kNewUpdateFound), message,
                                 Text(update_text::kViewReleaseNote), info.Description,
                                 Text(update_text::kFeedbackFooter));
  };

  if (interactive) prompts_.ShowMasterMessage(Text(update_text::kCheckingUpdatesApplication));
  // The program.
  if (!Cancelled()) {
    UpdateItemReport item;
    appFound = CheckApplicationUpdate(appUpdate_);
    item.answered = lastAnswered_;
    item.found = appFound;
    if (!Cancelled()) prompts_.HideMasterMessage();
    if (appFound && !Cancelled()) {
      anyFound = true;
      markFound(appUpdate_);
      if (mode != CheckMode::Record) {
        const bool ok = question(QStringLiteral("There is a newer version available : ") +
                                     appUpdate_.Name + QStringLiteral(" v") + appUpdate_.Version +
                                     QStringLiteral(" , do you want to download it ?"),
                                 appUpdate_);
        if (ok && !Cancelled() && download(appUpdate_, item) &&
            (interactive || mode == CheckMode::Install) &&
            RunInstaller(appUpdate_.TargetFile, false, interactive, item.verified)) {
          markExecuted(appUpdate_, item);
          Record(appUpdate_);
          ReportItem(item, appUpdate_);
          report.items.push_back(item);
          client_.reset();
          prompts_.CloseMainWindow();
          return report;
        }
        Record(appUpdate_);
      }
    }
    ReportItem(item, appUpdate_);
    report.items.push_back(item);
  }

  // The firmware of every drive.
  if (!Cancelled()) {
    if (interactive) prompts_.ShowMasterMessage(Text(update_text::kCheckingUpdatesFirmware));
    const std::vector<DriveSlot> drives = drives_ ? drives_() : std::vector<DriveSlot>();
    for (const DriveSlot& drive : drives) {
      if (Cancelled()) break;
      UpdateItemReport item;
      ResetUpdateInfo(firmwareUpdate_, FirmwareSectionName(drive));
      const bool found = CheckFirmwareUpdate(firmwareUpdate_, drive);
      item.answered = lastAnswered_;
      item.found = found;
      prompts_.HideMasterMessage();
      if (Cancelled()) break;
      if (found) {
        fwFound = true;
        anyFound = true;
        markFound(firmwareUpdate_);
        if (interactive || mode == CheckMode::Download || mode == CheckMode::Install) {
          const bool ok = question(QStringLiteral("There is a newer f/w available : ") +
                                       firmwareUpdate_.Version + QStringLiteral(" for ") +
                                       firmwareUpdate_.section +
                                       QStringLiteral(" , do you want to download and execute it ?"),
                                   firmwareUpdate_);
          if (Cancelled()) break;
          if (ok && download(firmwareUpdate_, item)) {
            if (Cancelled()) break;
            if ((interactive || mode == CheckMode::Install) &&
                RunInstaller(firmwareUpdate_.TargetFile, true, interactive, item.verified)) {
              markExecuted(firmwareUpdate_, item);
            }
          }
          if (Cancelled()) break;
        }
        Record(firmwareUpdate_);
      }
      ReportItem(item, firmwareUpdate_);
      report.items.push_back(item);
    }
  }
  client_.reset();

  prompts_.SetCheckControlsEnabled(true);
  entries_ = history_.RefreshUpdateMenu();
  prompts_.SetUpdateEntries(entries_);
  report.cancelled = Cancelled();
  // A cancel skips the hides above; the message never outlives its check.
  if (interactive && Cancelled()) prompts_.HideMasterMessage();
  if (interactive && !Cancelled() && !anyFound && !entries_.downloadEnabled &&
      !entries_.installEnabled) {
    prompts_.ShowInformation(Text(update_text::kNoNewerUpdates));
  }
  if (prompts_.IsMinimised()) {
    if (entries_.downloadEnabled || entries_.installEnabled) {
      prompts_.SetTrayImage(3);
      static const char* const kAlerts[3][3] = {
          {"There are new version of Corvantis and Firmware for your system, please check the "
           "updates !",
           "There are new version of Corvantis, please check the update !",
           "There are new version of Firmware, please check the update !"},
          {"There are new version of Corvantis and Firmware for your system, and they were "
           "downloaded complete. Please chick to start installation !",
           "There are new version of Corvantis, and it was downloaded complete. Please chick to "
           "start installation !",
           "There are new version of Firmware, and it was downloaded complete. Please chick to "
           "start installation !"},
          {"There are new version of Corvantis and Firmware for your system, and they were "
           "installed complete !",
           "There are new version of Corvantis, and it was installed complete!",
           "There are new version of Firmware, and it was installed complete !"},
      };
      // The row of the mode, but never beyond what really happened to every item
      // found: an item that was not downloaded is announced as found, one that
      // was downloaded but not started as downloaded.
      int row = static_cast<int>(mode) - 1;
      for (const UpdateItemReport& item : report.items) {
        if (!item.found) continue;
        if (!item.downloaded) row = std::min(row, 0);
        if (!item.started) row = std::min(row, 1);
      }
      const int column = appFound && fwFound ? 0 : appFound ? 1 : fwFound ? 2 : -1;
      if (row >= 0 && column >= 0) prompts_.ShowAlert(Text(kAlerts[row][column]));
    } else {
      prompts_.SetTrayImage(0);
    }
  }
  prompts_.RestartCountdown();
  return report;
}

}  // namespace corvantis
