#include "update/update_history.h"
#include "common/user_file.h"
#include "support/bounded_child.h"
#include "support/other_account.h"
#include "update/firmware_section.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace corvantis {
namespace {

const QString kApp = kApplicationSection.toString();
// A drive as the history names it: device, vendor (8), product (16) and revision (4),
// with the blanks the drive reports.
const QString kDriveA = FirmwareSectionName("/dev/sr0", "HL-DT-ST", "DVDRAM GH24NSD1 ", "LG00");
const QString kDriveB = FirmwareSectionName("/dev/sr1", "PLDS    ", "DVD+-RW DU-8A5LH", "6D1M");

ProgramUpdateInfo Found(const QString& section) {
  ProgramUpdateInfo info;
  ResetUpdateInfo(info, section);
  info.foundGroupPresent = true;
  info.bUpdateFound = true;
  info.Link = "http://updates.example/files/Setup.exe";
  info.Name = "CorvantisSetup";
  info.Version = "1.21.0";
  info.Description = "First.Second";
  info.aLastCheckTime = "2010/05/03 14:00:00";
  return info;
}

class UpdateHistoryTest : public ::testing::Test {
 protected:
  UpdateHistoryTest()
      : clock_(QDateTime(QDate(2010, 5, 3), QTime(14, 5, 7), Qt::UTC)),
        history_(HistoryFilePath(dir_.path()), clock_, TimeStampSeparators{}) {}

  QByteArray FileText() const {
    QFile file(history_.filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void SetFileText(const QByteArray& text) {
    QFile file(history_.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  ProgramUpdateInfo Load(const QString& section) const {
    ProgramUpdateInfo info;
    history_.LoadUpdateInfo(info, section);
    return info;
  }

  QTemporaryDir dir_;
  ManualWallClock clock_;
  UpdateHistory history_;
};

TEST(HistoryFilePathTest, JoinsTheDataFolderAndTheFileName) {
  EXPECT_EQ(HistoryFilePath("/home/ann/Documents/Corvantis"),
            "/home/ann/Documents/Corvantis/history.ini");
  EXPECT_EQ(HistoryFilePath("/tmp/"), "/tmp/history.ini");
  EXPECT_EQ(HistoryFilePath("C:\\Temp\\"), "C:\\Temp\\history.ini");
}

TEST(NowTextTest, DateAndTimeWithTheLocaleSeparators) {
  const QDateTime at(QDate(2010, 5, 3), QTime(14, 5, 7), Qt::UTC);
  EXPECT_EQ(NowText(at), "2010/05/03 14:05:07");
  EXPECT_EQ(NowText(QDateTime(QDate(987, 12, 31), QTime(0, 0, 9), Qt::UTC)), "0987/12/31 00:00:09");
  EXPECT_EQ(
      NowText(at, TimeStampSeparators::FromLocale(QLocale(QLocale::German, QLocale::Germany))),
      "2010.05.03 14:05:07");
  EXPECT_EQ(NowText(at, TimeStampSeparators::FromLocale(
                            QLocale(QLocale::English, QLocale::UnitedStates))),
            "2010/05/03 14:05:07");
  const TimeStampSeparators finnish =
      TimeStampSeparators::FromLocale(QLocale(QLocale::Finnish, QLocale::Finland));
  EXPECT_EQ(finnish.time, u'.');
}

TEST_F(UpdateHistoryTest, SaveWritesThePlainFileFormat) {
  ProgramUpdateInfo info = Found(kApp);
  info.Description = "Line one\nLine two\r\nLine three";
  ASSERT_TRUE(history_.SaveUpdateInfo(info));
  EXPECT_EQ(FileText(),
            "[CORVANTIS]\n"
            "Date=2010/05/03\n"
            "Time=14:05:07\n"
            "bUpdateFound=1\n"
            "Link=http://updates.example/files/Setup.exe\n"
            "Name=CorvantisSetup\n"
            "Version=1.21.0\n"
            "Description=Line one/nLine two/r/nLine three\n"
            "aLastCheckTime=2010/05/03 14:00:00\n");

  // The release note is read back as stored.
  const ProgramUpdateInfo loaded = Load(kApp);
  EXPECT_EQ(loaded.Description, "Line one/nLine two/r/nLine three");
  EXPECT_EQ(loaded.Name, "CorvantisSetup");
  EXPECT_TRUE(loaded.bUpdateFound);
  EXPECT_EQ(history_.NowText(), "2010/05/03 14:05:07");
}

TEST_F(UpdateHistoryTest, ADigestIsStoredWithTheFoundGroupOnlyWhenThereIsOne) {
  ProgramUpdateInfo info = Found(kApp);
  info.Sha256 = "9dd387cc3fc42e2c8d53591a578dabe345aa8c0e475e48a7fd93dfc4e8b3dee7";
  ASSERT_TRUE(history_.SaveUpdateInfo(info));
  EXPECT_EQ(FileText(),
            "[CORVANTIS]\nDate=2010/05/03\nTime=14:05:07\nbUpdateFound=1\n"
            "Link=http://updates.example/files/Setup.exe\nName=CorvantisSetup\nVersion=1.21.0\n"
            "Description=First.Second\naLastCheckTime=2010/05/03 14:00:00\n"
            "Sha256=9dd387cc3fc42e2c8d53591a578dabe345aa8c0e475e48a7fd93dfc4e8b3dee7\n");
  EXPECT_EQ(Load(kApp).Sha256, "9dd387cc3fc42e2c8d53591a578dabe345aa8c0e475e48a7fd93dfc4e8b3dee7");
  // Not part of the other groups.
  info.foundGroupPresent = false;
  info.downloadGroupPresent = true;
  ASSERT_TRUE(history_.SaveUpdateInfo(info));
  EXPECT_FALSE(FileText().contains("Sha256"));
  EXPECT_EQ(Load(kApp).Sha256, "");
}

TEST_F(UpdateHistoryTest, AnItemMovesThroughItsStatesAndKeepsItsKeys) {
  ASSERT_TRUE(history_.SaveUpdateInfo(Found(kDriveA)));
  EXPECT_EQ(history_.RefreshUpdateMenu(), (UpdateMenuState{true, false}));

  // Downloaded: load the whole item, mark the download, save.
  ProgramUpdateInfo item = Load(kDriveA);
  item.bDownloadComplete = true;
  item.TargetFile = "/home/ann/Documents/Corvantis/CorvantisSetup1.21.0.exe";
  item.aLastDownloadTime = history_.NowText();
  ASSERT_TRUE(history_.SaveUpdateInfo(item));
  EXPECT_EQ(history_.RefreshUpdateMenu(), (UpdateMenuState{false, true}));

  clock_.AdvanceSeconds(60);
  item = Load(kDriveA);
  item.bExecuted = true;
  item.aLastExecuteTime = history_.NowText();
  ASSERT_TRUE(history_.SaveUpdateInfo(item));
  EXPECT_EQ(history_.RefreshUpdateMenu(), (UpdateMenuState{false, false}));

  ProgramUpdateInfo expected = Found(kDriveA);
  expected.downloadGroupPresent = true;
  expected.executedGroupPresent = true;
  expected.bDownloadComplete = true;
  expected.bExecuted = true;
  expected.TargetFile = "/home/ann/Documents/Corvantis/CorvantisSetup1.21.0.exe";
  expected.aLastDownloadTime = "2010/05/03 14:05:07";
  expected.aLastExecuteTime = "2010/05/03 14:06:07";
  EXPECT_EQ(Load(kDriveA), expected);
  EXPECT_TRUE(FileText().contains("Time=14:06:07\n"));
}

TEST_F(UpdateHistoryTest, SavingOnlyTheFoundGroupDropsTheOtherGroups) {
  ProgramUpdateInfo done = Found(kApp);
  done.downloadGroupPresent = done.executedGroupPresent = true;
  done.bDownloadComplete = done.bExecuted = true;
  done.TargetFile = "/tmp/CorvantisSetup1.20.0.exe";
  done.aLastDownloadTime = done.aLastExecuteTime = "2010/05/01 10:00:00";
  ASSERT_TRUE(history_.SaveUpdateInfo(done));
  ASSERT_TRUE(history_.SaveUpdateInfo(Found(kDriveA)));

  // The item is found again: it starts afresh in state "found".
  ASSERT_TRUE(history_.SaveUpdateInfo(Found(kApp)));
  const QByteArray text = FileText();
  for (const char* key :
       {"bDownloadComplete", "TargetFile", "aLastDownloadTime", "bExecuted", "aLastExecuteTime"}) {
    EXPECT_FALSE(text.contains(key)) << key;
  }
  ProgramUpdateInfo expected = Found(kApp);
  expected.downloadGroupPresent = expected.executedGroupPresent = true;
  EXPECT_EQ(Load(kApp), expected);
  // The other section is untouched and the rewritten one moved to the end.
  EXPECT_EQ(history_.Sections(), (QStringList{kDriveA, kApp}));
  EXPECT_EQ(history_.RefreshUpdateMenu(), (UpdateMenuState{true, false}));
}

TEST_F(UpdateHistoryTest, ValuesFromTheServerCannotForgeKeysOrSections) {
  ASSERT_TRUE(history_.SaveUpdateInfo(Found(kApp)));
  ProgramUpdateInfo hostile = Found(kDriveA);
  hostile.bUpdateFound = false;
  hostile.Name = "Setup\n[CORVANTIS]\nbDownloadComplete=1";
  hostile.Link = "http://x/\r\nbUpdateFound=1";
  hostile.Version = "[" + kDriveB + "]";
  hostile.Description = "\n[" + kDriveB + "]\nbUpdateFound=1\n";
  hostile.downloadGroupPresent = true;
  hostile.TargetFile = "/tmp/a\nbExecuted=1";
  ASSERT_TRUE(history_.SaveUpdateInfo(hostile));

  EXPECT_EQ(history_.Sections(), (QStringList{kApp, kDriveA}));
  const ProgramUpdateInfo loaded = Load(kDriveA);
  EXPECT_FALSE(loaded.bUpdateFound);
  EXPECT_FALSE(loaded.bDownloadComplete);
  EXPECT_FALSE(loaded.bExecuted);
  EXPECT_EQ(loaded.Name, "Setup/n[CORVANTIS]/nbDownloadComplete=1");
  EXPECT_EQ(loaded.Link, "http://x//r/nbUpdateFound=1");
  EXPECT_EQ(loaded.Version, "[" + kDriveB + "]");
  EXPECT_EQ(loaded.TargetFile, "/tmp/a/nbExecuted=1");
  EXPECT_EQ(loaded.Description, "/n[" + kDriveB + "]/nbUpdateFound=1/n");
  EXPECT_FALSE(Load(kApp).bDownloadComplete);
  EXPECT_EQ(history_.RefreshUpdateMenu(), (UpdateMenuState{true, false}));
  // Saving what was loaded keeps every text: escaping is not applied twice.
  ASSERT_TRUE(history_.SaveUpdateInfo(loaded));
  EXPECT_EQ(Load(kDriveA), loaded);
}

TEST_F(UpdateHistoryTest, SectionNamesAreKeptExactly) {
  ASSERT_TRUE(history_.SaveUpdateInfo(Found(kDriveB)));
  EXPECT_EQ(history_.Sections(), QStringList{kDriveB});
  EXPECT_TRUE(FileText().startsWith("[/dev/sr1PLDS    DVD+-RW DU-8A5LH6D1M]\n"));
  EXPECT_TRUE(Load(kDriveB).bUpdateFound);
  EXPECT_FALSE(Load(kDriveB.toLower()).bUpdateFound);

  // Only an empty name is not written at all.
  const QByteArray before = FileText();
  EXPECT_FALSE(history_.SaveUpdateInfo(Found(QString())));
  EXPECT_EQ(FileText(), before);
}

// A drive reports any byte in its identity. Names that cannot stand between
// brackets as they are go to the file escaped, and come back as they were: the
// item is listed, loaded, kept by the prune and counted by the tray menu.
TEST_F(UpdateHistoryTest, SectionNamesWithBracketsAndControlsAreEscapedInTheFile) {
  struct Case {
    QString section;
    QByteArray header;  // the section's line in the file
  };
  const Case cases[] = {
      {"/dev/sr0VEND[OR]DVD-RW [X]1.00", "[/dev/sr0VEND%5BOR%5DDVD-RW %5BX%5D1.00]"},
      {"/dev/sr0a=b;c#d e ", "[/dev/sr0a=b;c#d e ]"},
      {"/dev/sr0TAB\tLF\nCR\rNUL" + QString(QChar(0)) + "!", "[/dev/sr0TAB%09LF%0ACR%0DNUL%00!]"},
      {QString("/dev/sr0DEL") + QChar(0x7f) + QChar(0x85) + QChar(0xe9),
       "[/dev/sr0DEL%7F%85\xc3\xa9]"},
      // A '%' stays plain unless it would read as an escape.
      {"/dev/sr0DVR%V16%", "[/dev/sr0DVR%V16%]"},
      {"/dev/sr0%5B%5b%25%2", "[/dev/sr0%255B%5b%2525%2]"},
      {"]", "[%5D]"},
      {"[", "[%5B]"},
  };
  QStringList sections;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section.toStdString());
    ProgramUpdateInfo info = Found(c.section);
    info.downloadGroupPresent = info.executedGroupPresent = true;
    info.bDownloadComplete = c.section.size() % 2 == 0;
    ASSERT_TRUE(history_.SaveUpdateInfo(info));
    const QByteArray text = FileText();
    EXPECT_TRUE(text.contains("\n" + c.header + "\n") || text.startsWith(c.header + "\n"))
        << text.toStdString();
    EXPECT_EQ(Load(c.section), info);
    sections.append(c.section);
  }
  EXPECT_EQ(history_.Sections(), sections);
  // Every section is a whole group of the file; nothing else was written.
  EXPECT_EQ(FileText().count("\nbUpdateFound=1\n"), qsizetype(std::size(cases)));

  // The prune keeps exactly the named ones.
  ASSERT_TRUE(history_.PruneHistory({cases[0].section, cases[2].section, cases[5].section}));
  EXPECT_EQ(history_.Sections(),
            (QStringList{cases[0].section, cases[2].section, cases[5].section}));
  EXPECT_TRUE(Load(cases[5].section).bUpdateFound);
  EXPECT_FALSE(Load(cases[4].section).bUpdateFound);
}

// A file written by hand may spell a name in a way we would not ("%5b" in
// lower case, a plain "%25"): the section is still found under the name it
// reads as, and its next save replaces it rather than adding a second one.
TEST_F(UpdateHistoryTest, SectionsSpelledOtherwiseInTheFileAreFoundAndReplaced) {
  SetFileText("[/dev/sr0A%5bB]\nbUpdateFound=1\n[/dev/sr0C%25]\nbUpdateFound=1\n");
  EXPECT_EQ(history_.Sections(), (QStringList{"/dev/sr0A%5bB", "/dev/sr0C%"}));
  EXPECT_TRUE(Load("/dev/sr0C%").bUpdateFound);
  ProgramUpdateInfo info = Found("/dev/sr0C%");
  info.bUpdateFound = false;
  ASSERT_TRUE(history_.SaveUpdateInfo(info));
  EXPECT_EQ(history_.Sections(), (QStringList{"/dev/sr0A%5bB", "/dev/sr0C%"}));
  EXPECT_FALSE(Load("/dev/sr0C%").bUpdateFound);
  EXPECT_FALSE(FileText().contains("%25"));
  EXPECT_TRUE(FileText().contains("\n[/dev/sr0C%]\n"));
}

TEST_F(UpdateHistoryTest, LoadOfAMissingItemGivesEmptyValues) {
  ProgramUpdateInfo info = Found(kApp);
  history_.LoadUpdateInfo(info, kDriveA);  // no file yet
  ProgramUpdateInfo expected;
  expected.section = kDriveA;
  expected.foundGroupPresent = expected.downloadGroupPresent = expected.executedGroupPresent = true;
  EXPECT_EQ(info, expected);
  EXPECT_FALSE(QFile::exists(history_.filePath()));
  EXPECT_EQ(history_.RefreshUpdateMenu(), UpdateMenuState{});
}

TEST_F(UpdateHistoryTest, PruneKeepsTheProgramAndPresentDrives) {
  ASSERT_TRUE(history_.SaveUpdateInfo(Found(kApp)));
  ASSERT_TRUE(history_.SaveUpdateInfo(Found(kDriveA)));
  ASSERT_TRUE(history_.SaveUpdateInfo(Found(kDriveB)));

  ASSERT_TRUE(history_.PruneHistory({kDriveA, "/dev/sr9OTHER"}));
  EXPECT_EQ(history_.Sections(), (QStringList{kApp, kDriveA}));

  // Names compare exactly: a drive that reports its name in another case, or
  // a new revision after a firmware update, is another drive.
  const QString updatedA = FirmwareSectionName("/dev/sr0", "HL-DT-ST", "DVDRAM GH24NSD1 ", "LG01");
  ASSERT_TRUE(history_.PruneHistory({kDriveA.toLower(), updatedA}));
  EXPECT_EQ(history_.Sections(), QStringList{kApp});

  // Without drives the program's section stays; a drive attached again starts afresh.
  ASSERT_TRUE(history_.PruneHistory({}));
  EXPECT_EQ(history_.Sections(), QStringList{kApp});
  EXPECT_FALSE(Load(kDriveB).bUpdateFound);
  const QByteArray before = FileText();
  ASSERT_TRUE(history_.PruneHistory({}));
  EXPECT_EQ(FileText(), before);
}

TEST_F(UpdateHistoryTest, MenuStateFollowsEverySection) {
  struct Case {
    const char* text;
    UpdateMenuState expected;
  };
  const Case cases[] = {
      {"", {false, false}},
      {"[CORVANTIS]\nbUpdateFound=1\n", {true, false}},
      {"[CORVANTIS]\nbUpdateFound=1\nbDownloadComplete=0\nbExecuted=0\n", {true, false}},
      {"[CORVANTIS]\nbUpdateFound=1\nbDownloadComplete=1\n", {false, true}},
      {"[CORVANTIS]\nbUpdateFound=1\nbDownloadComplete=1\nbExecuted=1\n", {false, false}},
      {"[A]\nbUpdateFound=1\nbDownloadComplete=1\n[B]\nbUpdateFound=1\n", {true, true}},
      {"[A]\nbUpdateFound=2\n", {true, false}},
      {"[A]\nbUpdateFound=-1\n", {true, false}},
      {"[A]\nbUpdateFound=yes\n", {false, false}},
      {"[A]\nbUpdateFound=\n", {false, false}},
      {"# a comment\n[A]\nbUpdateFound = 1\n", {true, false}},
  };
  for (const Case& c : cases) {
    SetFileText(c.text);
    EXPECT_EQ(history_.RefreshUpdateMenu(), c.expected) << c.text;
  }
}

TEST_F(UpdateHistoryTest, AFileThatIsNoIniDocumentIsMovedAsideOnTheNextSave) {
  const QByteArray garbage = "this is not\nan ini file]\n";
  SetFileText(garbage);
  EXPECT_EQ(history_.RefreshUpdateMenu(), UpdateMenuState{});
  EXPECT_FALSE(Load(kApp).bUpdateFound);
  EXPECT_TRUE(history_.PruneHistory({}));
  EXPECT_EQ(FileText(), garbage);

  ASSERT_TRUE(history_.SaveUpdateInfo(Found(kApp)));
  EXPECT_TRUE(Load(kApp).bUpdateFound);
  QFile aside(history_.filePath() + ".corrupt");
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), garbage);
}

TEST_F(UpdateHistoryTest, ASaveThatCannotBeWrittenReportsIt) {
  UpdateHistory nowhere(HistoryFilePath(dir_.filePath("missing/folder")), clock_);
  EXPECT_FALSE(nowhere.SaveUpdateInfo(Found(kApp)));
  EXPECT_FALSE(QDir(dir_.filePath("missing")).exists());
  // Nothing is left behind in the data folder either.
  ASSERT_TRUE(history_.SaveUpdateInfo(Found(kApp)));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"history.ini"});
}

// history.ini as a link to another INI-shaped file: the start-up prune
// neither reads nor rewrites the link's target, and says so.
TEST_F(UpdateHistoryTest, AHistoryThatIsALinkLeavesItsTargetAlone) {
  const QString other = dir_.filePath("other.ini");
  const QByteArray otherText = "[CORVANTIS]\nbUpdateFound=1\n[/dev/sr7 OLD]\nbUpdateFound=1\n";
  {
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(otherText);
  }
  ASSERT_TRUE(QFile::link(other, history_.filePath()));
  TakeUserFileNotes();
  EXPECT_EQ(history_.Sections(), QStringList());
  history_.PruneHistory({});
  EXPECT_FALSE(history_.SaveUpdateInfo(Found(kApp)));
  QFile target(other);
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  EXPECT_EQ(target.readAll(), otherText);
  EXPECT_TRUE(QFileInfo(history_.filePath()).isSymLink());
  const QStringList notes = TakeUserFileNotes();
  ASSERT_FALSE(notes.isEmpty());
  EXPECT_EQ(notes.front(), history_.filePath() +
                               " was not read: it is a symbolic link; put the file itself there");
}

// A history that another account could have written names programs to start:
// one that other users can write, or that belongs to another account, reads
// as empty, is not rewritten, and the reason is noted.
TEST_F(UpdateHistoryTest, AHistoryOthersCouldHaveWrittenIsNotTrusted) {
  const QByteArray planted =
      "[CORVANTIS]\nbUpdateFound=1\nbDownloadComplete=1\n"
      "TargetFile=/tmp/evil.sh\nSha256=" +
      QByteArray(64, 'a') + "\n";
  const QByteArray name = QFile::encodeName(history_.filePath());
  const std::optional<uid_t> other = testing::OtherAccount();
  struct Case {
    const char* what;
    std::function<void()> plant;
    QString why;
  };
  std::vector<Case> cases = {
      {"writable by the group", [&] { ::chmod(name.constData(), 0664); },
       "other users can write to it (mode 0664)"},
      {"writable by all", [&] { ::chmod(name.constData(), 0606); },
       "other users can write to it (mode 0606)"},
  };
  if (other) {
    cases.push_back({"another account's",
                     [&] { ASSERT_EQ(::chown(name.constData(), *other, *other), 0); },
                     "it belongs to another user (uid " + QString::number(*other) + ")"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(history_.filePath());
    SetFileText(planted);
    c.plant();
    TakeUserFileNotes();
    EXPECT_EQ(history_.Sections(), QStringList());
    EXPECT_FALSE(Load(kApp).bDownloadComplete);
    EXPECT_EQ(history_.RefreshUpdateMenu(), UpdateMenuState{});
    EXPECT_FALSE(history_.SaveUpdateInfo(Found(kApp)));
    EXPECT_EQ(FileText(), planted);
    EXPECT_EQ(TakeUserFileNotes(), QStringList{history_.filePath() + " was not read: " + c.why});
  }
  if (!other) GTEST_SKIP() << "the case of another account needs root";
}

// Without a data folder nothing is read or written anywhere.
TEST(HistoryWithoutAFolderTest, NothingIsReadOrWritten) {
  EXPECT_EQ(HistoryFilePath(QString()), QString());
  UpdateHistory history{QString()};
  EXPECT_FALSE(history.SaveUpdateInfo(Found(kApp)));
  EXPECT_EQ(history.Sections(), QStringList());
  EXPECT_FALSE(QFile::exists("history.ini"));
}

// history.ini as a link to /dev/zero or as a FIFO: reading it neither hangs
// nor reads without end (in a child with 256 MiB and 10 seconds).
TEST_F(UpdateHistoryTest, AHistoryThatIsADeviceOrAFifoIsNotRead) {
  const QByteArray name = QFile::encodeName(history_.filePath());
  for (const char* what : {"/dev/zero", "fifo"}) {
    SCOPED_TRACE(what);
    QFile::remove(history_.filePath());
    if (std::string(what) == "fifo") {
      ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    } else {
      ASSERT_TRUE(QFile::link(what, history_.filePath()));
    }
    const int status = testing::RunBounded(
        [&] {
          history_.PruneHistory({});
          return history_.Sections().isEmpty() ? 0 : 1;
        },
        10, std::size_t{256} << 20);
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
}  // namespace corvantis
