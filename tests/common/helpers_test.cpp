/*
 * Runs text replacement, program launching and the documents folder lookup against the real
 * system. The launch tests start /bin/sh and learn what happened from files it leaves in a
 * temporary folder. The folder test points HOME and XDG_CONFIG_HOME at a scratch home, then
 * restores both before it compares the result.
 */
#include "common/system_helpers.h"
#include "common/text_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvantis {
namespace {

TEST(ReplaceAllTest, ReplacesEachOccurrenceOnceLeftToRight) {
  struct Case {
    const char* text;
    const char* oldPart;
    const char* newPart;
    const char* expected;
  };
  const Case cases[] = {
      {"a-b-c", "-", "+", "a+b+c"},
      {"aaa", "aa", "b", "ba"},     // non-overlapping, left to right
      {"x.x", "x", "xx", "xx.xx"},  // the new part holds the old one
      {"%s and %s", "%s", "%s%s", "%s%s and %s%s"},
      {"abc", "", "z", "abc"},  // an empty old part matches nothing
      {"abc", "b", "", "ac"},
      {"ABC", "b", "x", "ABC"},  // case counts
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) {
    // Both overloads must agree on one table. Inserted text is not searched again: "x.x" with "x"
    // to "xx" ends at "xx.xx" instead of growing without end.
    EXPECT_EQ(ReplaceAll(std::string_view(c.text), c.oldPart, c.newPart), c.expected) << c.text;
    EXPECT_EQ(ReplaceAll(QString(c.text), QString(c.oldPart), QString(c.newPart)),
              QString(c.expected))
        << c.text;
  }
}

TEST(RunProgramTest, ArgumentsReachTheProgramVerbatim) {
  QTemporaryDir dir;
  const QString out = dir.filePath("args");
  const QStringList arguments = {"a b", "$HOME", "x;touch " + dir.filePath("pwned"), "'\"", ""};
  // The shell takes the word after the script as $0, so `out` names the output file and the five
  // arguments become "$@". printf repeats its format for each of them, which makes even the empty
  // last one visible as [].
  ASSERT_TRUE(RunProgram(
      "/bin/sh", QStringList{"-c", "printf '[%s]' \"$@\" > \"$0\"", out} + arguments, true));
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "[a b][$HOME][x;touch " + dir.filePath("pwned").toUtf8() + "]['\"][]");
  // Had the arguments been joined into one shell command line, the part after the semicolon would
  // have run and left this file.
  EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(RunProgramTest, WaitReturnsOnlyAfterTheProgramHasEnded) {
  QTemporaryDir dir;
  const QString done = dir.filePath("done");
  ASSERT_TRUE(RunProgram("/bin/sh", {"-c", "sleep 0.3; echo done > \"$0\"", done}, true));
  EXPECT_TRUE(QFile::exists(done));
}

TEST(RunProgramTest, NoWaitReturnsWhileTheProgramStillRuns) {
  QTemporaryDir dir;
  // The program blocks until we open the pipe, so it cannot have ended when
  // RunProgram returns.
  const QByteArray fifo = QFile::encodeName(dir.filePath("fifo"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  const QString done = dir.filePath("done");
  ASSERT_TRUE(RunProgram(
      "/bin/sh",
      {"-c", "read line < \"$0\"; echo \"$line\" > \"$1\"", QString::fromUtf8(fifo), done}, false));
  EXPECT_FALSE(QFile::exists(done));
  // Opening a FIFO for writing blocks until a reader opens it, so this also waits for the shell to
  // reach its read.
  const int fd = ::open(fifo.constData(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "go\n", 3), 3);
  ::close(fd);
  // Polls for up to 500 * 10 ms = 5 s. The shell creates the file before echo fills it, so the
  // loop waits for a size above 0; a missing file also counts as 0.
  for (int i = 0; i < 500 && QFileInfo(done).size() == 0; ++i) ::usleep(10000);
  EXPECT_TRUE(QFile::exists(done));
}

TEST(RunProgramTest, MissingProgramIsReported) {
  EXPECT_FALSE(RunProgram("/nonexistent/corvantis-no-such-program", {}, true));
  // A failed start must be known before RunProgram returns, even when it does not wait for the
  // end.
  EXPECT_FALSE(RunProgram("/nonexistent/corvantis-no-such-program", {}, false));
  EXPECT_FALSE(RunProgram("", {}, false));
}

TEST(DocumentsPathTest, FollowsTheUsersFolderSettings) {
  QTemporaryDir home;
  const QByteArray oldHome = qgetenv("HOME");
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
  QDir().mkpath(home.filePath("config"));
  QDir().mkpath(home.filePath("Eigene Dateien"));
  {
    QFile dirs(home.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Eigene Dateien/\"\n");
  }
  const QString documents = GetMyDocumentsPath();
  qputenv("HOME", oldHome);
  // A null array means the variable was not set at all, so it is removed again rather than set to
  // an empty value.
  oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
  // The configured path ends in a slash and the expected one does not.
  EXPECT_EQ(documents, home.filePath("Eigene Dateien"));
}

}  // namespace
}  // namespace corvantis
