#pragma once

#include "app/available_updates_dialog.h"
#include "app/update_plan.h"
#include "update/http_client.h"
#include "update/update_manager.h"
#include "update/update_prompts.h"

#include <QString>

#include <memory>

class QAction;
class QAbstractButton;
class QSystemTrayIcon;
class QWidget;

namespace corvantis {

class DriveLists;
class TCorvantisMain;
class UpdateCountdown;
class UpdateHistory;
class WebMessagePanel;
class WindowPrompts;

// The controls of the main window the update page works on.
struct UpdatePageControls {
  TCorvantisMain* window = nullptr;
  WebMessagePanel* webPanel = nullptr;
  QWidget* pages = nullptr;
  QWidget* buttonColumn = nullptr;
  QAbstractButton* checkNow = nullptr;
  QAction* mnuCheckNow = nullptr;
  QAction* mnuCheck = nullptr;
  QAction* mnuDownload = nullptr;
  QAction* mnuInstall = nullptr;
  QSystemTrayIcon* tray = nullptr;  // null where the desktop has none
  UpdateCountdown* countdown = nullptr;
  DriveLists* drives = nullptr;
  WindowPrompts* prompts = nullptr;
};

// What the user is told when a second update run is asked for while one runs.
inline constexpr const char* kUpdateRunRefused =
    "An update check or download is already running; wait until it has ended.";
inline constexpr const char* kScanRunningRefused =
    "The drives are being scanned; check for updates again when the scan has ended.";

// The handlers of the update page and the tray's update entries: runs the
// update manager in the main window, which it shows through its web message
// panel, status line, message boxes, desktop alert, tray and countdown.
//
// One update run (check, tray download or tray install) at a time: a second one
// asked for meanwhile is refused with a status line. While a check runs the
// drive lists count as busy, so a rescan asked for meanwhile is queued and runs
// after it, and the table the check reads is never freed under it.
class UpdatePage final : public UpdatePrompts {
 public:
  UpdatePage(UpdatePageControls controls, UpdateHistory& history, HttpClientFactory clients,
             QString dataFolder, QString versionText, UpdateServers servers);
  ~UpdatePage() override;

  // Check Now and the tray's "&Check Now": the interactive check.
  void cmdCheckNowClick();
  // The tray's "C&heck Updates": a check that only records and announces.
  void mnuCheckClick();
  // The tray's "&Download Updates" and "&Install Updates".
  void mnuDownloadClick();
  void mnuInstallClick();
  // The countdown reached zero: the check in the stored download mode.
  void RunScheduledCheck(DownloadMode mode);
  // "&View Available Update" on the page and in the tray: the available-update
  // dialog, modal; refused while an update run is running, raised when open.
  void cmdViewAvailableUpdateClick();
  // What the dialog works with: this page's history, HTTP clients, data folder
  // and prompts; its actions run as the one update run.
  AvailableUpdateContext DialogContext();
  // The web panel's "X": hides the panel and cancels a running check or download.
  void cmdCloseWebMsgClick();
  // The tray entries from the update history.
  void RefreshUpdateMenu();
  // The tray icon, once the window has found a tray.
  void SetTray(QSystemTrayIcon* tray);

  bool Running() const { return running_; }
  int TrayImage() const { return trayImage_; }
  UpdateManager& Manager() { return *manager_; }

  // UpdatePrompts.
  void AddLine(const QString& line) override;
  void ReplaceLastLine(const QString& line) override;
  void ShowStatus(const QString& text) override;
  bool AskNewUpdate(const QString& title, const QString& message, const QString& expanderCaption,
                    const QString& expanderText, const QString& footer) override;
  bool AskQuestion(const QString& text) override;
  void ShowInformation(const QString& text) override;
  void ShowAlert(const QString& text) override;
  void ShowMasterMessage(const QString& text) override;
  void HideMasterMessage() override;
  void BeginInteractiveCheck() override;
  void SetCheckControlsEnabled(bool enabled) override;
  void StopCountdown() override;
  void RestartCountdown() override;
  void SetUpdateEntries(const UpdateMenuState& state) override;
  bool IsMinimised() const override;
  void SetTrayImage(int index) override;
  void CloseMainWindow() override;
  void RescanDrives() override;

 private:
  // Runs `work` as the one update run; false (and a status line) when refused.
  template <typename Work>
  bool RunGuarded(bool readsDrives, Work work);
  void SetStartControlsEnabled(bool enabled);

  UpdatePageControls controls_;
  UpdateHistory& history_;
  HttpClientFactory clients_;
  QString dataFolder_;
  TViewAvailableUpdate* dialog_ = nullptr;  // while it is open
  std::unique_ptr<UpdateManager> manager_;
  bool running_ = false;
  int trayImage_ = 0;
};

}  // namespace corvantis
