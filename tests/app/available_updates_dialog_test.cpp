/*
 * Runs the dialog that lists found updates inside a real main window, with a history file written
 * by hand and a loopback HTTP server answering the downloads. The window is made before the
 * history is written, because the data folder comes from it, and a dialog is built only after
 * that. Downloads, checks and modal dialogs hold up the call that starts them while events still
 * run. Tests that must act meanwhile therefore set a single-shot timer first, collect what they
 * see in locals, and check those once the blocking call has returned.
 */
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/available_updates_dialog.h"
#include "app/update_page.h"
#include "app/web_message_panel.h"
#include "support/loopback_http_server.h"
#include "update/curl_http_client.h"
#include "window_fixture.h"

namespace corvantis {
namespace {

using testing::HttpReplyPlan;
using testing::HttpRequestSeen;
using testing::LoopbackHttpServer;

const QByteArray kPayload = "corvantis update payload\n";
// Paired here only with files that hold something else ("old" or kScript), so it stands for a
// recorded digest that the file on disk does not match.
const QString kPayloadSha256 = "9dd387cc3fc42e2c8d53591a578dabe345aa8c0e475e48a7fd93dfc4e8b3dee7";
// The script creates a file named after its own path plus ".ran": Setup1.21.0.exe leaves
// Setup1.21.0.exe.ran beside it, which proves that it was started.
const QByteArray kScript = "#!/bin/sh\ntouch \"$0.ran\"\n";
// Must be recomputed when kScript changes by even one byte, or the install case that expects no
// question will get one.
const QString kScriptSha256 = "231c4c85cd7b85b20c86090d8e296233d345deb5c60d5226117d3a2140b011ef";
// Used both as the section name in the history and as the expected Target cell. It is not among
// the drives given to UseDrives, so its row comes from the history alone.
const char kDrive[] = "/dev/sr0HL-DT-ST DVDRAM GH24NSD1 LG00";

HttpReplyPlan Body(const QByteArray& body) {
  HttpReplyPlan plan;
  plan.body = body;
  plan.contentType = "application/octet-stream";
  return plan;
}

class AvailableUpdatesDialogTest : public ::testing::Test, public WindowFixture {
 protected:
  // The stall limit is far above the 3000 ms that the cancel test allows, so a stalled download
  // that ends in time there was ended by the cancel and not by this limit.
  AvailableUpdatesDialogTest() {
    HttpLimits limits;
    limits.connectMs = 2000;
    limits.stallMs = 15000;
    httpClients_ = CurlHttpClientFactory(limits);
  }

  // The program found and downloaded (digest `digest`, file `file`), a drive's
  // firmware found only.
  void WriteHistory(const TCorvantisMain& window, const QString& digest, const QByteArray& file) {
    const QByteArray folder = window.DataFolder().toUtf8();
    QFile setup(window.DataFolder() + "/Setup1.21.0.exe");
    // A failed ASSERT returns from this helper only; the calling test goes on without a complete
    // history.
    ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
    setup.write(file);
    setup.close();
    // Truncating lets a test call this again in a loop: marks that an earlier pass saved, such as
    // an installed item, are gone.
    QFile history(HistoryFilePath(window.DataFolder()));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The "/n" in the description is a slash and a letter, not a line break, and the list is
    // expected to show it unchanged. The drive's section has no bDownloadComplete and no Sha256,
    // which leaves its Downloaded cell empty.
    history.write("[CORVANTIS]\nbUpdateFound=1\nLink=" + server_.Url("/files/Setup").toUtf8() +
                  "\nName=Setup\nVersion=1.21.0\nDescription=Faster./nSafer.\n"
                  "aLastCheckTime=2010/05/01 09:00:00\nSha256=" + digest.toUtf8() +
                  "\nbDownloadComplete=1\nTargetFile=" + folder +
                  "/Setup1.21.0.exe\naLastDownloadTime=2010/05/01 09:30:00\n"
                  "[" + QByteArray(kDrive) + "]\nbUpdateFound=1\nLink=" +
                  server_.Url("/files/Flash").toUtf8() +
                  "\nName=Flash\nVersion=LG01\naLastCheckTime=2010/05/02 08:00:00\n");
  }

  static QStringList Row(const QTreeWidget* list, int row) {
    QStringList cells;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    // A row past the end gives a null item and so an empty list, which fails the comparison
    // instead of crashing.
    for (int i = 0; item != nullptr && i < item->columnCount(); ++i) cells << item->text(i);
    return cells;
  }
  // The row of `target`; a saved item moves to the end of the file.
  static QStringList RowOf(const QTreeWidget* list, const QString& target) {
    for (int row = 0; row < list->topLevelItemCount(); ++row)
      if (list->topLevelItem(row)->text(2) == target) return Row(list, row);
    return {};
  }
  static void Select(QTreeWidget* list, int row) {
    list->setCurrentItem(list->topLevelItem(row));
  }
  // What the popup menu offers now: "D" and/or "I".
  static QString Offered(TViewAvailableUpdate& dialog) {
    // The handler is called directly, without showing the menu, because it sets which actions are
    // enabled for the current row. The letter is taken from index 1, after the caption's first
    // character, so every enabled action needs a caption of at least two characters.
    dialog.AdvPopupMenu1Popup();
    QString offered;
    for (QAction* action : dialog.PopupMenu()->actions())
      if (action->isEnabled()) offered += action->text().at(1);
    return offered;
  }
  static QAction* Action(const TViewAvailableUpdate& dialog, const char* name) {
    return dialog.PopupMenu()->findChild<QAction*>(QString::fromLatin1(name));
  }
  static QAction* Entry(const TCorvantisMain& window, const char* name) {
    return window.TrayMenu()->findChild<QAction*>(QString::fromLatin1(name));
  }

  // As a fixture member it outlives the windows and dialogs, which are locals of the tests.
  LoopbackHttpServer server_;
};

// The file holds "old", which does not match the recorded digest, and Install is still offered:
// the offer follows the history's download mark, not the file's contents.
TEST_F(AvailableUpdatesDialogTest, ListsTheFoundItemsAndOffersInstallOnlyForADownloadedOne) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  WriteHistory(*window, kPayloadSha256, "old");
  TViewAvailableUpdate dialog(window->Updates().DialogContext(), window.get());

  EXPECT_EQ(dialog.size(), QSize(606, 312));
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(dialog.findChild<QLabel*>("lblTitle")->text(), "View Available Update");
  EXPECT_EQ(dialog.findChild<QPushButton*>("cmdOK")->text(), "&OK");
  QTreeWidget* list = dialog.List();
  ASSERT_EQ(list->objectName(), "AdvListView1");
  QStringList headers;
  for (int i = 0; i < list->columnCount(); ++i) headers << list->headerItem()->text(i);
  EXPECT_EQ(headers, QStringList({"Type", "Version", "Target", "Installed", "Downloaded",
                                  "Last Found Time", "Last Downloaded Time",
                                  "Last Installed Time", "Release note"}));
  EXPECT_EQ(list->columnWidth(0), 80);
  EXPECT_EQ(list->columnWidth(2), 180);
  EXPECT_EQ(list->columnWidth(3), 25);
  EXPECT_EQ(list->columnWidth(7), 60);
  EXPECT_EQ(list->columnWidth(8), 300);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(Row(list, 0),
            QStringList({"Application", "1.21.0", "CORVANTIS", "", "Y", "2010/05/01 09:00:00",
                         "2010/05/01 09:30:00", "", "Faster./nSafer."}));
  EXPECT_EQ(Row(list, 1), QStringList({"Firmware", "LG01", kDrive, "", "", "2010/05/02 08:00:00",
                                       "", "", ""}));

  // Asked before any Select call, while no row has been chosen, so neither action may be offered.
  EXPECT_EQ(Offered(dialog), "");
  Select(list, 1);
  EXPECT_EQ(Offered(dialog), "D");
  Select(list, 0);
  EXPECT_EQ(Offered(dialog), "DI");
}

TEST_F(AvailableUpdatesDialogTest, TheTrayEntryOpensTheDialogWhoseDownloadMarksTheItem) {
  UseDrives({"dvdr"});
  server_.SetHandler([](const HttpRequestSeen&) { return Body(kPayload); });
  auto window = MakeWindow();
  WriteHistory(*window, kPayloadSha256, "old");
  // The history was written behind the window's back, so the menu has to be brought up to date
  // before its entries are checked.
  window->Updates().RefreshUpdateMenu();
  QAction* view = Entry(*window, "mnuViewAvailableUpdate");
  ASSERT_TRUE(view->isEnabled());
  EXPECT_TRUE(window->findChild<QPushButton*>("cmdViewAvailableUpdate")->isEnabled());
  EXPECT_TRUE(Entry(*window, "mnuDownload")->isEnabled());

  QStringList firmwareRow;
  QString offeredAfter;
  bool shown = false;
  qsizetype dialogs = 0;
  // Must be set before the trigger below, which returns only after the dialog has closed. The
  // lambda runs in the dialog's own event loop, so the locals it captures by reference are still
  // alive.
  QTimer::singleShot(0, window.get(), [&] {
    auto* dialog = qobject_cast<TViewAvailableUpdate*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = dialog->isVisible();
    // A second opening meanwhile makes no second dialog.
    window->findChild<QPushButton*>("cmdViewAvailableUpdate")->click();
    dialogs = window->findChildren<TViewAvailableUpdate*>().size();
    Select(dialog->List(), 1);
    // Called for its effect: it refreshes the enabled states, and Qt ignores a trigger on a
    // disabled action.
    Offered(*dialog);
    Action(*dialog, "mnuDownloadAgain")->trigger();
    firmwareRow = RowOf(dialog->List(), kDrive);
    offeredAfter = Offered(*dialog);
    dialog->findChild<QPushButton*>("cmdOK")->click();
  });
  view->trigger();

  EXPECT_TRUE(shown);
  EXPECT_EQ(dialogs, 1);
  // The dialog must be destroyed, not just hidden, by the time the entry's handler returns.
  EXPECT_EQ(window->findChildren<TViewAvailableUpdate*>().size(), 0);
  EXPECT_EQ(firmwareRow, QStringList({"Firmware", "LG01", kDrive, "", "Y", "2010/05/02 08:00:00",
                                      "", "", ""}));
  EXPECT_EQ(offeredAfter, "DI");
  // The file name is Name, Version and ".exe" joined: "Flash" + "LG01" + ".exe".
  QFile flash(window->DataFolder() + "/FlashLG01.exe");
  ASSERT_TRUE(flash.open(QIODevice::ReadOnly));
  EXPECT_EQ(flash.readAll(), kPayload);
  // One request in all: the download goes straight to the saved link without asking for the update
  // again.
  EXPECT_EQ(server_.Requests().size(), 1);
  EXPECT_EQ(server_.Requests()[0].target, "/files/Flash");
  // The tray follows the history the dialog changed.
  EXPECT_FALSE(Entry(*window, "mnuDownload")->isEnabled());
  EXPECT_TRUE(Entry(*window, "mnuInstall")->isEnabled());
}

TEST_F(AvailableUpdatesDialogTest, InstallAgainAsksOnlyForAFileThatIsNotVerified) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  const QString setup = window->DataFolder() + "/Setup1.21.0.exe";
  struct Case {
    QString digest;
    QStringList questions;
  };
  // The file is kScript in both cases. Its own digest starts it without a question; the other
  // digest brings up the question, which is answered with yes, so the script runs there too.
  const Case cases[] = {
      {kScriptSha256, {}},
      {kPayloadSha256, {"Do you want to upgrade now ?"}},
  };
  for (const Case& c : cases) {
    WriteHistory(*window, c.digest, kScript);
    // Without this, the marker left by the first case would make the second pass even if nothing
    // was started.
    QFile::remove(setup + ".ran");
    prompts_.questions.clear();
    prompts_.answer = true;
    TViewAvailableUpdate dialog(window->Updates().DialogContext(), window.get());
    Select(dialog.List(), 0);
    dialog.mnuInstallAgainClick();
    EXPECT_EQ(QStringList(prompts_.questions.begin(), prompts_.questions.end()), c.questions);
    EXPECT_EQ(RowOf(dialog.List(), "CORVANTIS"),
              QStringList({"Application", "1.21.0", "CORVANTIS", "Y", "Y", "2010/05/01 09:00:00",
                           "2010/05/01 09:30:00", "", "Faster./nSafer."}))
        << dialog.StatusText().toStdString();
    // The row is already marked installed, but the script runs as a process of its own and may
    // need a moment to leave its marker.
    EXPECT_TRUE(RunUntil([&] { return QFile::exists(setup + ".ran"); }));
  }
  // The next check scans the drives first.
  EXPECT_TRUE(window->Updates().Manager().RescanBeforeCheck());
}

TEST_F(AvailableUpdatesDialogTest, OkDuringADownloadCancelsItAndClosesWhenItHasEnded) {
  UseDrives({"dvdr"});
  HttpReplyPlan stalled = Body(QByteArray(1000, 'x'));
  // Ten of the 1000 bytes arrive and then nothing more, which keeps the download busy until it is
  // cancelled.
  stalled.sendBytes = 10;
  stalled.stallAfter = true;
  server_.SetHandler([&](const HttpRequestSeen&) { return stalled; });
  auto window = MakeWindow();
  WriteHistory(*window, kPayloadSha256, "old");

  TViewAvailableUpdate dialog(window->Updates().DialogContext(), window.get());
  dialog.show();
  Select(dialog.List(), 0);
  bool busyDuring = false;
  bool listOffDuring = false;
  QString refusal;
  QTimer::singleShot(300, &dialog, [&] {
    busyDuring = dialog.Busy();
    listOffDuring = !dialog.List()->isEnabled();
    // The tray asks for another update run meanwhile.
    window->Updates().mnuCheckClick();
    refusal = window->StatusText();
    dialog.findChild<QPushButton*>("cmdOK")->click();
  });
  QElapsedTimer elapsed;
  elapsed.start();
  dialog.mnuDownloadAgainClick();
  EXPECT_LT(elapsed.elapsed(), 3000);
  EXPECT_TRUE(busyDuring);
  EXPECT_TRUE(listOffDuring);
  EXPECT_EQ(refusal, QString::fromLatin1(kUpdateRunRefused));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(window->Updates().Running());
  EXPECT_EQ(dialog.StatusText(), "Unable to download Setup: cancelled");
  // The ten bytes received must not replace the file of the earlier download.
  QFile setup(window->DataFolder() + "/Setup1.21.0.exe");
  ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
  EXPECT_EQ(setup.readAll(), "old");
}

TEST_F(AvailableUpdatesDialogTest, TheDialogDoesNotOpenWhileACheckRuns) {
  UseDrives({"dvdr"});
  HttpReplyPlan silent;
  silent.silent = true;
  server_.SetHandler([&](const HttpRequestSeen&) { return silent; });
  // Set before MakeWindow so that the window starts with these servers: the first accepts the
  // request and never answers, the second refuses connections.
  updateServers_ = {server_.HostAndPort(), LoopbackHttpServer::RefusingHostAndPort()};
  auto window = MakeWindow();
  QString refusal;
  bool dialogShown = false;
  QTimer::singleShot(300, window.get(), [&] {
    // A dialog that opened anyway is seen and closed.
    QTimer::singleShot(100, window.get(), [&] {
      // If the dialog did open, the trigger below would block; this inner timer closes it, so the
      // test fails instead of hanging.
      if (QWidget* modal = QApplication::activeModalWidget()) {
        dialogShown = true;
        modal->close();
      }
    });
    Entry(*window, "mnuViewAvailableUpdate")->trigger();
    refusal = window->StatusText();
    QElapsedTimer waited;
    // Keeps events running for 300 ms so that the inner 100 ms timer fires while the check is
    // still going on.
    waited.start();
    while (waited.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Closing the message panel ends the check, as the server never will, and lets
    // cmdCheckNowClick return.
    window->findChild<WebMessagePanel*>("advWebMsg")
        ->findChild<QPushButton*>("cmdCloseWebMsg")
        ->click();
  });
  window->Updates().cmdCheckNowClick();
  EXPECT_EQ(refusal, QString::fromLatin1(kUpdateRunRefused));
  EXPECT_FALSE(dialogShown);
}

}  // namespace
}  // namespace corvantis
