#pragma once

#include "common/wall_clock.h"

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace corvantis {

// One update item, the program itself or the firmware of one drive, as the update
// manager records it in the history file.
struct ProgramUpdateInfo {
  // Which groups of keys are valid and written on save.
  bool foundGroupPresent = false;  // bUpdateFound, Link, Name, Version, Description, aLastCheckTime,
                                   // Sha256
  bool downloadGroupPresent = false;  // bDownloadComplete, TargetFile, aLastDownloadTime
  bool executedGroupPresent = false;  // bExecuted, aLastExecuteTime

  bool bUpdateFound = false;       // a newer item was found
  bool bDownloadComplete = false;  // its file was downloaded
  bool bExecuted = false;          // its installer was started
  QString aLastCheckTime;          // time stamps (NowText)
  QString aLastDownloadTime;
  QString aLastExecuteTime;
  QString Link;         // download URL from the server
  QString Name;         // display name from the server
  QString Version;      // version text from the server
  QString Description;  // release note; line breaks are stored as "/n" and "/r"
  // The SHA-256 of the file as the server's answer gave it (lower-case hex), empty
  // when the answer had none. Part of the found group; stored as "Sha256" only when
  // not empty, so items without one keep the file's traditional keys.
  QString Sha256;
  QString TargetFile;   // full path of the downloaded file
  QString section;      // the item's section in the history file

  bool operator==(const ProgramUpdateInfo&) const = default;
};
// The record's traditional name, kept for the code that ports the update manager.
using _PROGRAM_UPDATE_INFO_ = ProgramUpdateInfo;

// Section of the program's own item.
inline constexpr QStringView kApplicationSection = u"CORVANTIS";
inline constexpr QStringView kHistoryFileName = u"history.ini";

// The history file in `dataFolder`: the folder, a separator unless it already ends
// with one, and "history.ini"; empty when there is no data folder (nothing is
// then read or written).
QString HistoryFilePath(const QString& dataFolder);

// Clears every flag and text of `info` and sets its section.
void ResetUpdateInfo(ProgramUpdateInfo& info, const QString& section);

// Every line feed becomes "/n", then every carriage return "/r", so that a value
// always stays on its own line of the file.
QString EscapeLineBreaks(const QString& text);

// The date and time separators of a time stamp.
struct TimeStampSeparators {
  QChar date = u'/';
  QChar time = u':';
  // The separators of the locale's short date and time formats, or '/' and ':'
  // where the locale uses none that can stand in a file (a letter, a blank or a
  // character outside printable ASCII).
  static TimeStampSeparators FromLocale(const QLocale& locale);
};

// Time stamp "yyyy/mm/dd hh:nn:ss" (24-hour clock) with the given separators in
// place of '/' and ':', for example "2010/05/03 14:05:07".
QString NowText(const QDateTime& now, TimeStampSeparators separators = {});

// Enabled state of the tray entries "&Download Updates" and "&Install Updates".
struct UpdateMenuState {
  bool downloadEnabled = false;  // some item was found and not downloaded
  bool installEnabled = false;   // some item was downloaded and not started
  bool operator==(const UpdateMenuState&) const = default;
};

// The update history file. Every operation opens the file, works and closes it;
// nothing is cached between calls.
// - A save replaces the file in one step (a temporary file renamed over it), so a
//   crash leaves the old or the new file, never a torn one.
// - Every text value is written with EscapeLineBreaks, so no value from the server
//   can start a line of its own and forge a key or a section.
// - A file that is no INI document reads as empty; the next write moves it aside
//   to "history.ini.corrupt" before it writes a new one.
// - A file of another user, or one that other users can write, reads as empty
//   and is not rewritten (see ReadUserFile).
// - A missing or unreadable file reads as empty. A write that the system refuses
//   returns false and leaves the file as it was.
class UpdateHistory {
 public:
  explicit UpdateHistory(
      QString filePath, const WallClock& clock = DefaultWallClock(),
      TimeStampSeparators separators = TimeStampSeparators::FromLocale(QLocale::system()));

  const QString& filePath() const { return filePath_; }

  // The current local time as a time stamp.
  QString NowText() const;

  // Rewrites the record's section: erases it, writes "Date" and "Time", then the
  // groups of keys that the record marks as present, in that order. A group not
  // marked is gone from the file afterwards. False when the file could not be
  // written or the section name is empty. A name holding '[', ']' or a control
  // character (a drive may report any byte) is written escaped and read back
  // as it was given (IniDocument::EscapeSectionName).
  bool SaveUpdateInfo(const ProgramUpdateInfo& info);

  // Reads the whole section into `info`: all three groups marked present, flags
  // from their keys (a non-zero integer is true; anything else, a missing key
  // included, false), texts as stored ("" when missing), section set.
  void LoadUpdateInfo(ProgramUpdateInfo& info, const QString& section) const;

  // Sections of the file, in file order.
  QStringList Sections() const;

  // Removes every firmware section whose name is not among `driveSections` (the
  // section names of the drives present now, FirmwareSectionName). The program's
  // section stays. Names compare exactly, case included. False when a section
  // had to go and the file could not be written.
  bool PruneHistory(const QStringList& driveSections);

  // Download is enabled by a section with bUpdateFound and without
  // bDownloadComplete; install by one with bDownloadComplete and without bExecuted.
  UpdateMenuState RefreshUpdateMenu() const;

 private:
  QString filePath_;
  const WallClock& clock_;
  TimeStampSeparators separators_;
};

}  // namespace corvantis
