/*
 * Runs the choice of a data folder, the owner and mode checks, and the write-then-rename of user
 * files against a real file system. The folder tests build a temporary home, point HOME and
 * XDG_DATA_HOME at it, plant a defect, then compare the chosen path and the returned problems.
 * Notes gathered by the code under test outlive a single call, so a test that checks them takes
 * the old ones first. The file tests pass paths in their own temporary folder straight to the
 * reading and writing code. Problem texts are compared in full, so a change of wording shows up
 * here.
 */
#include "common/user_file.h"

#include "support/other_account.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace corvantis {
namespace {

// lstat looks at a link itself instead of its target. The mask drops the file type but keeps the
// sticky bit; a path that cannot be examined gives 0, which matches none of the modes expected
// here.
mode_t ModeOf(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// chmod ignores the umask, so the mode is exactly the one given. A failed ASSERT in this helper
// marks the test as failed but returns only from the helper.
void Chmod(const QString& path, mode_t mode) {
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// HOME and XDG_DATA_HOME set for one test, restored after it.
class ScopedVariable {
 public:
  // The old value is saved before the body changes it. An unset variable and an empty one both
  // read as an empty array, so had_ records which it was.
  ScopedVariable(const char* name, const std::optional<QString>& value)
      : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    if (value) {
      qputenv(name, QFile::encodeName(*value));
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedVariable() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals used here
  // do.
  const char* name_;
  QByteArray old_;
  bool had_;
};

// Member order matters: home_ must exist before the variables that take its path, and they are
// restored before the folder is deleted, since destruction runs in reverse.
class DataFolderTest : public ::testing::Test {
 protected:
  QString Home(const QString& relative = {}) const {
    return relative.isEmpty() ? home_.path() : home_.filePath(relative);
  }
  QTemporaryDir home_;
  ScopedVariable homeVariable_{"HOME", home_.path()};
  ScopedVariable dataVariable_{"XDG_DATA_HOME", std::nullopt};
};

TEST_F(DataFolderTest, TheFolderInTheDocumentsIsMadePrivate) {
  ASSERT_TRUE(QDir().mkpath(Home("Documents")));
  // Throws away notes left by earlier calls, so that the empty list expected below speaks for this
  // choice alone.
  TakeUserFileNotes();
  // The trailing slash must not turn into a double slash in the resulting path.
  const DataFolderChoice choice = ChooseDataFolder(Home("Documents/"));
  EXPECT_EQ(choice.path, Home("Documents/Corvantis"));
  EXPECT_TRUE(choice.problems.isEmpty());
  EXPECT_EQ(ModeOf(choice.path), 0700u);
  EXPECT_TRUE(TakeUserFileNotes().isEmpty());
  // Missing documents folders are made as well.
  EXPECT_EQ(ChooseDataFolder(Home("Eigene Dateien/Neu")).path,
            Home("Eigene Dateien/Neu/Corvantis"));
}

// Whatever is wrong with the folder in the documents, the private data folder
// is used instead ("~/.local/share/corvantis", made with mode 0700 down from
// the home folder), and the reason is noted.
TEST_F(DataFolderTest, AFolderOthersCouldChangeIsPassedOverForThePrivateOne) {
  // plant spoils a freshly built tree, and problem is only the tail of the message; the loop puts
  // the folder and the common wording before it.
  struct Case {
    const char* what;
    std::function<void()> plant;
    QString problem;
  };
  const QString folder = Home("Documents/Corvantis");
  const QString outside = Home("elsewhere");
  const Case cases[] = {
      {"a link", [&] { ASSERT_TRUE(QFile::link(outside, folder)); },
       "it is a symbolic link, not a folder"},
      {"a file", [&] { WriteText(folder, "x"); }, "it is a file, not a folder"},
      {"writable by all",
       [&] {
         ASSERT_TRUE(QDir().mkdir(folder));
         // mkdir's result depends on the umask, so the mode is set in a separate step.
         Chmod(folder, 0777);
       },
       "other users can write to it (mode 0777)"},
      {"writable by the group",
       [&] {
         ASSERT_TRUE(QDir().mkdir(folder));
         Chmod(folder, 0770);
       },
       "other users can write to it (mode 0770)"},
      {"below a file",
       [&] {
         ASSERT_TRUE(QDir(Home("Documents")).removeRecursively());
         WriteText(Home("Documents"), "x");
       },
       "the folder above it, " + Home("Documents") + ", is not a folder"},
      {"in a folder all can write",
       [&] {
         // The folder itself is left alone here. Write access to its parent is enough to rename or
         // replace it, so the parent is what gets reported.
         ASSERT_TRUE(QDir().mkdir(folder));
         Chmod(Home("Documents"), 0777);
       },
       "other users can write to the folder above it, " + Home("Documents")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This removes the home folder itself, and the mkpath calls bring it back. Without it, a
    // .local made in an earlier case would still be there and its mode would prove nothing about
    // this one.
    QDir(Home()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Home("Documents")));
    ASSERT_TRUE(QDir().mkpath(outside));
    c.plant();
    TakeUserFileNotes();
    const DataFolderChoice choice = ChooseDataFolder(Home("Documents"));
    EXPECT_EQ(choice.path, Home(".local/share/corvantis"));
    const QString problem = folder + " is not used for updates: " + c.problem;
    EXPECT_EQ(choice.problems, QStringList{problem});
    // The same text must arrive twice: in the returned choice and among the notes.
    EXPECT_EQ(TakeUserFileNotes(), QStringList{problem});
    for (const char* made : {".local", ".local/share", ".local/share/corvantis"}) {
      EXPECT_EQ(ModeOf(Home(made)), 0700u) << made;
    }
    // In the link case, a folder made through the link would show up here.
    EXPECT_TRUE(QDir(outside).isEmpty());
    Chmod(Home("Documents"), 0700);
  }
}

// The private folder itself is checked the same way; when it cannot be used
// either, there is no data folder at all (never the temporary folder) and
// the reasons say why.
TEST_F(DataFolderTest, WithoutAPrivateFolderThereIsNoneAndTheReasonIsGiven) {
  // Hides the fixture's setting for this test. Nested objects unwind in reverse order, so each
  // puts back the value it found.
  ScopedVariable data("XDG_DATA_HOME", Home("shared"));
  ASSERT_TRUE(QDir().mkpath(Home("shared")));
  Chmod(Home("shared"), 0777);
  // A null documents path leaves only the private folder as a candidate.
  DataFolderChoice choice = ChooseDataFolder(QString());
  EXPECT_EQ(choice.path, QString());
  EXPECT_EQ(choice.problems, QStringList{Home("shared/corvantis") +
                                         " is not used for updates: other users can "
                                         "write to the folder above it, " +
                                         Home("shared")});
  // A sticky folder (like /tmp) keeps others from replacing what is ours in it.
  Chmod(Home("shared"), 01777);
  EXPECT_EQ(ChooseDataFolder(QString()).path, Home("shared/corvantis"));
  EXPECT_EQ(ModeOf(Home("shared/corvantis")), 0700u);

  // A relative XDG_DATA_HOME counts as not set; without HOME there is nothing.
  ScopedVariable relative("XDG_DATA_HOME", QString("relative/data"));
  ScopedVariable noHome("HOME", std::nullopt);
  choice = ChooseDataFolder(QString());
  EXPECT_EQ(choice.path, QString());
  EXPECT_EQ(choice.problems, QStringList{"there is no folder for updates: neither a documents "
                                         "folder nor HOME names one"});
}

// Files and folders of a second account: never used, never trusted.
TEST_F(DataFolderTest, FoldersAndFilesOfAnotherAccountAreNotTrusted) {
  const std::optional<uid_t> other = testing::OtherAccount();
  if (!other) GTEST_SKIP() << "needs root to make and use a second account";
  const QString folder = Home("Documents/Corvantis");
  ASSERT_TRUE(QDir().mkpath(folder));
  // From here on only the owner is wrong.
  ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), *other, *other), 0);
  DataFolderChoice choice = ChooseDataFolder(Home("Documents"));
  EXPECT_EQ(choice.path, Home(".local/share/corvantis"));
  EXPECT_EQ(choice.problems, QStringList{folder +
                                         " is not used for updates: it belongs to "
                                         "another user (uid " +
                                         QString::number(*other) + ")"});

  // A folder above that belongs to another account.
  ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);
  ASSERT_EQ(::chown(QFile::encodeName(Home("Documents")).constData(), *other, *other), 0);
  choice = ChooseDataFolder(Home("Documents"));
  EXPECT_EQ(choice.path, Home(".local/share/corvantis"));
  EXPECT_EQ(
      choice.problems,
      QStringList{folder + " is not used for updates: the folder above it, " + Home("Documents") +
                  ", belongs to another user (uid " + QString::number(*other) + ")"});

  // A file of the other account, mode 0644, in our own folder.
  const QString file = Home("theirs.ini");
  WriteText(file, "[CORVANTIS]\n");
  ASSERT_EQ(::chown(QFile::encodeName(file).constData(), *other, *other), 0);
  const QString why = "it belongs to another user (uid " + QString::number(*other) + ")";
  EXPECT_EQ(UntrustedFileProblem(file), why);
  // The third argument asks for the ownership and mode check. The last line of this test reads the
  // same file without it and succeeds.
  const UserFileRead read = ReadUserFile(file, kUserFileLimit, true);
  EXPECT_EQ(read.state, UserFileRead::State::Refused);
  EXPECT_EQ(read.problem, file + " was not read: " + why);
  EXPECT_EQ(ReadUserFile(file).state, UserFileRead::State::Read);
}

TEST(UntrustedFileTest, OnlyARegularFileOfTheUserThatNoOneElseCanWrite) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Setup.exe");
  WriteText(file, "MZ");
  Chmod(file, 0644);
  EXPECT_EQ(UntrustedFileProblem(file), "");
  EXPECT_EQ(ReadUserFile(file, kUserFileLimit, true).state, UserFileRead::State::Read);
  // 0664 adds just the group's write bit (0020) to 0644, and 0646 below adds just the one for
  // others (0002), so each bit is tested alone.
  Chmod(file, 0664);
  EXPECT_EQ(UntrustedFileProblem(file), "other users can write to it (mode 0664)");
  EXPECT_EQ(ReadUserFile(file, kUserFileLimit, true).state, UserFileRead::State::Refused);
  Chmod(file, 0646);
  EXPECT_EQ(UntrustedFileProblem(file), "other users can write to it (mode 0646)");
  Chmod(file, 0600);
  // The target is a 0600 file that would pass, so the refusal can only come from the link.
  ASSERT_TRUE(QFile::link(file, dir.filePath("link.exe")));
  EXPECT_EQ(UntrustedFileProblem(dir.filePath("link.exe")), "it is a symbolic link");
  EXPECT_EQ(UntrustedFileProblem(dir.path()), "it is a folder, not a regular file");
}

// The new file appears only when committed; a link at its name is replaced,
// its target never written; nothing is left behind when it is not committed.
TEST(NewUserFileTest, MadeNewNeverThroughALinkAndRenamedIntoPlace) {
  QTemporaryDir dir;
  const QString outside = dir.filePath("thesis.txt");
  WriteText(outside, "my thesis");
  const QString path = dir.filePath("data/Evil.EXE");
  ASSERT_TRUE(QDir().mkpath(dir.filePath("data")));
  ASSERT_TRUE(QFile::link(outside, path));
  {
    NewUserFile file(path);
    QString problem;
    ASSERT_TRUE(file.Open(&problem)) << problem.toStdString();
    ASSERT_TRUE(file.Write("server bytes"));
    // Checked before the commit: the bytes already written must not have gone through the link.
    EXPECT_EQ(ReadText(outside), "my thesis");
    ASSERT_TRUE(file.Commit(&problem)) << problem.toStdString();
  }
  EXPECT_EQ(ReadText(outside), "my thesis");
  EXPECT_FALSE(QFileInfo(path).isSymLink());
  EXPECT_EQ(ReadText(path), "server bytes");
  EXPECT_EQ(ModeOf(path), 0600u);
  // Hidden entries are listed too, so a leftover temporary file with a leading dot would be seen.
  EXPECT_EQ(
      QDir(dir.filePath("data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
      QStringList{"Evil.EXE"});

  // Not committed: the old file stays, no temporary file is left.
  {
    // Leaving the block without Commit must discard the new bytes. Open also accepts a null
    // problem pointer.
    NewUserFile file(path);
    ASSERT_TRUE(file.Open(nullptr));
    ASSERT_TRUE(file.Write("half"));
  }
  EXPECT_EQ(ReadText(path), "server bytes");
  EXPECT_EQ(
      QDir(dir.filePath("data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
      QStringList{"Evil.EXE"});

  // A folder at the name is not replaced.
  ASSERT_TRUE(QDir().mkdir(dir.filePath("data/Folder.EXE")));
  NewUserFile folder(dir.filePath("data/Folder.EXE"));
  // Opening succeeds although a folder has the name; the clash is reported only by Commit.
  ASSERT_TRUE(folder.Open(nullptr));
  QString problem;
  EXPECT_FALSE(folder.Commit(&problem));
  EXPECT_EQ(problem, dir.filePath("data/Folder.EXE") +
                         " cannot be written: it is a folder, not a "
                         "regular file");
}

}  // namespace
}  // namespace corvantis
