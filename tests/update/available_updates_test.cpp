#include "update/available_updates.h"
#include "update/curl_http_client.h"

#include "support/loopback_http_server.h"
#include "support/other_account.h"
#include "update/recording_prompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace corvantis {
namespace {

using testing::HttpReplyPlan;
using testing::HttpRequestSeen;
using testing::LoopbackHttpServer;
using testing::RecordingPrompts;

const QByteArray kPayload = "corvantis update payload\n";  // 25 bytes
// sha256sum of kPayload.
const QString kPayloadSha256 = "9dd387cc3fc42e2c8d53591a578dabe345aa8c0e475e48a7fd93dfc4e8b3dee7";
// A program for this system that leaves "<its path>.ran" behind.
const QByteArray kScript = "#!/bin/sh\ntouch \"$0.ran\"\n";
// sha256sum of kScript.
const QString kScriptSha256 = "231c4c85cd7b85b20c86090d8e296233d345deb5c60d5226117d3a2140b011ef";

HttpReplyPlan Body(const QByteArray& body) {
  HttpReplyPlan plan;
  plan.body = body;
  plan.contentType = "application/octet-stream";
  return plan;
}

TEST(AvailableUpdateMenuTest, InstallOnlyForADownloadedRowAndNothingWithoutARow) {
  AvailableUpdateRow downloaded;
  downloaded.downloaded = "Y";
  AvailableUpdateRow found;
  EXPECT_EQ(AvailableUpdateMenuFor(&downloaded), (AvailableUpdateMenu{true, true}));
  EXPECT_EQ(AvailableUpdateMenuFor(&found), (AvailableUpdateMenu{true, false}));
  EXPECT_EQ(AvailableUpdateMenuFor(nullptr), (AvailableUpdateMenu{false, false}));
}

class AvailableUpdatesTest : public ::testing::Test {
 protected:
  AvailableUpdatesTest()
      : clock_(QDateTime(QDate(2010, 5, 3), QTime(14, 5, 7), Qt::UTC)),
        data_(dir_.path() + "/data"),
        history_(HistoryFilePath(data_), clock_, TimeStampSeparators{}) {
    QDir().mkpath(data_);
    limits_.stallMs = 5000;
    manager_ = std::make_unique<UpdateManager>(CurlHttpClientFactory(limits_), prompts_, history_,
                                               data_, QString(), UpdateServers{});
  }

  void WriteHistory(const QByteArray& text) {
    QFile file(history_.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  QByteArray HistoryText() const {
    QFile file(history_.filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QByteArray FileBytes(const QString& name) const {
    QFile file(data_ + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(data_ + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QStringList DataFiles() const {
    return QDir(data_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  ProgramUpdateInfo Load(const QString& section) const {
    ProgramUpdateInfo info;
    history_.LoadUpdateInfo(info, section);
    return info;
  }
  // The program's item, downloaded and started on May 1st; `digest` as found.
  void DownloadedItem(const QString& digest) {
    WriteHistory("[CORVANTIS]\nDate=2010/05/01\nTime=10:00:00\nbUpdateFound=1\nLink=" +
                 server_.Url("/files/Setup").toUtf8() +
                 "\nName=Setup\nVersion=1.21.0\nDescription=Faster./nSafer.\n"
                 "aLastCheckTime=2010/05/01 09:00:00\n" +
                 (digest.isEmpty() ? QByteArray() : "Sha256=" + digest.toUtf8() + "\n") +
                 "bDownloadComplete=1\nTargetFile=" + data_.toUtf8() +
                 "/Setup1.21.0.exe\naLastDownloadTime=2010/05/01 09:30:00\n"
                 "bExecuted=1\naLastExecuteTime=2010/05/01 09:45:00\n");
  }
  static bool WaitForFile(const QString& path) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!QFileInfo::exists(path) && elapsed.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return QFileInfo::exists(path);
  }

  QTemporaryDir dir_;
  ManualWallClock clock_;
  QString data_;
  UpdateHistory history_;
  HttpLimits limits_;
  RecordingPrompts prompts_;
  LoopbackHttpServer server_;
  std::unique_ptr<UpdateManager> manager_;
};

TEST_F(AvailableUpdatesTest, RowsAreTheFoundItemsInFileOrder) {
  WriteHistory(
      "[/dev/sr0HL-DT-ST DVDRAM GH24NSD1 LG00]\nDate=2010/05/02\nTime=08:00:00\n"
      "bUpdateFound=1\nLink=http://u.example/f.exe\nName=Flash\nVersion=LG01\n"
      "Description=Line one/nLine two/r\naLastCheckTime=2010/05/02 08:00:00\n"
      "[CORVANTIS]\nDate=2010/05/01\nTime=10:00:00\nbUpdateFound=1\nName=Setup\n"
      "Version=1.21.0\nDescription=Faster.\naLastCheckTime=2010/05/01 09:00:00\n"
      "bDownloadComplete=1\nTargetFile=/d/Setup1.21.0.exe\naLastDownloadTime=2010/05/01 09:30:00\n"
      "bExecuted=1\naLastExecuteTime=2010/05/01 09:45:00\n"
      "[/dev/sr1PLDS    DVD+-RW DU-8A5LH6D1M]\nDate=2010/05/01\nTime=10:00:00\n"
      "bUpdateFound=0\nVersion=6D2M\n"
      "[/dev/sr2ASUS    DRW-24D5MT      1.00]\nbUpdateFound=2\nVersion=1.01\n"
      "bDownloadComplete=1\n");
  const std::vector<AvailableUpdateRow> rows = AvailableUpdateRows(history_);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Cells(),
            QStringList({"Firmware", "LG01", "/dev/sr0HL-DT-ST DVDRAM GH24NSD1 LG00", "", "",
                         "2010/05/02 08:00:00", "", "", "Line one/nLine two/r"}));
  EXPECT_EQ(rows[1].Cells(),
            QStringList({"Application", "1.21.0", "CORVANTIS", "Y", "Y", "2010/05/01 09:00:00",
                         "2010/05/01 09:30:00", "2010/05/01 09:45:00", "Faster."}));
  EXPECT_EQ(rows[2].Cells(), QStringList({"Firmware", "1.01",
                                          "/dev/sr2ASUS    DRW-24D5MT      1.00", "", "Y", "",
                                          "", "", ""}));

  // No found item, or no file at all: an empty list.
  WriteHistory("[CORVANTIS]\nbUpdateFound=0\nbDownloadComplete=1\n");
  EXPECT_TRUE(AvailableUpdateRows(history_).empty());
  QFile::remove(history_.filePath());
  EXPECT_TRUE(AvailableUpdateRows(history_).empty());
}

TEST_F(AvailableUpdatesTest, DownloadAgainReplacesTheFileAndKeepsTheDownloadTime) {
  DownloadedItem(kPayloadSha256);
  WriteFile("Setup1.21.0.exe", "old");
  server_.SetHandler([](const HttpRequestSeen&) { return Body(kPayload); });

  ASSERT_TRUE(DownloadAgain(*manager_, history_, prompts_, "CORVANTIS"));
  EXPECT_EQ(FileBytes("Setup1.21.0.exe"), kPayload);
  EXPECT_EQ(DataFiles(), QStringList({"history.ini", "Setup1.21.0.exe"}));
  EXPECT_EQ(HistoryText(),
            "[CORVANTIS]\nDate=2010/05/03\nTime=14:05:07\nbUpdateFound=1\nLink=" +
                server_.Url("/files/Setup").toUtf8() +
                "\nName=Setup\nVersion=1.21.0\nDescription=Faster./nSafer.\n"
                "aLastCheckTime=2010/05/01 09:00:00\nSha256=" + kPayloadSha256.toUtf8() +
                "\nbDownloadComplete=1\nTargetFile=" + data_.toUtf8() +
                "/Setup1.21.0.exe\naLastDownloadTime=2010/05/01 09:30:00\n"
                "bExecuted=1\naLastExecuteTime=2010/05/01 09:45:00\n");
  EXPECT_EQ(prompts_.lines, QStringList({"Downloading 25/25 bytes", "Download complete!"}));
  EXPECT_EQ(prompts_.questions, QStringList());
}

// "Download again" where the file's name is a link to a file outside the
// data folder: the download replaces the link; the file outside keeps its
// bytes. A link put there afterwards is not started by "Install again".
TEST_F(AvailableUpdatesTest, DownloadAgainNeverWritesThroughALink) {
  DownloadedItem(kPayloadSha256);
  const QString outside = dir_.filePath("thesis.txt");
  {
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("my thesis");
  }
  const QString target = data_ + "/Setup1.21.0.exe";
  ASSERT_TRUE(QFile::link(outside, target));
  server_.SetHandler([](const HttpRequestSeen&) { return Body(kPayload); });

  ASSERT_TRUE(DownloadAgain(*manager_, history_, prompts_, "CORVANTIS"));
  QFile thesis(outside);
  ASSERT_TRUE(thesis.open(QIODevice::ReadOnly));
  EXPECT_EQ(thesis.readAll(), "my thesis");
  EXPECT_FALSE(QFileInfo(target).isSymLink());
  EXPECT_EQ(FileBytes("Setup1.21.0.exe"), kPayload);
  EXPECT_EQ(DataFiles(), QStringList({"history.ini", "Setup1.21.0.exe"}));

  ASSERT_TRUE(QFile::remove(target));
  ASSERT_TRUE(QFile::link(outside, target));
  prompts_.statuses.clear();
  EXPECT_FALSE(InstallAgain(*manager_, history_, prompts_, "CORVANTIS"));
  EXPECT_EQ(prompts_.statuses, QStringList{target + " was not started: it is a symbolic link."});
  EXPECT_EQ(prompts_.questions, QStringList());
}

// An installer that another account could have written is not started, even
// when it matches its digest.
TEST_F(AvailableUpdatesTest, InstallAgainRefusesAFileOthersCouldHaveWritten) {
  DownloadedItem(kScriptSha256);
  const QString target = data_ + "/Setup1.21.0.exe";
  WriteFile("Setup1.21.0.exe", kScript);
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
  EXPECT_FALSE(InstallAgain(*manager_, history_, prompts_, "CORVANTIS"));
  EXPECT_EQ(prompts_.statuses,
            QStringList{target + " was not started: other users can write to it (mode 0666)."});
  EXPECT_FALSE(QFileInfo::exists(target + ".ran"));

  const std::optional<uid_t> other = testing::OtherAccount();
  if (!other) GTEST_SKIP() << "the case of another account needs root";
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
  ASSERT_EQ(::chown(QFile::encodeName(target).constData(), *other, *other), 0);
  prompts_.statuses.clear();
  EXPECT_FALSE(InstallAgain(*manager_, history_, prompts_, "CORVANTIS"));
  EXPECT_EQ(prompts_.statuses,
            QStringList{target + " was not started: it belongs to another user (uid " +
                        QString::number(*other) + ")."});
  EXPECT_FALSE(QFileInfo::exists(target + ".ran"));
}

TEST_F(AvailableUpdatesTest, AFailedDownloadAgainKeepsTheEarlierFileAndTheItem) {
  struct Case {
    const char* what;
    HttpReplyPlan plan;
    QString status;
  };
  HttpReplyPlan shortBody = Body(QByteArray(100, 'x'));
  shortBody.sendBytes = 40;
  HttpReplyPlan missing = Body("gone");
  missing.status = 404;
  const Case cases[] = {
      {"short", shortBody,
       "Unable to download Setup: the transfer ended after 40 of the 100 bytes announced"},
      {"not found", missing, "Unable to download Setup: the server answered with status 404"},
      {"other file", Body("corvantis update payload?"),
       "Unable to download Setup: the file does not match its SHA-256 digest (expected " +
           kPayloadSha256 + ", got "},
  };
  for (const Case& c : cases) {
    DownloadedItem(kPayloadSha256);
    WriteFile("Setup1.21.0.exe", "old");
    const QByteArray before = HistoryText();
    prompts_.statuses.clear();
    server_.SetHandler([&](const HttpRequestSeen&) { return c.plan; });
    EXPECT_FALSE(DownloadAgain(*manager_, history_, prompts_, "CORVANTIS")) << c.what;
    EXPECT_EQ(FileBytes("Setup1.21.0.exe"), "old") << c.what;
    EXPECT_EQ(DataFiles(), QStringList({"history.ini", "Setup1.21.0.exe"})) << c.what;
    EXPECT_EQ(HistoryText(), before) << c.what;
    ASSERT_EQ(prompts_.statuses.size(), 1) << c.what;
    EXPECT_TRUE(prompts_.statuses[0].startsWith(c.status)) << prompts_.statuses[0].toStdString();
  }
}

TEST_F(AvailableUpdatesTest, ANotDownloadedItemIsDownloadedAndAVanishedOneIsNot) {
  WriteHistory("[CORVANTIS]\nbUpdateFound=1\nLink=" + server_.Url("/files/Setup").toUtf8() +
               "\nName=Setup.EXE\nVersion=2\naLastCheckTime=2010/05/01 09:00:00\n");
  server_.SetHandler([](const HttpRequestSeen&) { return Body(kPayload); });
  ASSERT_TRUE(DownloadAgain(*manager_, history_, prompts_, "CORVANTIS"));
  const ProgramUpdateInfo item = Load("CORVANTIS");
  EXPECT_TRUE(item.bDownloadComplete);
  EXPECT_EQ(item.TargetFile, data_ + "/Setup.EXE");
  // No time was ever recorded for the download; none is made up.
  EXPECT_EQ(item.aLastDownloadTime, "");
  EXPECT_FALSE(item.bExecuted);
  EXPECT_EQ(AvailableUpdateRows(history_).at(0).downloaded, "Y");

  // The drive's section went with a scan while the list still showed it.
  EXPECT_FALSE(DownloadAgain(*manager_, history_, prompts_, "/dev/sr0GONE"));
  EXPECT_EQ(prompts_.statuses.last(),
            "The update for /dev/sr0GONE is no longer in the history; nothing was downloaded.");
  EXPECT_EQ(server_.Requests().size(), 1);
  EXPECT_EQ(history_.Sections(), QStringList({"CORVANTIS"}));
}

TEST_F(AvailableUpdatesTest, InstallAgainStartsAVerifiedFileWithoutAQuestion) {
  DownloadedItem(kScriptSha256);
  WriteFile("Setup1.21.0.exe", kScript);
  // Never started: the item says so before.
  ProgramUpdateInfo before = Load("CORVANTIS");
  before.bExecuted = false;
  ASSERT_TRUE(history_.SaveUpdateInfo(before));

  ASSERT_TRUE(InstallAgain(*manager_, history_, prompts_, "CORVANTIS"));
  EXPECT_EQ(prompts_.questions, QStringList());
  EXPECT_TRUE(WaitForFile(data_ + "/Setup1.21.0.exe.ran"));
  EXPECT_TRUE(manager_->RescanBeforeCheck());
  const ProgramUpdateInfo item = Load("CORVANTIS");
  EXPECT_TRUE(item.bExecuted);
  EXPECT_EQ(item.aLastExecuteTime, "2010/05/01 09:45:00");
  EXPECT_EQ(item.aLastDownloadTime, "2010/05/01 09:30:00");
  EXPECT_EQ(item.Sha256, kScriptSha256);
}

TEST_F(AvailableUpdatesTest, InstallAgainAsksForAFileThatWasNotVerified) {
  struct Case {
    const char* what;
    QString digest;
    QByteArray file;
  };
  const Case cases[] = {
      {"no digest", "", kScript},
      {"changed since", kPayloadSha256, kScript},
      {"malformed digest", "invalid", kScript},
  };
  for (const Case& c : cases) {
    DownloadedItem(c.digest);
    WriteFile("Setup1.21.0.exe", c.file);
    QFile::remove(data_ + "/Setup1.21.0.exe.ran");
    const QByteArray before = HistoryText();
    prompts_.questions.clear();
    prompts_.statuses.clear();

    // No: nothing starts, nothing changes, nothing more is said.
    prompts_.answers = {false};
    EXPECT_FALSE(InstallAgain(*manager_, history_, prompts_, "CORVANTIS")) << c.what;
    EXPECT_EQ(prompts_.questions, QStringList({"Do you want to upgrade now ?"})) << c.what;
    EXPECT_EQ(prompts_.statuses, QStringList()) << c.what;
    EXPECT_EQ(HistoryText(), before) << c.what;

    // Yes: started.
    prompts_.answers = {true};
    EXPECT_TRUE(InstallAgain(*manager_, history_, prompts_, "CORVANTIS")) << c.what;
    EXPECT_EQ(prompts_.questions.size(), 2) << c.what;
    EXPECT_TRUE(WaitForFile(data_ + "/Setup1.21.0.exe.ran")) << c.what;
  }
}

TEST_F(AvailableUpdatesTest, InstallAgainRefusesAnItemWithoutItsFileAndSaysWhy) {
  DownloadedItem(kScriptSha256);
  const QByteArray before = HistoryText();
  EXPECT_FALSE(InstallAgain(*manager_, history_, prompts_, "CORVANTIS"));
  EXPECT_EQ(prompts_.statuses,
            QStringList({"The installer of CORVANTIS is no longer at \"" + data_ +
                         "/Setup1.21.0.exe\"; download it again."}));
  EXPECT_EQ(HistoryText(), before);

  // Found again by a check meanwhile: no longer downloaded.
  WriteFile("Setup1.21.0.exe", kScript);
  WriteHistory("[CORVANTIS]\nbUpdateFound=1\nName=Setup\nVersion=1.22.0\n");
  EXPECT_FALSE(InstallAgain(*manager_, history_, prompts_, "CORVANTIS"));
  EXPECT_EQ(prompts_.statuses.last(),
            "The update for CORVANTIS has not been downloaded; download it first.");
  EXPECT_EQ(prompts_.questions, QStringList());
  EXPECT_FALSE(QFileInfo::exists(data_ + "/Setup1.21.0.exe.ran"));
  EXPECT_FALSE(manager_->RescanBeforeCheck());
}

}  // namespace
}  // namespace corvantis
