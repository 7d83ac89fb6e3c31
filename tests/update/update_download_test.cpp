/*
 * Drives the update manager's check, download and install paths end to end against an HTTP server
 * on the loopback interface. A test first sets the server's handler and the scripted answers, then
 * makes one or more manager calls, and then compares what was left behind: prompt texts, files in
 * the data folder, requests seen by the server and items stored in the history. Texts are compared
 * word for word, so a changed message in the manager shows up here. The clock is fixed and the
 * files live in a temporary folder, which keeps times and paths predictable. Two fixtures share
 * this state, the second adding one optical drive for checks that also ask for firmware.
 */
#include "update/curl_http_client.h"
#include "update/update_manager.h"

#include "support/loopback_http_server.h"
#include "update/recording_prompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace corvantis {
namespace {

using testing::HttpReplyPlan;
using testing::HttpRequestSeen;
using testing::LoopbackHttpServer;
using testing::RecordingPrompts;

// The length shows up in expected progress lines ("Downloading 25/25 bytes") and the digest below
// belongs to these exact bytes, so a change here means changing both.
const QByteArray kPayload = "corvantis update payload\n";  // 25 bytes
// sha256sum of kPayload.
const QString kPayloadSha256 = "9dd387cc3fc42e2c8d53591a578dabe345aa8c0e475e48a7fd93dfc4e8b3dee7";
// Has the 64 hex digits of a real digest, so a download checked against it fails in the comparison
// with kPayloadSha256 and not because of its form.
const QString kOtherSha256 = "0000000000000000000000000000000000000000000000000000000000000000";

// Leaves the status and announced length at the plan's defaults; tests that need a broken reply
// alter the returned copy.
HttpReplyPlan Body(const QByteArray& body) {
  HttpReplyPlan plan;
  plan.body = body;
  plan.contentType = "application/octet-stream";
  return plan;
}

TEST(UpdateFileNameTest, NameWithExeOrNameVersionAndExe) {
  // An upper-case ".EXE" in the name means it is used as it stands and the version is dropped. It
  // need not be at the end: "evil.EXE:stream" in the refusal table further down gets nothing
  // appended either.
  EXPECT_EQ(UpdateFileName("CorvantisSetup.EXE", "1.2"), "CorvantisSetup.EXE");
  EXPECT_EQ(UpdateFileName("Setup", "1.21.0"), "Setup1.21.0.exe");
  // The match is case-sensitive: a lower-case ".exe" does not count, so the version and a second
  // ".exe" are appended.
  EXPECT_EQ(UpdateFileName("setup.exe", "1.0"), "setup.exe1.0.exe");
}

// Gives each test a new temporary folder, history, server and manager, so no stored item or file
// carries over from one test to the next. The data folder lies one level below the temporary
// folder, which lets a test see a file that escaped through "../".
class UpdateDownloadTest : public ::testing::Test {
 protected:
  // The fixed time is what later appears in stored items as "2010/05/03 14:05:07".
  UpdateDownloadTest()
      : clock_(QDateTime(QDate(2010, 5, 3), QTime(14, 5, 7), Qt::UTC)),
        data_(dir_.path() + "/data"),
        history_(HistoryFilePath(dir_.path()), clock_, TimeStampSeparators{}) {
    QDir().mkpath(data_);
    // The limits are filled in before the client factory is made from them, which is why manager_
    // is created in the body and not in the initialiser list. Five seconds is also well above the
    // one second allowed in the cancel test, so a stall timeout cannot pass for a cancel there.
    limits_.stallMs = 5000;
    limits_.maxDownloadBytes = 100000;
    // "1.20.6" is the version the offered "1.21.0" is compared with. Both server entries name the
    // same loopback server, so handlers have to tell application from firmware requests by the
    // request target.
    manager_ = std::make_unique<UpdateManager>(CurlHttpClientFactory(limits_), prompts_, history_,
                                               data_, "1.20.6",
                                               UpdateServers{server_.HostAndPort(), server_.HostAndPort()});
  }

  // The link ends in "setup.bin" whatever the name, so a saved file called "Setup1.21.0.exe" shows
  // that the local name comes from Name and Version and not from the link.
  ProgramUpdateInfo Item(const QString& name, const QString& version) const {
    ProgramUpdateInfo info;
    ResetUpdateInfo(info, "CORVANTIS");
    info.Link = server_.Url("/files/setup.bin");
    info.Name = name;
    info.Version = version;
    return info;
  }
  // Hidden files are listed too, so a leftover partial file with a leading dot would not go
  // unnoticed.
  QStringList DataFiles() const {
    return QDir(data_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // Looks in the parent of the data folder, where a name such as "../evil1.exe" would end up if it
  // were accepted.
  QStringList OuterFiles() const {
    return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  // The order of these members matters. data_ and history_ are initialised from dir_ and clock_,
  // which must exist by then, and manager_ comes last so that it is destroyed before the prompts,
  // history and server it works with.
  QTemporaryDir dir_;
  ManualWallClock clock_;
  QString data_;
  UpdateHistory history_;
  HttpLimits limits_;
  RecordingPrompts prompts_;
  LoopbackHttpServer server_;
  std::unique_ptr<UpdateManager> manager_;
};

TEST_F(UpdateDownloadTest, AFileMatchingItsDigestIsSavedUnderItsName) {
  server_.SetHandler([](const HttpRequestSeen&) { return Body(kPayload); });
  ProgramUpdateInfo info = Item("Setup", "1.21.0");
  // Asserted rather than expected, because the checks below open the file this call saves.
  ASSERT_TRUE(manager_->DownloadUpdate(info, kPayloadSha256));
  EXPECT_EQ(info.TargetFile, data_ + "/Setup1.21.0.exe");
  EXPECT_EQ(DataFiles(), QStringList({"Setup1.21.0.exe"}));
  QFile file(info.TargetFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), kPayload);
  EXPECT_EQ(prompts_.lines, QStringList({"Downloading 25/25 bytes", "Download complete!"}));
}

TEST_F(UpdateDownloadTest, AFileThatDoesNotMatchItsDigestIsDeleted) {
  server_.SetHandler([](const HttpRequestSeen&) { return Body(kPayload); });
  ProgramUpdateInfo info = Item("Setup", "1.21.0");
  EXPECT_FALSE(manager_->DownloadUpdate(info, kOtherSha256));
  // After a failure the item names no file, so nothing later can try to start the one that was
  // deleted.
  EXPECT_EQ(info.TargetFile, "");
  EXPECT_TRUE(DataFiles().isEmpty());
  const QString failure = "Unable to download Setup: the file does not match its SHA-256 digest "
                          "(expected " + kOtherSha256 + ", got " + kPayloadSha256 + ")";
  EXPECT_EQ(prompts_.statuses, QStringList({failure}));
  // The log says it too, under the progress line that reads like a success.
  EXPECT_EQ(prompts_.lines, QStringList({"Downloading 25/25 bytes", failure}));
}

TEST_F(UpdateDownloadTest, HostileFileNamesAreRefusedBeforeAnyRequest) {
  struct Case {
    QString name;
    QString version;
    QString status;
  };
  // The check applies to the finished file name, after name, version and ending are joined:
  // "Setup" with "1.0/../../x" is refused for its version. Where several reasons fit, the rows fix
  // which is reported: "../evil1.exe" also begins with a dot but is named for its separator, and
  // "C:evil.EXE" also holds ':' but is named for its drive letter. Control characters are shown as
  // '?', which keeps the status on one line.
  const Case cases[] = {
      {"../evil", "1", "Unable to download ../evil: the file name \"../evil1.exe\" is refused: it holds a path separator"},
      {"..\\evil.EXE", "", "Unable to download ..\\evil.EXE: the file name \"..\\evil.EXE\" is refused: it holds a path separator"},
      {"Setup", "1.0/../../x", "Unable to download Setup: the file name \"Setup1.0/../../x.exe\" is refused: it holds a path separator"},
      {"evil..EXE", "", "Unable to download evil..EXE: the file name \"evil..EXE\" is refused: it holds \"..\""},
      {"C:evil.EXE", "", "Unable to download C:evil.EXE: the file name \"C:evil.EXE\" is refused: it begins with a drive letter"},
      {"evil.EXE:stream", "", "Unable to download evil.EXE:stream: the file name \"evil.EXE:stream\" is refused: it holds ':'"},
      {".profile", "1", "Unable to download .profile: the file name \".profile1.exe\" is refused: it begins with a dot"},
      {"ev\nil", "1", "Unable to download ev?il: the file name \"ev?il1.exe\" is refused: it holds a control character"},
      {"Setup", "1\r", "Unable to download Setup: the file name \"Setup1?.exe\" is refused: it holds a control character"},
      {"", "", "Unable to download : the file name \".exe\" is refused: it begins with a dot"},
  };
  server_.SetHandler([](const HttpRequestSeen&) { return Body(kPayload); });
  for (const Case& c : cases) {
    // The whole list is compared in each round, so the status of the round before has to go first.
    prompts_.statuses.clear();
    ProgramUpdateInfo info = Item(c.name, c.version);
    EXPECT_FALSE(manager_->DownloadUpdate(info, kPayloadSha256)) << c.name.toStdString();
    EXPECT_EQ(prompts_.statuses, QStringList({c.status}));
  }
  // The handler would have delivered a file with the right digest, so an empty request list shows
  // the name was refused before any connection was used.
  EXPECT_TRUE(server_.Requests().isEmpty());
  EXPECT_TRUE(DataFiles().isEmpty());
  EXPECT_TRUE(OuterFiles().isEmpty());
}

TEST_F(UpdateDownloadTest, ShortOrOversizedTransfersLeaveNoFile) {
  struct Case {
    const char* what;
    HttpReplyPlan plan;
    QString problem;
  };
  HttpReplyPlan shortBody = Body(QByteArray(100, 'x'));
  // Announces 100 bytes but sends 40, so the shortfall can be told only by comparing the count
  // received with the length announced.
  shortBody.sendBytes = 40;
  // One byte over the limit of 100000 set in the fixture.
  HttpReplyPlan announcedTooLong = Body(QByteArray(100001, 'x'));
  HttpReplyPlan unannouncedTooLong = Body(QByteArray(100001, 'x'));
  // This reply goes out without a usable announced length. The limit is then reached while
  // counting received bytes, which gives a different message from the announced case.
  unannouncedTooLong.contentLength = -2;
  HttpReplyPlan notFound = Body("gone");
  notFound.status = 404;
  const Case cases[] = {
      {"short", shortBody, "the transfer ended after 40 of the 100 bytes announced"},
      {"announced too long", announcedTooLong,
       "the server announced 100001 bytes, more than the limit of 100000"},
      {"unannounced too long", unannouncedTooLong,
       "the answer is longer than the limit of 100000 bytes"},
  };
  for (const Case& c : cases) {
    // An earlier file of the same name is gone as well, never half replaced.
    QFile old(data_ + "/Setup1.21.0.exe");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The handler refers to the loop's current case and not to a copy. It is replaced in the next
    // round, and once more after the loop, before another request is made.
    server_.SetHandler([&](const HttpRequestSeen&) { return c.plan; });
    ProgramUpdateInfo info = Item("Setup", "1.21.0");
    // No digest is passed, so the failure comes from the transfer alone.
    EXPECT_FALSE(manager_->DownloadUpdate(info)) << c.what;
    // Statuses pile up over the rounds here, so the last one is compared. value() returns an empty
    // string for index -1, so a missing status fails the comparison instead of reading out of
    // range.
    EXPECT_EQ(prompts_.statuses.value(prompts_.statuses.size() - 1),
              "Unable to download Setup: " + c.problem) << c.what;
    EXPECT_TRUE(DataFiles().isEmpty()) << c.what;
  }
  server_.SetHandler([&](const HttpRequestSeen&) { return notFound; });
  ProgramUpdateInfo info = Item("Setup", "1.21.0");
  EXPECT_FALSE(manager_->DownloadUpdate(info));
  EXPECT_TRUE(DataFiles().isEmpty());
}

// Where there is no private data folder, nothing is fetched and the status
// says why (never the shared temporary folder in its place).
TEST_F(UpdateDownloadTest, WithoutADataFolderNothingIsDownloaded) {
  server_.SetHandler([](const HttpRequestSeen&) { return Body(kPayload); });
  // A second manager with an empty data folder path. It reports to the same prompts and server as
  // manager_, so the fixture's records can be checked as usual.
  UpdateManager manager(CurlHttpClientFactory(limits_), prompts_, history_, QString(), "1.20.6",
                        UpdateServers{server_.HostAndPort(), server_.HostAndPort()});
  ProgramUpdateInfo info = Item("Setup", "1.21.0");
  EXPECT_FALSE(manager.DownloadUpdate(info, kPayloadSha256));
  EXPECT_EQ(info.TargetFile, "");
  EXPECT_EQ(prompts_.statuses,
            QStringList{"Unable to download Setup: there is no private folder for downloads "
                        "(see the notes before)"});
  EXPECT_TRUE(server_.Requests().isEmpty());
}

TEST_F(UpdateDownloadTest, LinksThatAreNoHttpAddressAreRefused) {
  server_.SetHandler([](const HttpRequestSeen&) { return Body(kPayload); });
  struct Case {
    QString link;
    QString shown;
  };
  const Case cases[] = {
      {"file:///etc/passwd", "file:///etc/passwd"},
      {"ftp://" + server_.HostAndPort() + "/a.exe", "ftp://" + server_.HostAndPort() + "/a.exe"},
      {"NULL", "NULL"},
      {server_.Url("/a\r\nHost: evil"), server_.Url("/a??Host: evil")},
  };
  for (const Case& c : cases) {
    prompts_.statuses.clear();
    ProgramUpdateInfo info = Item("Setup", "1");
    info.Link = c.link;
    EXPECT_FALSE(manager_->DownloadUpdate(info)) << c.link.toStdString();
    EXPECT_EQ(prompts_.statuses, QStringList({"Unable to download Setup: the download link \"" +
                                              c.shown + "\" is no http address"}));
  }
  EXPECT_TRUE(server_.Requests().isEmpty());
  EXPECT_TRUE(DataFiles().isEmpty());
}

TEST_F(UpdateDownloadTest, CancelDuringADownloadEndsItWithinASecond) {
  HttpReplyPlan dripping = Body(QByteArray(90000, 'x'));
  // Announces 90000 bytes, which is under the limit, sends 5000 and then goes silent. That is
  // enough for a progress line but not for an end of the transfer, so the cancel is what ends the
  // call.
  dripping.sendBytes = 5000;
  dripping.stallAfter = true;
  server_.SetHandler([&](const HttpRequestSeen&) { return dripping; });
  // The cancel is requested from inside the progress callback, while DownloadUpdate is still
  // running.
  prompts_.onLine = [&](const QString& line) {
    if (line.startsWith("Downloading")) manager_->RequestCancel();
  };
  ProgramUpdateInfo info = Item("Setup", "1.21.0");
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(manager_->DownloadUpdate(info));
  EXPECT_LT(timer.elapsed(), 1000);
  EXPECT_EQ(prompts_.statuses, QStringList({"Unable to download Setup: cancelled"}));
  EXPECT_TRUE(DataFiles().isEmpty());
}

// Answers of a server with a newer build whose file is kPayload.
void ServeNewBuild(LoopbackHttpServer& server, const QString& sha256) {
  // The handler is called after this function has returned, so it holds the digest by value; the
  // server is held by reference and has to outlive its handler. The offered name contains ".EXE",
  // so the file is saved without the version in its name.
  server.SetHandler([&server, sha256](const HttpRequestSeen& request) {
    if (request.target.startsWith("/files/")) return Body(kPayload);
    HttpReplyPlan page;
    page.body = "<span>APP_LINK=" + server.Url("/files/CorvantisSetup.EXE").toUtf8() +
                "</span><span>APP_NAME=CorvantisSetup.EXE</span><span>APP_VER=1.21.0</span>"
                "<span>APP_SHA256=" + sha256.toUtf8() + "</span>";
    return page;
  });
}

TEST_F(UpdateDownloadTest, ADownloadingCheckRecordsTheVerifiedFile) {
  // The page gives the digest in upper case, yet the report and the stored item hold it in lower
  // case, so comparison must not depend on the case the server used.
  ServeNewBuild(server_, kPayloadSha256.toUpper());
  const UpdateCheckReport report = manager_->CheckForUpdates(CheckMode::Download);
  ASSERT_EQ(report.items.size(), 1u);
  EXPECT_TRUE(report.items[0].downloaded);
  EXPECT_TRUE(report.items[0].verified);
  EXPECT_EQ(report.items[0].sha256, kPayloadSha256);
  ProgramUpdateInfo stored;
  history_.LoadUpdateInfo(stored, "CORVANTIS");
  EXPECT_TRUE(stored.bUpdateFound);
  EXPECT_TRUE(stored.bDownloadComplete);
  // Download mode stops once the file is saved; it is not started.
  EXPECT_FALSE(stored.bExecuted);
  EXPECT_EQ(stored.TargetFile, data_ + "/CorvantisSetup.EXE");
  EXPECT_EQ(stored.aLastDownloadTime, "2010/05/03 14:05:07");
  // The digest stays with the item, for a later download or start.
  EXPECT_EQ(stored.Sha256, kPayloadSha256);
  // The first flag stands for an item still to be downloaded, the second for one ready to install.
  // The single item has moved from the first to the second.
  EXPECT_EQ(prompts_.entries, (UpdateMenuState{false, true}));
}

TEST_F(UpdateDownloadTest, TheTrayDownloadChecksTheDigestTheItemWasFoundWith) {
  server_.SetHandler([](const HttpRequestSeen&) { return Body(kPayload); });
  // One stored item has a wrong digest and one the right one, while the server sends both the same
  // bytes. The digest saved with each item is therefore what decides.
  for (const auto& [section, digest] : {std::pair{QString("CORVANTIS"), kOtherSha256},
                                        std::pair{QString("/dev/sr0DRIVE"), kPayloadSha256}}) {
    ProgramUpdateInfo info = Item(section == "CORVANTIS" ? "Setup" : "Flash", "2");
    info.section = section;
    info.foundGroupPresent = info.bUpdateFound = true;
    info.Sha256 = digest;
    ASSERT_TRUE(history_.SaveUpdateInfo(info));
  }
  // One failed item makes the whole call return false, although the other is downloaded and
  // recorded.
  EXPECT_FALSE(manager_->DownloadPending());
  ProgramUpdateInfo stored;
  history_.LoadUpdateInfo(stored, "CORVANTIS");
  EXPECT_FALSE(stored.bDownloadComplete);
  history_.LoadUpdateInfo(stored, "/dev/sr0DRIVE");
  EXPECT_TRUE(stored.bDownloadComplete);
  // "Setup2.exe" was removed after its mismatch; only the file with the matching digest remains.
  EXPECT_EQ(DataFiles(), QStringList({"Flash2.exe"}));
  EXPECT_TRUE(prompts_.statuses.contains(
      "Unable to download Setup: the file does not match its SHA-256 digest (expected " +
      kOtherSha256 + ", got " + kPayloadSha256 + ")"));
}

TEST_F(UpdateDownloadTest, ADigestMismatchInACheckLeavesTheItemFound) {
  ServeNewBuild(server_, kOtherSha256);
  const UpdateCheckReport report = manager_->CheckForUpdates(CheckMode::Install);
  EXPECT_FALSE(report.items.at(0).downloaded);
  ProgramUpdateInfo stored;
  history_.LoadUpdateInfo(stored, "CORVANTIS");
  EXPECT_TRUE(stored.bUpdateFound);
  EXPECT_FALSE(stored.bDownloadComplete);
  EXPECT_EQ(stored.TargetFile, "");
  EXPECT_TRUE(DataFiles().isEmpty());
  // The item counts as still to be downloaded, so the menu offers it again, and with nothing to
  // start the window is not asked to close.
  EXPECT_EQ(prompts_.entries, (UpdateMenuState{true, false}));
  EXPECT_EQ(prompts_.closeRequests, 0);
}

// A program for this system that leaves "<its path>.ran" behind.
QString WriteScript(const QString& path) {
  // The file gets no execute permission here, so RunInstaller has to add it. It is closed when
  // this object goes out of scope, which must come before the start: Linux refuses to execute a
  // file that is still open for writing.
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write("#!/bin/sh\ntouch \"$0.ran\"\n");
  return path;
}

TEST_F(UpdateDownloadTest, AVerifiedInstallerIsStartedExecutableForTheUserOnly) {
  const QString path = WriteScript(data_ + "/Flash.exe");
  // Starts out readable for group and others, so the check below shows that these rights are taken
  // away and not merely left unset.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                  QFile::ReadOther);
  EXPECT_TRUE(manager_->RunInstaller(path, true, false, true));
  // Looked for without a wait, so this call must not return before the script has run.
  // InstallPending further down does not wait, and its test has to poll.
  EXPECT_TRUE(QFileInfo::exists(path + ".ran"));
  const QFile::Permissions permissions = QFileInfo(path).permissions();
  EXPECT_TRUE(permissions.testFlag(QFile::ExeOwner));
  EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
  // A started installer leaves a mark that makes the next check rescan the drives first; the tests
  // where nothing starts expect it to stay unset.
  EXPECT_TRUE(manager_->RescanBeforeCheck());
}

TEST_F(UpdateDownloadTest, AnUnverifiedInstallerNeedsAYes) {
  const QString path = WriteScript(data_ + "/Flash.exe");
  // Differs from the call in the test above only in the last argument, which says whether the
  // digest was verified. With the third argument false there is no question either, so the file is
  // refused with a status.
  EXPECT_FALSE(manager_->RunInstaller(path, true, false, false));
  EXPECT_EQ(prompts_.statuses,
            QStringList({path + " was not started: its digest could not be verified. Start it "
                                "from Install Updates, which asks first."}));
  prompts_.answers = {false};
  // With the third argument true the same file leads to a question, and here the scripted answer
  // is no. The list below holds one question, so the first call asked none.
  EXPECT_FALSE(manager_->RunInstaller(path, true, true, false));
  EXPECT_EQ(prompts_.questions, QStringList({"Do you want to upgrade now ?"}));
  EXPECT_FALSE(QFileInfo::exists(path + ".ran"));
  EXPECT_FALSE(manager_->RescanBeforeCheck());
}

TEST_F(UpdateDownloadTest, AWindowsProgramIsNotStartedAndTheStatusNamesTheFile) {
  const QString path = data_ + "/CorvantisSetup.EXE";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The leading "MZ" marks a Windows program. The content decides and not the ending, as the shell
  // scripts named ".exe" in other tests do start. The length is given because the data holds zero
  // bytes, at which a plain string write would stop.
  file.write("MZ\x90\0\3\0\0\0", 8);
  file.close();
  EXPECT_FALSE(manager_->RunInstaller(path, false, false, true));
  EXPECT_EQ(prompts_.statuses,
            QStringList({path + " could not be started: it is a Windows program, which this "
                                "system cannot run. The file is kept there."}));
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_FALSE(manager_->RescanBeforeCheck());
}

TEST_F(UpdateDownloadTest, InstallUpdatesAsksForEachItemAndKeepsTheRefusedOne) {
  const QString first = WriteScript(data_ + "/First.exe");
  const QString second = WriteScript(data_ + "/Second.exe");
  for (const auto& [section, target] : {std::pair{QString("CORVANTIS"), first},
                                        std::pair{QString("/dev/sr0DRIVE"), second}}) {
    ProgramUpdateInfo info;
    ResetUpdateInfo(info, section);
    info.foundGroupPresent = info.downloadGroupPresent = true;
    info.bUpdateFound = info.bDownloadComplete = true;
    info.TargetFile = target;
    ASSERT_TRUE(history_.SaveUpdateInfo(info));
  }
  // Answers are used up in the order of the questions: the no goes to First.exe, the yes to
  // Second.exe. A refusal makes the call return false but does not keep the next item from being
  // offered.
  prompts_.answers = {false, true};
  EXPECT_FALSE(manager_->InstallPending());
  EXPECT_EQ(prompts_.questions,
            QStringList({"Do you want to upgrade now ?", "Do you want to upgrade now ?"}));
  ProgramUpdateInfo stored;
  history_.LoadUpdateInfo(stored, "CORVANTIS");
  EXPECT_FALSE(stored.bExecuted);
  history_.LoadUpdateInfo(stored, "/dev/sr0DRIVE");
  EXPECT_TRUE(stored.bExecuted);
  EXPECT_EQ(stored.aLastExecuteTime, "2010/05/03 14:05:07");
  // The second installer really ran (it is not waited for).
  QElapsedTimer timer;
  // Polls every 20 ms for at most five seconds, because the installer runs on its own after the
  // call has returned.
  timer.start();
  while (!QFileInfo::exists(second + ".ran") && timer.elapsed() < 5000) QThread::msleep(20);
  EXPECT_TRUE(QFileInfo::exists(second + ".ran"));
  EXPECT_FALSE(QFileInfo::exists(first + ".ran"));
  // The refused item is still ready to install, so its menu entry stays on.
  EXPECT_EQ(prompts_.entries, (UpdateMenuState{false, true}));
}

}  // namespace
}  // namespace corvantis

namespace corvantis {
namespace {

TEST_F(UpdateDownloadTest, TheAlertOfAMinimisedWindowTellsWhatReallyHappened) {
  struct Case {
    CheckMode mode;
    bool app;
    bool firmware;
    QString sha256;
    QString alert;  // empty: none
    int trayImage;
  };
  // Each row pairs what the server offers with the one alert expected. The mode alone does not
  // decide the text: with a wrong digest, Download falls back to the wording of Record, and
  // Install uses the wording of Download because the payload is no program that can be started.
  const Case cases[] = {
      {CheckMode::Record, true, true, kPayloadSha256,
       "There are new version of Corvantis and Firmware for your system, please check the updates !", 3},
      {CheckMode::Record, true, false, kPayloadSha256,
       "There are new version of Corvantis, please check the update !", 3},
      {CheckMode::Record, false, true, kPayloadSha256,
       "There are new version of Firmware, please check the update !", 3},
      {CheckMode::Record, false, false, kPayloadSha256, "", 0},
      {CheckMode::Download, true, true, kPayloadSha256,
       "There are new version of Corvantis and Firmware for your system, and they were downloaded "
       "complete. Please chick to start installation !", 3},
      {CheckMode::Download, false, true, kPayloadSha256,
       "There are new version of Firmware, and it was downloaded complete. Please chick to start "
       "installation !", 3},
      // A download that failed is not announced as downloaded.
      {CheckMode::Download, false, true, kOtherSha256,
       "There are new version of Firmware, please check the update !", 3},
      // Files this system cannot start are not announced as installed.
      {CheckMode::Install, true, true, kPayloadSha256,
       "There are new version of Corvantis and Firmware for your system, and they were downloaded "
       "complete. Please chick to start installation !", 3},
  };
  DriveSlot drive;
  drive.RootPath = "/dev/sr0";
  drive.Vendor = "HL-DT-ST";
  drive.Product = "DVDRAM GH24NSD1 ";
  drive.Revision = "LG00";
  manager_->SetDriveSource([drive] { return std::vector<DriveSlot>{drive}; });
  prompts_.minimised = true;
  int row = 0;
  for (const Case& c : cases) {
    // Without this, items stored by one row would still be known in the next and could change its
    // alert.
    QFile::remove(history_.filePath());
    prompts_.alerts.clear();
    // No row expects -1, so a check that leaves the tray image alone fails here instead of passing
    // on the value of the row before.
    prompts_.trayImage = -1;
    server_.SetHandler([&](const HttpRequestSeen& request) {
      if (request.target.startsWith("/files/")) return Body(kPayload);
      const bool app = request.target.contains("AppDownload");
      HttpReplyPlan page;
      // The condition picks the flag that belongs to the request, application or firmware; if it
      // is off, the page carries the link "NULL", which counts as no update.
      if (app ? !c.app : !c.firmware) {
        page.body = "<span>APP_LINK=NULL</span>";
        return page;
      }
      page.body = "<span>APP_LINK=" + server_.Url(app ? "/files/a" : "/files/f").toUtf8() +
                  "</span><span>APP_NAME=" + (app ? "Setup" : "Flash") +
                  "</span><span>APP_VER=9.9</span><span>APP_SHA256=" + c.sha256.toUtf8() +
                  "</span>";
      return page;
    });
    manager_->CheckForUpdates(c.mode);
    // An empty alert in the table means an empty list, not a list holding an empty text.
    EXPECT_EQ(prompts_.alerts, c.alert.isEmpty() ? QStringList() : QStringList({c.alert}))
        << "row " << row;
    EXPECT_EQ(prompts_.trayImage, c.trayImage) << "row " << row;
    ++row;
  }
}

}  // namespace
}  // namespace corvantis

namespace corvantis {
namespace {

// A server with a newer build (its file a program for this system that leaves
// "<its path>.ran" behind) and newer firmware for every drive.
void ServeBuildAndFirmware(LoopbackHttpServer& server, const QByteArray& file) {
  // The pages carry no digest, so these downloads cannot be verified. The names lack ".EXE", so
  // version and ending are appended, giving "CorvantisSetup1.21.0.exe". The description comes back
  // as the "Notes." part of the questions.
  server.SetHandler([&server, file](const HttpRequestSeen& request) {
    if (request.target.startsWith("/files/")) return Body(file);
    const bool app = request.target.contains("AppDownload");
    HttpReplyPlan page;
    page.body = "<span>APP_LINK=" + server.Url(app ? "/files/a" : "/files/f").toUtf8() +
                "</span><span>APP_NAME=" + (app ? "CorvantisSetup" : "Flash") +
                "</span><span>APP_VER=" + (app ? "1.21.0" : "LG01") +
                "</span><span>APP_DESCRIPTION_1=Notes.</span>";
    return page;
  });
}

const QByteArray kScript = "#!/bin/sh\ntouch \"$0.ran\"\n";

// The base constructor has already created manager_ when this one runs, so the drive source can be
// set on it. The source returns its own copy of the drive on each call.
class InteractiveCheckTest : public UpdateDownloadTest {
 protected:
  InteractiveCheckTest() {
    DriveSlot drive;
    drive.RootPath = "/dev/sr0";
    drive.Vendor = "HL-DT-ST";
    drive.Product = "DVDRAM GH24NSD1 ";
    drive.Revision = "LG00";
    manager_->SetDriveSource([drive] { return std::vector<DriveSlot>{drive}; });
  }
  // Root path, vendor, product and revision joined with nothing between them. The space before
  // "LG00" is the one at the end of the product text, so trimming that text would change the key
  // under which the item is stored.
  static constexpr const char* kSection = "/dev/sr0HL-DT-STDVDRAM GH24NSD1 LG00";
};

TEST_F(InteractiveCheckTest, CancelOnTheQuestionsKeepsBothItemsFound) {
  ServeBuildAndFirmware(server_, kScript);
  prompts_.answers = {false, false};
  manager_->CheckForUpdates(CheckMode::Interactive);
  EXPECT_EQ(prompts_.interactiveStarts, 1);
  // The prompts record each dialog as one string with its parts divided by '|'. Declining the
  // application does not end the check: the firmware question still follows.
  EXPECT_EQ(prompts_.questions,
            QStringList({"New update found|There is a newer version available : CorvantisSetup "
                         "v1.21.0 , do you want to download it ?|View release note|Notes.|"
                         "Corvantis needs your feedback",
                         "New update found|There is a newer f/w available : LG01 for " +
                             QString(kSection) +
                             " , do you want to download and execute it ?|View release note|"
                             "Notes.|Corvantis needs your feedback"}));
  EXPECT_EQ(prompts_.masterMessages, QStringList({"Checking updates for Corvantis ...",
                                                  "Checking updates for Firmware ..."}));
  EXPECT_EQ(prompts_.checkControls, QStringList({"disabled", "enabled"}));
  EXPECT_EQ(history_.RefreshUpdateMenu(), (UpdateMenuState{true, false}));
  EXPECT_TRUE(prompts_.information.isEmpty());  // a pending download: no "No newer updates."
  EXPECT_TRUE(DataFiles().isEmpty());
  // A check that ends without starting the setup restarts the countdown once; the next test
  // expects none when the setup was started.
  EXPECT_EQ(prompts_.countdownRestarts, 1);
}

TEST_F(InteractiveCheckTest, YesToEverythingStartsTheSetupAndClosesTheWindow) {
  ServeBuildAndFirmware(server_, kScript);
  prompts_.answers = {true, true};  // download it; upgrade now
  manager_->CheckForUpdates(CheckMode::Interactive);
  EXPECT_EQ(prompts_.questions.value(1), "Do you want to upgrade now ?");
  // Starting the setup ends the check and asks the window to close, so the second answer is the
  // last one used.
  EXPECT_EQ(prompts_.questions.size(), 2);  // the check ended with the setup: no firmware
  EXPECT_EQ(prompts_.closeRequests, 1);
  EXPECT_EQ(prompts_.countdownRestarts, 0);
  ProgramUpdateInfo stored;
  history_.LoadUpdateInfo(stored, "CORVANTIS");
  EXPECT_TRUE(stored.bDownloadComplete);
  EXPECT_TRUE(stored.bExecuted);
  EXPECT_EQ(stored.TargetFile, data_ + "/CorvantisSetup1.21.0.exe");
  // Reading the mark does not clear it: the check further down still rescans.
  EXPECT_TRUE(manager_->RescanBeforeCheck());
  QElapsedTimer timer;
  timer.start();
  while (!QFileInfo::exists(stored.TargetFile + ".ran") && timer.elapsed() < 5000) QThread::msleep(20);
  EXPECT_TRUE(QFileInfo::exists(stored.TargetFile + ".ran"));
  // The next check rescans the drives first.
  prompts_.answers = {false, false};
  manager_->CheckForUpdates(CheckMode::Interactive);
  EXPECT_EQ(prompts_.rescans, 1);
  // Just the first two statuses are compared: the rescan message and the empty text that clears it
  // again.
  EXPECT_EQ(prompts_.statuses.mid(0, 2), QStringList({"Rescanning device...", ""}));
}

TEST_F(InteractiveCheckTest, ClosingThePanelEndsTheCheckAtItsNextStep) {
  ServeBuildAndFirmware(server_, kScript);
  // The cancel comes during the first request, so there is no question and no firmware request
  // after it.
  prompts_.onLine = [this](const QString& line) {
    if (line == ">> Connected.") manager_->RequestCancel();
  };
  const UpdateCheckReport report = manager_->CheckForUpdates(CheckMode::Interactive);
  EXPECT_TRUE(report.cancelled);
  EXPECT_TRUE(prompts_.questions.isEmpty());
  EXPECT_EQ(server_.Requests().size(), 1);  // no firmware request after the cancel
  EXPECT_TRUE(prompts_.information.isEmpty());
  EXPECT_EQ(prompts_.checkControls, QStringList({"disabled", "enabled"}));
  EXPECT_EQ(prompts_.countdownRestarts, 1);
  // A cancelled check stores nothing, so the history has no section for either item.
  EXPECT_TRUE(history_.Sections().isEmpty());
}

TEST_F(InteractiveCheckTest, ATrayDownloadThatFailsForOneItemStillMarksTheOther) {
  // The failing drive item is saved first and is also handled first, so the second download shows
  // that a failure does not stop the loop.
  for (const auto& [section, link] :
       {std::pair{QString(kSection), server_.Url("/files/missing")},
        std::pair{QString("CORVANTIS"), server_.Url("/files/good")}}) {
    ProgramUpdateInfo info;
    ResetUpdateInfo(info, section);
    info.foundGroupPresent = true;
    info.bUpdateFound = true;
    info.Link = link;
    info.Name = section == "CORVANTIS" ? "Setup" : "Flash";
    info.Version = "2";
    info.Description = "kept";
    ASSERT_TRUE(history_.SaveUpdateInfo(info));
  }
  server_.SetHandler([](const HttpRequestSeen& request) {
    return request.target == "/files/good" ? Body(kPayload) : HttpReplyPlan::Status(404, "gone");
  });
  EXPECT_FALSE(manager_->DownloadPending());
  ProgramUpdateInfo stored;
  history_.LoadUpdateInfo(stored, "CORVANTIS");
  EXPECT_TRUE(stored.bDownloadComplete);
  EXPECT_EQ(stored.TargetFile, data_ + "/Setup2.exe");
  // Recording a finished download must keep the item's other fields, such as its description.
  EXPECT_EQ(stored.Description, "kept");
  history_.LoadUpdateInfo(stored, kSection);
  EXPECT_FALSE(stored.bDownloadComplete);
  // Traces both items: the failed one gives its start, the reason and a short closing line, while
  // the successful one ends with an empty text that clears the status.
  EXPECT_EQ(prompts_.statuses,
            QStringList({"Downloading Flash",
                         "Unable to download Flash: the server answered with status 404",
                         "Unable to download Flash", "Downloading Setup", ""}));
  // Both entries are on, as Flash still has to be downloaded while Setup is ready to install.
  EXPECT_EQ(prompts_.entries, (UpdateMenuState{true, true}));
  EXPECT_EQ(DataFiles(), QStringList({"Setup2.exe"}));
}

}  // namespace
}  // namespace corvantis
