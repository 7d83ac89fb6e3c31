#pragma once

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/drive_lists.h"
#include "app/update_countdown.h"
#include "app/update_plan.h"
#include "update/http_client.h"
#include "update/update_history.h"
#include "update/update_manager.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QSystemTrayIcon;
class QToolButton;

namespace corvantis {

class DesktopAlert;
class DriveHost;
class GlyphringPage;
class LabelEditorHost;
class NullsweepPage;
class MediaNamePanel;
class SettingsStore;
class UpdatePage;
class WebMessagePanel;
class WindowPrompts;
class WallClock;
class Clock;

// The short title: the name of the single-instance socket and of the program.
inline constexpr const char* kShortTitle = "Corvantis";
inline constexpr const char* kCloseQuestion = "Do you want to close Corvantis ?";
inline constexpr const char* kNoTrayStatus =
    "This desktop has no notification area, so Corvantis stays in its window.";
inline constexpr const char* kNoDriveStatus = "No optical drive found.";
// Why the window stays when it is closed, or the program is asked to end,
// during an erase.
inline constexpr const char* kEraseRunningClose =
    "An erase is running and cannot be stopped; Corvantis closes when it has finished";
// What the program says when it is asked to end during a label burn.
inline constexpr const char* kBurnStoppingClose =
    "The label burn stops at its next safe point; Corvantis closes when the drive has finished";

// What the main window works with, handed in from outside.
struct MainWindowContext {
  DriveHost* driveHost = nullptr;  // null: the drives cannot be enumerated
  Clock* clock = nullptr;          // times the drives' waits
  SettingsStore* settings = nullptr;
  const WallClock* wallClock = nullptr;
  WindowPrompts* prompts = nullptr;
  QString documentsPath;   // the user's documents folder; the data folder goes there
  QString executablePath;  // what the login start entry runs
  bool trayAvailable = true;
  // Makes the device manager whose controller records go with the drives;
  // none keeps no records.
  DriveLists::DeviceManagerFactory deviceManagerFactory;
  // The update servers; empty names come from the environment, the settings
  // or the build's defaults.
  UpdateServers updateServers;
  // Makes the update checks' HTTP clients; none: the HTTP client module with
  // the default bounds.
  HttpClientFactory httpClients;
  // Ends the program's event loop; none: QCoreApplication::quit.
  std::function<void()> quit;
  // A line for the error stream (what the program says when the system asks
  // it to end); none: standard error.
  std::function<void(const QString&)> notice;
};

// The data folder in `documentsPath` ("<documents>/Corvantis"), else the
// user's private data folder (ChooseDataFolder); never a folder other users
// can write. Empty when there is none: nothing is then downloaded or recorded,
// and the status bar says why.
QString DetermineDataFolder(const QString& documentsPath);

// The main window: a column of function buttons, one page per function, the
// status bar, the message panels, the tray icon and its menu. It owns the drive
// lists and the update countdown and wires the controls to them.
class TCorvantisMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TCorvantisMain(MainWindowContext context, QWidget* parent = nullptr);
  ~TCorvantisMain() override;

  // Finishes the start: on the first run, or where the desktop has no
  // notification area, the window is shown; otherwise it stays in the tray and
  // a desktop alert says so.
  void FormCreate();
  // Asks `query` whether the desktop has a notification area in place of the
  // context's trayAvailable, when the answer is first needed: on a first run
  // after the window's first paint, on later runs (which start in the tray) in
  // FormCreate. Before FormCreate.
  void AskTrayLater(std::function<bool()> query);

  // Status panel 0; lets pending events run once so the text shows at once.
  void ShowStatus(const QString& text);
  void ShowMasterMessage(const QString& text);
  void HideMasterMessage();
  void ShowAlert(const QString& text);

  // Rebuilds the drive lists and the "Drives ..." menu from a fresh discovery.
  void ScanDrives();
  // Shows page `button` - 1 (buttons are numbered 1 to 4).
  void cmdFuncClick(int button);
  // A restore request from another instance or program: 119 restores the
  // window, other parameters are ignored.
  void OnRestoreRequest(int parameter);
  void RestoreFromTray();
  // The system asks the program to end (SIGTERM at logout or shutdown, Ctrl-C
  // in its terminal); `number` counts the requests. Nothing is lost on the
  // way: a label burn is stopped at its next safe point (the drive leaves
  // label mode, the session is closed) and the program ends when it has
  // ended; an erase cannot be stopped, so the program says so and ends after
  // it (and its result box); otherwise it ends at once.
  void TerminateRequested(int number);
  // A close or an end request waits for the running erase.
  bool CloseAfterErase() const { return closeAfterErase_; }
  // A end request waits for the label burn to stop.
  bool QuitAfterBurn() const { return quitAfterBurn_; }

  // Replaces the update check the countdown runs at zero (tests).
  void SetUpdateCheckHook(std::function<void(DownloadMode)> hook);

  bool FirstRun() const { return firstRun_; }
  const QString& DataFolder() const { return dataFolder_; }
  int CurrentPage() const;
  DriveLists& Drives() { return drives_; }
  UpdateCountdown& Countdown() { return countdown_; }
  UpdatePage& Updates() { return *updatePage_; }
  // Serves a rescan that was queued while the drive objects were busy.
  void RunQueuedRescan();
  DesktopAlert* Alert() const { return alert_; }
  QMenu* TrayMenu() const { return trayMenu_; }
  QMenu* DrivesMenu() const { return mnuDrives_; }
  MediaNamePanel* MediaPanel() const { return mediaPanel_; }
  NullsweepPage* ErasePage() const { return erasePage_; }
  GlyphringPage* LabelPage() const { return glyphringPage_; }
  // The label editor the Glyphring page's Preview box opens (not owned).
  void SetLabelEditor(LabelEditorHost* editor);
  QTimer& DetectDiscTimer() { return tmrDetectDisc_; }
  QTimer& CheckUpdatesTimer() { return tmrCheckUpdates_; }
  QString StatusText() const;

  // One poll of the disc detector (the timer's work).
  void DetectDiscTick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* BuildButtonColumn();
  QWidget* BuildUpdatePage();
  QWidget* BuildPropertiesPage();
  void BuildStatusBar();
  void BuildTray();
  void AttachTrayIcon();
  // Asks the tray query once, and adds the tray icon where there is a tray.
  void ResolveTray();
  void CentrePanels();

  void LoadSettings();
  void cmdApplyClick();
  void ShowPlan(const UpdatePlan& plan);
  void RunUpdateCheck(DownloadMode mode);
  void RefreshUpdateMenu();
  void PruneHistory();

  void cboGlyphringDriveChange(int row);
  void cboNullsweepDriveChange(int row);
  void mnuEjectDiscClick();
  void cmdCloseWebMsgClick();
  void UpdateDetectTimer();
  // The media panel names what was last read for the current page's drive.
  void ShowPageMedium();
  void ShowScan(DriveScanOutcome outcome);
  void EraseStateChanged(bool erasing);
  // The erase runs on: the window (with the progress) stays in view and says
  // why, and the program ends after the erase's result box.
  void WaitForEraseBeforeClosing();
  // Asks the label burn to stop at its next safe point; the program ends
  // once it has ended.
  void StopBurnThenQuit(LabelEditorHost& editor);
  // Ends the program: the tray icon and the alert go, the event loop ends.
  void QuitNow();
  void Notice(const QString& text);
  void LabelPageStateChanged(bool busy);
  void FillList(QComboBox* list, const std::vector<DriveListEntry>& entries);

  MainWindowContext context_;
  DriveLists drives_;
  UpdateCountdown countdown_;
  QString dataFolder_;
  UpdateHistory history_;
  std::function<void(DownloadMode)> updateCheckHook_;
  bool firstRun_ = true;
  bool showingScan_ = false;  // ScanDrives is filling the widgets
  bool closeAfterErase_ = false;
  bool quitAfterBurn_ = false;
  bool quitting_ = false;
  std::function<bool()> trayQuery_;
  bool trayResolved_ = true;  // whether trayAvailable holds the answer

  // Controls.
  QWidget* buttonColumn_ = nullptr;
  QToolButton* funcButtons_[4] = {};
  QStackedWidget* pages_ = nullptr;
  QFrame* advMessage_ = nullptr;
  QLabel* lblMasterMessage_ = nullptr;
  WebMessagePanel* advWebMsg_ = nullptr;
  QLabel* statusText_ = nullptr;
  QProgressBar* progress_ = nullptr;
  MediaNamePanel* mediaPanel_ = nullptr;
  DesktopAlert* alert_ = nullptr;

  // Update page.
  QRadioButton* modeOptions_[4] = {};
  QComboBox* cboDownloadDate_ = nullptr;
  QComboBox* cboDownloadTime_ = nullptr;
  QCheckBox* chkAutoRun_ = nullptr;
  QLabel* lblTimeLeft_ = nullptr;
  QPushButton* cmdCheckNow_ = nullptr;

  // Glyphring and erase pages.
  GlyphringPage* glyphringPage_ = nullptr;
  QComboBox* cboGlyphringDrive_ = nullptr;
  NullsweepPage* erasePage_ = nullptr;
  QMenu* driveListMenu_ = nullptr;

  // Tray.
  QSystemTrayIcon* trayIcon_ = nullptr;
  QMenu* trayMenu_ = nullptr;
  QMenu* mnuDrives_ = nullptr;
  QAction* mnuCheckNow_ = nullptr;
  QAction* mnuCheck_ = nullptr;
  QAction* mnuDownload_ = nullptr;
  QAction* mnuInstall_ = nullptr;
  std::unique_ptr<UpdatePage> updatePage_;

  QTimer tmrDetectDisc_;
  QTimer tmrCheckUpdates_;
};

}  // namespace corvantis
