#pragma once

#include "drive/drive_slot.h"
#include "update/http_client.h"
#include "update/update_history.h"
#include "update/update_prompts.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace corvantis {

// Texts of the update manager, as the user reads them.
namespace update_text {
inline constexpr const char* kConnecting = ">> Connecting server ...";
inline constexpr const char* kConnectingMirror = ">> Connecting mirror server ...";
inline constexpr const char* kConnected = ">> Connected.";
inline constexpr const char* kServerError = ">> Server return error!";
inline constexpr const char* kUnableToConnect = ">> Unable to connect server!";
inline constexpr const char* kNoNewer = ">> No newer update!";
inline constexpr const char* kCannotConnect =
    "Cannot connect to the server, please check your network settings !";
inline constexpr const char* kCheckingApplication = "Checking newer version of Corvantis ...";
inline constexpr const char* kCheckingFirmwarePrefix = "Checking newer firmware for ";
inline constexpr const char* kRescanning = "Rescanning device...";
inline constexpr const char* kCheckingUpdatesApplication = "Checking updates for Corvantis ...";
inline constexpr const char* kCheckingUpdatesFirmware = "Checking updates for Firmware ...";
inline constexpr const char* kNewUpdateFound = "New update found";
inline constexpr const char* kViewReleaseNote = "View release note";
inline constexpr const char* kFeedbackFooter = "Corvantis needs your feedback";
inline constexpr const char* kNoNewerUpdates = "No newer updates.";
inline constexpr const char* kDownloadComplete = "Download complete!";
inline constexpr const char* kUpgradeNow = "Do you want to upgrade now ?";
}  // namespace update_text

// Answer markers; every value ends at the next "</span>".
namespace update_marker {
inline constexpr const char* kLink = "APP_LINK=";
inline constexpr const char* kName = "APP_NAME=";
inline constexpr const char* kVersion = "APP_VER=";
inline constexpr const char* kDescription = "APP_DESCRIPTION_";  // + 1, 2, ... + "="
// Our extension: the SHA-256 of the file, 64 hex digits.
inline constexpr const char* kSha256 = "APP_SHA256=";
inline constexpr const char* kEnd = "</span>";
}  // namespace update_marker

// The text after `start` up to the first `end` that follows it; see the
// update check for the cases without one of the markers.
QString ExtractBetween(const QString& text, const QString& start, const QString& end);

// A value for the query of an update request: blanks, the characters
// ^ ` { } | ] [ " < > \ and, so that a drive's strings can never add or cut
// query fields, & # + and control characters are percent-escaped, and so is
// '%': each value is escaped exactly once (a drive's "50%" is sent as "50%25",
// and its "%20" as "%2520"), so the query holds only valid escapes and is sent
// as it stands.
QString EscapeQueryValue(const QString& text);

// Whether the server's version `offered` is newer than `current` (the program's
// version or the drive's revision). When both are dotted numbers ("1.20.6",
// "1.05") they are compared field by field as numbers, missing fields counting
// as 0: "10.1.0" is newer than "0.1.0", "1.05" newer than "1.0", "1.20.5" not
// newer than "1.20.6". Otherwise (a revision such as "LG00", a version such as
// "v1.21 beta") the offer is newer when it does not hold `current` as a part.
bool IsNewerVersion(const QString& offered, const QString& current);

// `text` without leading and trailing blanks and control characters.
QString TrimBlanksAndControls(const QString& text);

// The request paths (with query) of the program and of one drive's firmware.
QString ApplicationRequest(const QString& versionText);
QString FirmwareRequest(const DriveSlot& slot);

// The file name of an item: Name when it holds ".EXE", else Name + Version + ".exe".
QString UpdateFileName(const QString& name, const QString& version);
// Why a file name from the server cannot be used as a file name in the data
// folder (a path separator, "..", a control character, a bidirectional control
// such as U+202E, a drive letter or another ':', a leading dot, empty); empty
// when it can.
QString FileNameProblem(const QString& fileName);

// Host names (with an optional ":port") of the two update servers.
struct UpdateServers {
  QString primary;
  QString mirror;
};

// Check modes: 0 interactive; 1 record only; 2 also download; 3 also install.
enum class CheckMode : int { Interactive = 0, Record = 1, Download = 2, Install = 3 };

// What one check found for one item, for reports such as the command line's.
struct UpdateItemReport {
  QString section;
  bool answered = false;   // a server gave an accepted answer
  bool found = false;      // newer than what is installed
  QString link, name, version, description;
  QString sha256;          // from the answer, lower case; empty when none
  bool downloaded = false;
  bool verified = false;   // the download matched sha256
  QString targetFile;      // where the download was saved
  QString downloadProblem; // why the download failed, empty otherwise
  bool started = false;    // its installer was started
};

struct UpdateCheckReport {
  std::vector<UpdateItemReport> items;  // the program first, then each drive
  bool cancelled = false;
  bool anyAnswered() const {
    for (const auto& item : items)
      if (item.answered) return true;
    return false;
  }
};

// The update manager: update checks, downloads and installer starts, without
// any window. One HTTP client is made per check (or per tray download run).
class UpdateManager {
 public:
  UpdateManager(HttpClientFactory clients, UpdatePrompts& prompts, UpdateHistory& history,
                QString dataFolder, QString versionText, UpdateServers servers);

  // The drives present now (the drive table's slots, extension identifiers filled).
  void SetDriveSource(std::function<std::vector<DriveSlot>()> drives) {
    drives_ = std::move(drives);
  }
  void SetServers(UpdateServers servers) { servers_ = std::move(servers); }

  // The whole check in the given mode.
  UpdateCheckReport CheckForUpdates(CheckMode mode);
  // Asks for a newer build of the program; fills `info` from the answer.
  bool CheckApplicationUpdate(ProgramUpdateInfo& info);
  // Asks for newer firmware of `drive`; fills `info` from the answer.
  bool CheckFirmwareUpdate(ProgramUpdateInfo& info, const DriveSlot& drive);

  // One request to the primary server, then the mirror (GET, then an empty
  // form post, on each). Returns whether an answer was accepted; fills Link,
  // Name and Version of `info`, empties its Description, and keeps the answer.
  bool FetchAnswer(const QString& pathAndQuery, ProgramUpdateInfo& info);
  const QString& LastAnswer() const { return lastAnswer_; }

  // Fetches the item's file into the data folder and sets its TargetFile.
  // `sha256`: the digest from the answer (empty when it carried none). An
  // earlier file of the same name is deleted first, unless `keepEarlierFile`:
  // then it is replaced only by a complete (and matching) new one.
  bool DownloadUpdate(ProgramUpdateInfo& info, const QString& sha256 = {},
                      bool keepEarlierFile = false);
  // Fetches `url` into a temporary file beside `path` and renames it over
  // `path` only when complete and, with `sha256`, matching it. False with
  // `problem` set on every failure; nothing is left at `path` then.
  bool DownloadToFile(const QString& url, const QString& path, const QString& sha256,
                      QString& problem);
  // Starts the file at `path` (no shell), waiting for its end with `wait`.
  // `ask`: asks "Do you want to upgrade now ?" first. A file whose digest was
  // not `verified` is started only after a question.
  bool RunInstaller(const QString& path, bool wait, bool ask, bool verified);

  // The tray entries: every found item downloaded, every downloaded one started.
  bool DownloadPending();
  bool InstallPending();

  // The web panel's X: the running check ends at its next step, a running
  // request within a fraction of a second.
  void RequestCancel() { cancelRequested_ = true; }
  bool CancelRequested() const { return cancelRequested_; }
  bool RescanBeforeCheck() const { return rescanBeforeCheck_; }
  // An installer was started by another manager (the available-update dialog's):
  // the drives are scanned again before the next check.
  void NoteInstallerStarted() { rescanBeforeCheck_ = true; }
  const UpdateMenuState& Entries() const { return entries_; }
  const ProgramUpdateInfo& ApplicationItem() const { return appUpdate_; }

 private:
  // A client whose requests end when the check is cancelled.
  std::unique_ptr<HttpClient> MakeClient();
  // The running check's client, or a new one kept in `own` for this request.
  HttpClient* Client(std::unique_ptr<HttpClient>& own);
  // The answer's digest, lower case, "" when absent, "invalid" when malformed.
  QString AnswerDigest() const;
  bool Decide(ProgramUpdateInfo& info, const QString& current);
  void SetEntries(bool download, bool install);
  void ReportItem(UpdateItemReport& item, const ProgramUpdateInfo& info) const;
  bool Cancelled() const { return cancelRequested_; }
  // Saves the item in the history; a save that fails is shown as a status.
  void Record(const ProgramUpdateInfo& info);
  // Whether the folder of `path` is the data folder (links resolved).
  bool InDataFolder(const QString& path) const;

  HttpClientFactory clients_;
  UpdatePrompts& prompts_;
  UpdateHistory& history_;
  QString dataFolder_;
  QString versionText_;
  UpdateServers servers_;
  std::function<std::vector<DriveSlot>()> drives_;

  std::unique_ptr<HttpClient> client_;  // of the running check
  QString lastAnswer_;
  bool lastAnswered_ = false;
  bool lastVerified_ = false;
  QString lastProblem_;
  QString lastRecordProblem_;
  ProgramUpdateInfo appUpdate_;
  ProgramUpdateInfo firmwareUpdate_;
  UpdateMenuState entries_;
  bool cancelRequested_ = false;
  bool rescanBeforeCheck_ = false;
  bool downloadOk_ = false;
};

}  // namespace corvantis
