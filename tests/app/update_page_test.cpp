/*
 * Drives the update page of a real main window against an HTTP server on the loopback interface
 * and checks the whole path from a click or timer to the saved file. Each window test sets its
 * drives and a server handler before it makes the window, and the handler picks its reply from the
 * start of the request target. A check or download started by a click runs to its end inside that
 * call, so whatever must happen meanwhile hangs on a timer, a prompt callback or the handler.
 * Results are read from the recorded prompts, the tray entries, the server's request list and the
 * history file. The last test needs no window and covers the parsing of the server options.
 */
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/desktop_alert.h"
#include "app/update_page.h"
#include "app/web_message_panel.h"
#include "app/window_options.h"
#include "common/registry.h"
#include "support/loopback_http_server.h"
#include "update/curl_http_client.h"
#include "window_fixture.h"

namespace corvantis {
namespace {

using testing::HttpReplyPlan;
using testing::HttpRequestSeen;
using testing::LoopbackHttpServer;

// Compared byte for byte with the saved file. The tests that serve it stop before the install, so
// it need not be a program that runs.
const QByteArray kSetupBytes = "MZ setup program of the test";

// Sets only the body and leaves the rest of the plan at its defaults; a caller can still change
// the result, as the stalled download below does.
HttpReplyPlan Page(const QByteArray& body) {
  HttpReplyPlan plan;
  plan.body = body;
  return plan;
}

// Puts each field into a span of its own as KEY=value. Answer("NULL", "", "") gives APP_LINK=NULL
// with empty name and version, which the handlers here use for "nothing newer".
QByteArray Answer(const QByteArray& link, const QByteArray& name, const QByteArray& version) {
  return "<html><body><span>APP_LINK=" + link + "</span><span>APP_NAME=" + name +
         "</span><span>APP_VER=" + version + "</span><span>APP_DESCRIPTION_1=Faster.</span>" +
         "</body></html>";
}

class UpdatePageTest : public ::testing::Test, public WindowFixture {
 protected:
  UpdatePageTest() {
    HttpLimits limits;
    limits.connectMs = 2000;
    // The waits are long on purpose: the cancel tests must finish within 3000 ms, so they can pass
    // only if the cancel itself ends the wait, not the 15000 ms stall limit.
    limits.stallMs = 15000;
    limits.pageTotalMs = 20000;
    limits.postTotalMs = 20000;
    httpClients_ = CurlHttpClientFactory(limits);
    // The order counts: the working server is the primary, and the second address refuses
    // connections, so every page a test receives comes from server_.
    updateServers_ = {server_.HostAndPort(), LoopbackHttpServer::RefusingHostAndPort()};
  }

  // The program has 9.9.9 on the server; no drive has newer firmware; the
  // setup file is served.
  void ServeProgramUpdate() {
    server_.SetHandler([this](const HttpRequestSeen& request) {
      // Runs before the reply is chosen, so the hook sees every request whatever its target.
      // Calling an empty std::function throws, hence the test.
      if (onRequest_) onRequest_();
      if (request.target.startsWith("/FwUpdateManager/AppDownload.aspx")) {
        return Page(Answer(server_.Url("/files/CorvantisSetup").toLatin1(), "CorvantisSetup",
                           "9.9.9"));
      }
      if (request.target.startsWith("/files/CorvantisSetup")) return Page(kSetupBytes);
      // Everything else ends here, the firmware page included.
      return Page(Answer("NULL", "", ""));
    });
  }

  // Compares only the start of the target, so query parameters do not matter and a short prefix
  // such as "/files/" counts every file below it.
  int RequestsFor(const QByteArray& prefix) const {
    int count = 0;
    for (const HttpRequestSeen& request : server_.Requests())
      if (request.target.startsWith(prefix)) ++count;
    return count;
  }

  // Opens the history file anew on each call, so the tests see what the window has written to disk
  // and not what it holds in memory.
  ProgramUpdateInfo HistoryItem(const TCorvantisMain& window, const QString& section) {
    UpdateHistory history(HistoryFilePath(window.DataFolder()), wallClock_);
    ProgramUpdateInfo info;
    history.LoadUpdateInfo(info, section);
    return info;
  }

  // Looks the entry up by object name, not by its visible text. An unknown name gives null, and
  // the callers use the result at once.
  static QAction* Entry(const TCorvantisMain& window, const char* name) {
    return window.TrayMenu()->findChild<QAction*>(QString::fromLatin1(name));
  }

  LoopbackHttpServer server_;
  // Called only by the handler of ServeProgramUpdate; a test that installs its own handler does
  // not trigger it.
  std::function<void()> onRequest_;
};

TEST_F(UpdatePageTest, CheckNowFindsTheProgramUpdateAndTheTrayDownloadsIt) {
  UseDrives({"dvdr"});
  ServeProgramUpdate();
  auto window = MakeWindow();
  auto* checkNow = window->findChild<QPushButton*>(QStringLiteral("cmdCheckNow"));
  ASSERT_NE(checkNow, nullptr);
  // QPushButton::click() does nothing on a disabled button, so without this stop the later
  // failures would hide their cause.
  ASSERT_TRUE(checkNow->isEnabled());
  EXPECT_FALSE(Entry(*window, "mnuDownload")->isEnabled());
  EXPECT_FALSE(Entry(*window, "mnuInstall")->isEnabled());

  // Cancel in the "New update found" box: found, not downloaded.
  prompts_.taskDialogAnswer = false;
  bool checkNowOffDuringCheck = false;
  // The button is sampled while the box is open, because the check is over when click() returns.
  // The flag starts as false, so a box that never opens fails the test too.
  prompts_.onTaskDialog = [&] { checkNowOffDuringCheck = !checkNow->isEnabled(); };
  checkNow->click();

  ASSERT_EQ(prompts_.taskDialogs.size(), 1u);
  EXPECT_EQ(prompts_.taskDialogs[0],
            "New update found: There is a newer version available : CorvantisSetup v9.9.9 , do "
            "you want to download it ?");
  EXPECT_TRUE(checkNowOffDuringCheck);
  auto* panel = window->findChild<WebMessagePanel*>(QStringLiteral("advWebMsg"));
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_TRUE(panel->Memo()->toPlainText().startsWith(
      "Checking newer version of Corvantis ...\n>> Connecting server ...\n>> Connected.\n"
      "Checking newer firmware for "))
      << panel->Memo()->toPlainText().toStdString();
  // Declining the program update does not end the check: the firmware page is still asked for,
  // unlike when a setup is started.
  EXPECT_EQ(RequestsFor("/FwUpdateManager/AppDownload.aspx"), 1);
  EXPECT_EQ(RequestsFor("/FwUpdateManager/FlashDownload.aspx"), 1);
  // The panel stays until the user closes it, the pages off below it; the
  // tray can start the next check.
  EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("AdvPageControl1"))->isEnabled());
  EXPECT_TRUE(Entry(*window, "mnuCheckNow")->isEnabled());
  EXPECT_TRUE(prompts_.information.empty());

  const ProgramUpdateInfo found = HistoryItem(*window, "CORVANTIS");
  EXPECT_TRUE(found.bUpdateFound);
  EXPECT_FALSE(found.bDownloadComplete);
  EXPECT_EQ(found.Version, "9.9.9");
  EXPECT_EQ(found.Name, "CorvantisSetup");
  // The two tray entries follow the history: found but not downloaded enables the download only,
  // and a complete download turns both round.
  EXPECT_TRUE(Entry(*window, "mnuDownload")->isEnabled());
  EXPECT_FALSE(Entry(*window, "mnuInstall")->isEnabled());

  // The tray's "&Download Updates" fetches it.
  Entry(*window, "mnuDownload")->trigger();
  // The local name is made of the name and version in the answer plus ".exe": "CorvantisSetup" and
  // "9.9.9" give CorvantisSetup9.9.9.exe, though the link has neither version nor extension.
  const QString file = window->DataFolder() + "/CorvantisSetup9.9.9.exe";
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << file.toStdString();
  EXPECT_EQ(saved.readAll(), kSetupBytes);
  const ProgramUpdateInfo downloaded = HistoryItem(*window, "CORVANTIS");
  EXPECT_TRUE(downloaded.bDownloadComplete);
  EXPECT_EQ(downloaded.TargetFile, file);
  EXPECT_FALSE(Entry(*window, "mnuDownload")->isEnabled());
  EXPECT_TRUE(Entry(*window, "mnuInstall")->isEnabled());

  // "&Install Updates" asks first; Cancel starts nothing and keeps the entry.
  prompts_.answer = false;
  Entry(*window, "mnuInstall")->trigger();
  EXPECT_EQ(prompts_.questions, std::vector<QString>{"Do you want to upgrade now ?"});
  EXPECT_FALSE(HistoryItem(*window, "CORVANTIS").bExecuted);
  EXPECT_TRUE(Entry(*window, "mnuInstall")->isEnabled());
}

TEST_F(UpdatePageTest, KeepingTheWindowAfterTheSetupStartedLetsTheNextCheckRun) {
  UseDrives({"dvdr"});
  server_.SetHandler([this](const HttpRequestSeen& request) {
    if (request.target.startsWith("/FwUpdateManager/AppDownload.aspx")) {
      return Page(Answer(server_.Url("/files/setup").toLatin1(), "CorvantisSetup", "9.9.9"));
    }
    // This setup is really started, so it is a shell script that exits at once and leaves nothing
    // behind.
    if (request.target.startsWith("/files/setup")) return Page("#!/bin/sh\nexit 0\n");
    return Page(Answer("NULL", "", ""));
  });
  auto window = MakeWindow();
  // Yes to the download and to the upgrade, no to closing the window.
  prompts_.answerFor = [](const QString& question) {
    return question != QString::fromLatin1(kCloseQuestion);
  };
  window->Updates().cmdCheckNowClick();

  // The question about the download is a task dialog and is recorded elsewhere, so only these two
  // appear, in this order.
  EXPECT_EQ(prompts_.questions,
            (std::vector<QString>{"Do you want to upgrade now ?", "Do you want to close Corvantis ?"}));
  EXPECT_TRUE(HistoryItem(*window, "CORVANTIS").bExecuted);
  // The check ended at the start of the setup: no firmware request.
  EXPECT_EQ(RequestsFor("/FwUpdateManager/FlashDownload.aspx"), 0);
  // The run ended early, so these checks make sure that the tray entry, the countdown and the
  // running flag were all released on that path too.
  EXPECT_TRUE(Entry(*window, "mnuCheckNow")->isEnabled());
  EXPECT_TRUE(window->Countdown().checkNowEnabled());
  EXPECT_FALSE(window->Updates().Running());
}

TEST_F(UpdatePageTest, ThePanelsCloseButtonCancelsARunningCheckAndASecondCheckIsRefused) {
  UseDrives({"dvdr"});
  HttpReplyPlan silent;
  // The request arrives but gets no answer, which keeps the check waiting until something cancels
  // it.
  silent.silent = true;
  server_.SetHandler([&](const HttpRequestSeen&) { return silent; });
  auto window = MakeWindow();
  auto* panel = window->findChild<WebMessagePanel*>(QStringLiteral("advWebMsg"));
  auto* close = panel->findChild<QPushButton*>(QStringLiteral("cmdCloseWebMsg"));
  ASSERT_NE(close, nullptr);

  auto* master = window->findChild<QWidget*>(QStringLiteral("advMessage"));
  ASSERT_NE(master, nullptr);
  QString refusal;
  // Both flags start with the opposite of the expected value, so the test fails if the timer never
  // fires.
  bool messageWhileWaiting = false;
  bool messageAfterClose = true;
  // Must be armed before the check starts, since the call below blocks. It fires while the check
  // waits, which works only because that wait keeps handling events.
  QTimer::singleShot(300, window.get(), [&] {
    // "Checking updates for Corvantis ..." while the server is silent.
    messageWhileWaiting = !master->isHidden();
    // A second check while the first waits for the server.
    window->Updates().cmdCheckNowClick();
    // Read before the close click, so that it is the text of the refusal and not of the cancel.
    refusal = window->StatusText();
    close->click();
    // The cancel takes the message away with the panel.
    messageAfterClose = !master->isHidden();
  });
  QElapsedTimer elapsed;
  elapsed.start();
  window->Updates().cmdCheckNowClick();
  EXPECT_LT(elapsed.elapsed(), 3000);
  EXPECT_EQ(refusal, QString::fromLatin1(kUpdateRunRefused));
  EXPECT_FALSE(window->Updates().Running());
  // The cancel mark outlasts the run: it is still set after Running() has gone back to false.
  EXPECT_TRUE(window->Updates().Manager().CancelRequested());
  // The program's request only: no second check, no firmware request after
  // the cancel.
  EXPECT_EQ(server_.Requests().size(), 1);
  EXPECT_TRUE(panel->isHidden());
  EXPECT_TRUE(messageWhileWaiting);
  EXPECT_FALSE(messageAfterClose);
  EXPECT_TRUE(master->isHidden());
  EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("AdvPageControl1"))->isEnabled());
  EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("cmdCheckNow"))->isEnabled());
  EXPECT_TRUE(prompts_.information.empty());
  EXPECT_TRUE(prompts_.taskDialogs.empty());
}

TEST_F(UpdatePageTest, CheckUpdatesOnlyRecordsAndTheTrayDownloadIsCancelledByThePanelsX) {
  UseDrives({"dvdr"});
  server_.SetHandler([this](const HttpRequestSeen& request) {
    if (request.target.startsWith("/FwUpdateManager/AppDownload.aspx")) {
      return Page(Answer(server_.Url("/files/setup").toLatin1(), "CorvantisSetup", "9.9.9"));
    }
    if (request.target.startsWith("/files/setup")) {
      // Ten bytes of a thousand, then nothing more.
      HttpReplyPlan stalled = Page(QByteArray(1000, 'x'));
      stalled.sendBytes = 10;
      stalled.stallAfter = true;
      return stalled;
    }
    return Page(Answer("NULL", "", ""));
  });
  auto window = MakeWindow();
  Entry(*window, "mnuCheck")->trigger();
  EXPECT_TRUE(prompts_.taskDialogs.empty());
  EXPECT_TRUE(HistoryItem(*window, "CORVANTIS").bUpdateFound);
  // The prefix covers every file on the server, so the check alone fetched nothing.
  EXPECT_EQ(RequestsFor("/files/"), 0);
  ASSERT_TRUE(Entry(*window, "mnuDownload")->isEnabled());
  EXPECT_TRUE(Entry(*window, "mnuCheck")->isEnabled());

  auto* panel = window->findChild<WebMessagePanel*>(QStringLiteral("advWebMsg"));
  // Armed only after the check has finished, so that it fires during the download started below.
  QTimer::singleShot(300, window.get(), [&] {
    panel->findChild<QPushButton*>(QStringLiteral("cmdCloseWebMsg"))->click();
  });
  QElapsedTimer elapsed;
  elapsed.start();
  Entry(*window, "mnuDownload")->trigger();
  EXPECT_LT(elapsed.elapsed(), 3000);
  // One request means that the cancelled download was not tried again.
  EXPECT_EQ(RequestsFor("/files/setup"), 1);
  EXPECT_TRUE(window->StatusText().startsWith("Unable to download CorvantisSetup"))
      << window->StatusText().toStdString();
  // The ten bytes received must not remain under the final name, where they would look like a
  // complete setup.
  EXPECT_FALSE(QFile::exists(window->DataFolder() + "/CorvantisSetup9.9.9.exe"));
  EXPECT_FALSE(HistoryItem(*window, "CORVANTIS").bDownloadComplete);
  // The history still says found and not downloaded, so the user can start the download again.
  EXPECT_TRUE(Entry(*window, "mnuDownload")->isEnabled());
  EXPECT_FALSE(Entry(*window, "mnuInstall")->isEnabled());
}

TEST_F(UpdatePageTest, ARescanAskedForDuringACheckIsQueuedAndRunsAfterIt) {
  UseDrives({"dvdr"});
  // Declared ahead of the handler, which captures it by reference. It is null until MakeWindow
  // returns, so the handler relies on no program request arriving before then.
  std::unique_ptr<TCorvantisMain> window;
  unsigned generationInCheck = 0;
  bool queuedInCheck = false;
  bool nested = false;
  server_.SetHandler([&](const HttpRequestSeen& request) {
    if (request.target.startsWith("/FwUpdateManager/AppDownload.aspx")) {
      // The generation is read on both sides of ScanDrives(). An equal number proves that the scan
      // was put off and did not replace the drive table in the middle of the check.
      const unsigned seen = window->Drives().Generation();
      window->ScanDrives();  // a drive arrived meanwhile
      generationInCheck = seen;
      queuedInCheck = window->Drives().RescanQueued();
      nested = window->Drives().Generation() != seen;
    }
    return Page(Answer("NULL", "", ""));
  });
  window = MakeWindow();
  const unsigned before = window->Drives().Generation();
  prompts_.answer = true;
  window->Updates().cmdCheckNowClick();

  EXPECT_EQ(generationInCheck, before);
  EXPECT_TRUE(queuedInCheck);
  EXPECT_FALSE(nested);
  // The firmware of the drive was still asked for, from the table of the
  // scan before the check.
  EXPECT_EQ(RequestsFor("/FwUpdateManager/FlashDownload.aspx"), 1);
  EXPECT_EQ(prompts_.information, std::vector<QString>{"No newer updates."});
  ASSERT_TRUE(RunUntil([&] { return !window->Drives().RescanQueued(); }));
  // One more round of events lets pending work run, so a second, unwanted scan would show in the
  // count below.
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Drives().Generation(), before + 1);
  // Still one entry after two scans: the new list replaces the old one and is not added to it.
  EXPECT_EQ(window->Drives().NullsweepList().size(), 1u);
}

TEST_F(UpdatePageTest, CountdownAtZeroRunsTheCheckInTheStoredMode) {
  UseDrives({"dvdr"});
  ServeProgramUpdate();
  // Download automatically and notify.
  RegWriteInteger(settings_, kPlanKeyPath.toString(), kDownloadModeValue.toString(), 2);
  auto window = MakeWindow();
  ASSERT_TRUE(window->CheckUpdatesTimer().isActive());
  // Run the window's own timer fast until the check starts, then at its
  // normal pace again.
  onRequest_ = [&] { window->CheckUpdatesTimer().setInterval(1000); };
  window->CheckUpdatesTimer().setInterval(0);
  window->CheckUpdatesTimer().start();
  // This wait has to come first: Running() is also false before the check has begun, so waiting
  // for that alone could succeed at once.
  ASSERT_TRUE(RunUntil([&] { return RequestsFor("/FwUpdateManager/FlashDownload.aspx") > 0; }));
  ASSERT_TRUE(RunUntil([&] { return !window->Updates().Running(); }));

  // No question in an automatic check; the file is fetched, not started.
  EXPECT_TRUE(prompts_.taskDialogs.empty());
  EXPECT_TRUE(prompts_.questions.empty());
  const ProgramUpdateInfo item = HistoryItem(*window, "CORVANTIS");
  EXPECT_TRUE(item.bUpdateFound);
  EXPECT_TRUE(item.bDownloadComplete);
  EXPECT_FALSE(item.bExecuted);
  EXPECT_TRUE(QFile::exists(window->DataFolder() + "/CorvantisSetup9.9.9.exe"));
  EXPECT_FALSE(Entry(*window, "mnuDownload")->isEnabled());
  EXPECT_TRUE(Entry(*window, "mnuInstall")->isEnabled());
  // The window is in the tray: the web panel stays hidden, the tray shows that
  // an update waits and the alert says what happened.
  EXPECT_TRUE(window->findChild<WebMessagePanel*>(QStringLiteral("advWebMsg"))->isHidden());
  EXPECT_EQ(window->Updates().TrayImage(), 3);
  EXPECT_EQ(window->Alert()->Messages(),
            QStringList{"There are new version of Corvantis, and it was downloaded complete. "
                        "Please chick to start installation !"});
  // The countdown runs again from a full period.
  EXPECT_TRUE(window->CheckUpdatesTimer().isActive());
  // Holds only while no tick has passed since the restart, which the 1000 ms interval leaves time
  // for.
  EXPECT_EQ(window->Countdown().remaining(), kCheckIntervalSeconds);
}

TEST(WindowOptionsTest, UpdateServersFromTheCommandLine) {
  struct Case {
    QStringList args;
    const char* primary;  // null: not given
    const char* mirror;
    bool ok;
  };
  // Both spellings are covered, "--name value" and "--name=value", in either order and with or
  // without a port. Refused are a missing value, port 0 and a full URL in place of a host.
  const Case cases[] = {
      {{"--update-server", "127.0.0.1:8080"}, "127.0.0.1:8080", nullptr, true},
      {{"--mirror-server=mirror.example:81", "--update-server=up.example"}, "up.example",
       "mirror.example:81", true},
      {{"--update-server"}, nullptr, nullptr, false},
      {{"--update-server", "host:0"}, nullptr, nullptr, false},
      {{"--mirror-server", "http://host/"}, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    QString error;
    const std::optional<WindowOptions> options = ParseWindowOptions(c.args, error);
    // Stops the test on a mismatch, because the lines below dereference the result.
    ASSERT_EQ(options.has_value(), c.ok) << c.args.join(' ').toStdString();
    // A refused command line must explain itself, and it has no options to look at, so the case
    // ends here.
    if (!c.ok) {
      EXPECT_FALSE(error.isEmpty());
      continue;
    }
    EXPECT_EQ(options->updateServer.has_value(), c.primary != nullptr);
    if (c.primary) {
      EXPECT_EQ(*options->updateServer, QString::fromLatin1(c.primary));
    }
    EXPECT_EQ(options->mirrorServer.has_value(), c.mirror != nullptr);
    if (c.mirror) {
      EXPECT_EQ(*options->mirrorServer, QString::fromLatin1(c.mirror));
    }
  }
}

}  // namespace
}  // namespace corvantis
