/*
 * Keeps update records in an INI file, one section per item, and derives from their flags which
 * menu entries are enabled. Operations work on a fresh in-memory copy: LoadFile reads the file and
 * notes its FileState, the caller reads or edits the document, and changes go back as whole text
 * through WriteFile. Saving obtains its document from LoadForWriting, which decides by state
 * whether the file may be replaced, while pruning edits a parsed file only. The read-only methods
 * ignore the state and take what the document yields.
 */
#include "update/update_history.h"

#include "common/user_file.h"
#include "update/ini_document.h"

#include <QFile>

#include <optional>

namespace corvantis {
namespace {

// Keys of one section.
constexpr QStringView kDateKey = u"Date";
constexpr QStringView kTimeKey = u"Time";
constexpr QStringView kUpdateFoundKey = u"bUpdateFound";
constexpr QStringView kLinkKey = u"Link";
constexpr QStringView kNameKey = u"Name";
constexpr QStringView kVersionKey = u"Version";
constexpr QStringView kDescriptionKey = u"Description";
constexpr QStringView kLastCheckTimeKey = u"aLastCheckTime";
constexpr QStringView kSha256Key = u"Sha256";
constexpr QStringView kDownloadCompleteKey = u"bDownloadComplete";
constexpr QStringView kTargetFileKey = u"TargetFile";
constexpr QStringView kLastDownloadTimeKey = u"aLastDownloadTime";
constexpr QStringView kExecutedKey = u"bExecuted";
constexpr QStringView kLastExecuteTimeKey = u"aLastExecuteTime";

QString Key(QStringView key) {
  return key.toString();
}

// Missing and Unparsable let a save start from an empty document; Unreadable must stop it, because
// the content was never seen and would be lost.
enum class FileState { Missing, Parsed, Unparsable, Unreadable };

struct LoadedFile {
  FileState state = FileState::Missing;
  IniDocument document;
};

LoadedFile LoadFile(const QString& path) {
  LoadedFile loaded;
  // A history that is no regular file (a link, a FIFO, a device) or too large
  // is not read, and so not written either.
  // Nor is one that another user owns or can write: its items could name any
  // program to start.
  const UserFileRead file = ReadUserFile(path, kUserFileLimit, /*onlyOwn=*/true);
  if (file.state == UserFileRead::State::Missing) return loaded;
  if (file.state == UserFileRead::State::Refused) {
    loaded.state = FileState::Unreadable;
    return loaded;
  }
  // Parse fills the document in place; its result only selects the state.
  loaded.state = loaded.document.Parse(file.data) ? FileState::Parsed : FileState::Unparsable;
  return loaded;
}

// A document that is about to be written: the file's content, or an empty one
// when the file is missing or is no INI document (which is then moved aside, so
// that nothing is overwritten unseen). nullopt when the file cannot be read.
std::optional<IniDocument> LoadForWriting(const QString& path) {
  LoadedFile loaded = LoadFile(path);
  switch (loaded.state) {
    case FileState::Missing:
    case FileState::Parsed:
      // The move is needed because a member of a local is not moved implicitly on return; without
      // it the whole document would be copied.
      return std::move(loaded.document);
    case FileState::Unparsable: {
      const QString aside = path + QStringLiteral(".corrupt");
      // QFile::rename does not overwrite an existing target, so an earlier copy has to go first.
      // Only the latest unparsable file is kept.
      QFile::remove(aside);
      // If the file cannot be moved aside, the save is given up, since writing now would destroy
      // the content that was to be kept.
      if (!QFile::rename(path, aside)) return std::nullopt;
      return IniDocument();
    }
    case FileState::Unreadable:
      break;
  }
  return std::nullopt;
}

bool WriteFile(const QString& path, const IniDocument& document) {
  // Flushed to disk, then renamed over the old file; a link there is replaced.
  return WriteUserFile(path, document.ToText());
}

bool ReadFlag(const IniDocument& document, const QString& section, QStringView key) {
  const auto value = document.Value(section, Key(key));
  if (!value) return false;
  bool ok = false;
  // Blanks around the number are tolerated: " 2 " gives true, while "yes" fails the conversion and
  // gives false.
  const qlonglong number = value->trimmed().toLongLong(&ok);
  return ok && number != 0;
}

QString ReadText(const IniDocument& document, const QString& section, QStringView key) {
  return document.Value(section, Key(key)).value_or(QString());
}

QString FlagText(bool flag) {
  return flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString TwoDigits(int n) {
  // Pads to a width of two with zeros: 5 becomes "05", 14 stays "14".
  return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

QString TimeText(const QTime& time, QChar separator) {
  return TwoDigits(time.hour()) + separator + TwoDigits(time.minute()) + separator +
         TwoDigits(time.second());
}

QString DateText(const QDate& date, QChar separator) {
  return QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0')) + separator +
         TwoDigits(date.month()) + separator + TwoDigits(date.day());
}

// The first character of a date or time format that is no field letter, if it can
// stand in a file as a separator.
std::optional<QChar> FormatSeparator(const QString& format) {
  // The first character that is neither a letter nor a quote decides, and later ones are not
  // tried. "dd.MM.yyyy" skips both d and gives '.', while "d MMM yyyy" stops at the blank and
  // gives nothing.
  for (const QChar c : format) {
    if (c.isLetter() || c == u'\'') continue;
    if (c.unicode() > 0x20 && c.unicode() < 0x7f) return c;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

QString HistoryFilePath(const QString& dataFolder) {
  // Without this test an empty folder would give "/history.ini", a file in the root folder.
  if (dataFolder.isEmpty()) return QString();
  if (dataFolder.endsWith(u'/') || dataFolder.endsWith(u'\\'))
    return dataFolder + kHistoryFileName.toString();
  return dataFolder + u'/' + kHistoryFileName.toString();
}

void ResetUpdateInfo(ProgramUpdateInfo& info, const QString& section) {
  // Assigning a fresh record also clears the section, so the name is set afterwards. The caller
  // must not pass info.section itself as the name.
  info = ProgramUpdateInfo();
  info.section = section;
}

QString EscapeLineBreaks(const QString& text) {
  QString escaped = text;
  // The two replacements are independent: "a\r\nb" becomes "a/r/nb". Loading does not turn the
  // stored form back.
  escaped.replace(u'\n', QStringLiteral("/n"));
  escaped.replace(u'\r', QStringLiteral("/r"));
  return escaped;
}

TimeStampSeparators TimeStampSeparators::FromLocale(const QLocale& locale) {
  TimeStampSeparators separators;
  // Each separator falls back on its own, so a locale with an unusable date separator can still
  // supply the one for the time.
  if (const auto date = FormatSeparator(locale.dateFormat(QLocale::ShortFormat))) {
    separators.date = *date;
  }
  if (const auto time = FormatSeparator(locale.timeFormat(QLocale::ShortFormat))) {
    separators.time = *time;
  }
  return separators;
}

QString NowText(const QDateTime& now, TimeStampSeparators separators) {
  return DateText(now.date(), separators.date) + u' ' + TimeText(now.time(), separators.time);
}

UpdateHistory::UpdateHistory(QString filePath, const WallClock& clock,
                             TimeStampSeparators separators)
    : filePath_(std::move(filePath)), clock_(clock), separators_(separators) {}

QString UpdateHistory::NowText() const {
  // The qualification is needed because this member hides the free function of the same name.
  return corvantis::NowText(clock_.Now(), separators_);
}

bool UpdateHistory::SaveUpdateInfo(const ProgramUpdateInfo& info) {
  const QString& section = info.section;
  // Checked before the file is touched, so a refused name cannot cause an unparsable file to be
  // moved aside.
  if (!IniDocument::IsValidSectionName(section)) return false;
  std::optional<IniDocument> document = LoadForWriting(filePath_);
  if (!document) return false;

  document->RemoveSection(section);
  // Read once, so that date and time belong to the same moment even when the save runs across
  // midnight.
  const QDateTime now = clock_.Now();
  const auto put = [&](QStringView key, const QString& value) {
    return document->SetValue(section, Key(key), EscapeLineBreaks(value));
  };
  // The date always uses '/', whatever the configured separators are; the time below follows the
  // configured one.
  bool ok = put(kDateKey, DateText(now.date(), u'/'));
  // The put call stands before "&& ok" so that it runs even after an earlier failure; the other
  // order would skip the remaining keys. One failure keeps ok false, and the file is then not
  // written.
  ok = put(kTimeKey, TimeText(now.time(), separators_.time)) && ok;
  if (info.foundGroupPresent) {
    ok = put(kUpdateFoundKey, FlagText(info.bUpdateFound)) && ok;
    ok = put(kLinkKey, info.Link) && ok;
    ok = put(kNameKey, info.Name) && ok;
    ok = put(kVersionKey, info.Version) && ok;
    ok = put(kDescriptionKey, info.Description) && ok;
    ok = put(kLastCheckTimeKey, info.aLastCheckTime) && ok;
    if (!info.Sha256.isEmpty()) ok = put(kSha256Key, info.Sha256) && ok;
  }
  if (info.downloadGroupPresent) {
    ok = put(kDownloadCompleteKey, FlagText(info.bDownloadComplete)) && ok;
    ok = put(kTargetFileKey, info.TargetFile) && ok;
    ok = put(kLastDownloadTimeKey, info.aLastDownloadTime) && ok;
  }
  if (info.executedGroupPresent) {
    ok = put(kExecutedKey, FlagText(info.bExecuted)) && ok;
    ok = put(kLastExecuteTimeKey, info.aLastExecuteTime) && ok;
  }
  return ok && WriteFile(filePath_, *document);
}

void UpdateHistory::LoadUpdateInfo(ProgramUpdateInfo& info, const QString& section) const {
  const LoadedFile loaded = LoadFile(filePath_);
  const IniDocument& document = loaded.document;
  // Set even when the section or the file is missing, so saving this record afterwards writes all
  // three groups, with "0" and empty texts for what was absent.
  info.foundGroupPresent = true;
  info.downloadGroupPresent = true;
  info.executedGroupPresent = true;
  info.bUpdateFound = ReadFlag(document, section, kUpdateFoundKey);
  info.bDownloadComplete = ReadFlag(document, section, kDownloadCompleteKey);
  info.bExecuted = ReadFlag(document, section, kExecutedKey);
  info.aLastCheckTime = ReadText(document, section, kLastCheckTimeKey);
  info.aLastDownloadTime = ReadText(document, section, kLastDownloadTimeKey);
  info.aLastExecuteTime = ReadText(document, section, kLastExecuteTimeKey);
  info.Link = ReadText(document, section, kLinkKey);
  info.Name = ReadText(document, section, kNameKey);
  info.Version = ReadText(document, section, kVersionKey);
  info.Description = ReadText(document, section, kDescriptionKey);
  info.Sha256 = ReadText(document, section, kSha256Key);
  info.TargetFile = ReadText(document, section, kTargetFileKey);
  info.section = section;
}

QStringList UpdateHistory::Sections() const {
  return LoadFile(filePath_).document.Sections();
}

bool UpdateHistory::PruneHistory(const QStringList& driveSections) {
  LoadedFile loaded = LoadFile(filePath_);
  // Only a parsed file is pruned. In the other states there is nothing to remove, which counts as
  // success, and an unparsable file stays where it is.
  if (loaded.state != FileState::Parsed) return true;
  bool removed = false;
  for (const QString& section : loaded.document.Sections()) {
    // With sections CORVANTIS, A and B and a list holding only B, A is removed. An empty list
    // removes every section except the program's.
    if (section != kApplicationSection && !driveSections.contains(section, Qt::CaseSensitive)) {
      loaded.document.RemoveSection(section);
      removed = true;
    }
  }
  // When nothing was removed the file is not rewritten.
  return !removed || WriteFile(filePath_, loaded.document);
}

UpdateMenuState UpdateHistory::RefreshUpdateMenu() const {
  const LoadedFile loaded = LoadFile(filePath_);
  UpdateMenuState state;
  for (const QString& section : loaded.document.Sections()) {
    const bool found = ReadFlag(loaded.document, section, kUpdateFoundKey);
    const bool downloaded = ReadFlag(loaded.document, section, kDownloadCompleteKey);
    const bool executed = ReadFlag(loaded.document, section, kExecutedKey);
    // Flags are only ever raised, so one matching section is enough. A single section cannot raise
    // both, as the two tests need opposite values of downloaded; both entries are enabled only
    // when different sections match.
    if (found && !downloaded) state.downloadEnabled = true;
    if (downloaded && !executed) state.installEnabled = true;
  }
  return state;
}

}  // namespace corvantis
