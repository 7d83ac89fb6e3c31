#include "app/update_page.h"

#include <QAbstractButton>
#include <QAction>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>

#include "app/corvantis_main.h"
#include "app/drive_icons.h"
#include "app/drive_lists.h"
#include "app/update_countdown.h"
#include "app/web_message_panel.h"
#include "app/window_prompts.h"
#include "update/update_history.h"

namespace corvantis {
namespace {

// Message box codes: the information picture, OK and Cancel.
constexpr int kInformationIcon = 2;
constexpr int kOkCancelButtons = 3;

CheckMode CheckModeFor(DownloadMode mode) {
  switch (mode) {
    case DownloadMode::Notify:
      return CheckMode::Record;
    case DownloadMode::DownloadAndNotify:
      return CheckMode::Download;
    case DownloadMode::DownloadAndInstall:
      return CheckMode::Install;
    case DownloadMode::Never:
      break;
  }
  return CheckMode::Record;
}

}  // namespace

UpdatePage::UpdatePage(UpdatePageControls controls, UpdateHistory& history,
                       HttpClientFactory clients, QString dataFolder, QString versionText,
                       UpdateServers servers)
    : controls_(controls), history_(history), clients_(clients), dataFolder_(dataFolder) {
  manager_ = std::make_unique<UpdateManager>(std::move(clients), *this, history_,
                                             std::move(dataFolder), std::move(versionText),
                                             std::move(servers));
  // The check reads the master's table as the last scan left it (extension
  // identifiers filled); no drive is opened for it.
  DriveLists* drives = controls_.drives;
  manager_->SetDriveSource([drives] {
    std::vector<DriveSlot> present;
    if (const AtapiDevice* master = drives->masterDevice()) {
      for (int i = 0; i < static_cast<int>(AtapiDevice::kMaxDrives); ++i) {
        if (const DriveSlot* slot = master->GetDriveSlot(i)) present.push_back(*slot);
      }
    }
    return present;
  });
}

UpdatePage::~UpdatePage() = default;

template <typename Work>
bool UpdatePage::RunGuarded(bool readsDrives, Work work) {
  if (running_) {
    ShowStatus(QString::fromLatin1(kUpdateRunRefused));
    return false;
  }
  // A scan in progress lets events run; the table is half built meanwhile.
  if (readsDrives && controls_.drives->Scanning()) {
    ShowStatus(QString::fromLatin1(kScanRunningRefused));
    return false;
  }
  running_ = true;
  work();
  running_ = false;
  controls_.drives->UpdateCheckEnded();
  controls_.window->RunQueuedRescan();
  return true;
}

void UpdatePage::cmdCheckNowClick() {
  RunGuarded(true, [this] { manager_->CheckForUpdates(CheckMode::Interactive); });
}

void UpdatePage::mnuCheckClick() {
  // Only while Check Now could start a check.
  if (!controls_.countdown->checkNowEnabled()) {
    ShowStatus(QString::fromLatin1(kUpdateRunRefused));
    return;
  }
  RunGuarded(true, [this] {
    SetStartControlsEnabled(false);
    manager_->CheckForUpdates(CheckMode::Record);
    RefreshUpdateMenu();
    SetStartControlsEnabled(true);
  });
}

void UpdatePage::RunScheduledCheck(DownloadMode mode) {
  if (mode == DownloadMode::Never) return;
  RunGuarded(true, [this, mode] { manager_->CheckForUpdates(CheckModeFor(mode)); });
}

void UpdatePage::mnuDownloadClick() {
  RunGuarded(false, [this] {
    // The progress shows in the web panel, whose "X" cancels the download.
    controls_.webPanel->Memo()->clear();
    controls_.webPanel->show();
    controls_.webPanel->raise();
    controls_.mnuDownload->setEnabled(false);
    manager_->DownloadPending();
  });
}

void UpdatePage::mnuInstallClick() {
  RunGuarded(false, [this] { manager_->InstallPending(); });
}

AvailableUpdateContext UpdatePage::DialogContext() {
  AvailableUpdateContext context;
  context.history = &history_;
  context.clients = clients_;
  context.dataFolder = dataFolder_;
  context.prompts = controls_.prompts;
  context.runExclusive = [this](const std::function<void()>& work) {
    return RunGuarded(false, [&work] { work(); });
  };
  context.installerStarted = [this] { manager_->NoteInstallerStarted(); };
  return context;
}

void UpdatePage::cmdViewAvailableUpdateClick() {
  if (dialog_ != nullptr) {
    dialog_->raise();
    dialog_->activateWindow();
    return;
  }
  // A running check or download lets events run; the dialog waits for its end.
  if (running_) {
    ShowStatus(QString::fromLatin1(kUpdateRunRefused));
    return;
  }
  {
    TViewAvailableUpdate dialog(DialogContext(), controls_.window);
    dialog_ = &dialog;
    dialog.exec();
    dialog_ = nullptr;
  }
  // The dialog's actions change what the tray offers.
  RefreshUpdateMenu();
}

void UpdatePage::cmdCloseWebMsgClick() {
  controls_.webPanel->hide();
  controls_.webPanel->Memo()->clear();
  controls_.pages->setEnabled(true);
  controls_.buttonColumn->setEnabled(true);
  if (!running_) return;
  manager_->RequestCancel();
  // "Checking updates for ..." goes with the check it belongs to: a cancelled
  // check does not hide it itself.
  controls_.window->HideMasterMessage();
}

void UpdatePage::RefreshUpdateMenu() {
  SetUpdateEntries(history_.RefreshUpdateMenu());
}

void UpdatePage::SetStartControlsEnabled(bool enabled) {
  controls_.checkNow->setEnabled(enabled);
  controls_.mnuCheckNow->setEnabled(enabled);
  controls_.mnuCheck->setEnabled(enabled);
}

void UpdatePage::AddLine(const QString& line) {
  controls_.webPanel->AddLine(line);
}

void UpdatePage::ReplaceLastLine(const QString& line) {
  controls_.webPanel->ReplaceLastLine(line);
}

void UpdatePage::ShowStatus(const QString& text) {
  controls_.window->ShowStatus(text);
}

bool UpdatePage::AskNewUpdate(const QString& title, const QString& message,
                              const QString& expanderCaption, const QString& expanderText,
                              const QString& footer) {
  return controls_.prompts->ShowTaskDialog(kInformationIcon, kOkCancelButtons, title, message,
                                           expanderCaption, expanderText, footer,
                                           controls_.window);
}

bool UpdatePage::AskQuestion(const QString& text) {
  return controls_.prompts->AskQuestion(text, controls_.window);
}

void UpdatePage::ShowInformation(const QString& text) {
  controls_.prompts->ShowInformation(text, controls_.window);
}

void UpdatePage::ShowAlert(const QString& text) {
  controls_.window->ShowAlert(text);
}

void UpdatePage::ShowMasterMessage(const QString& text) {
  controls_.window->ShowMasterMessage(text);
}

void UpdatePage::HideMasterMessage() {
  controls_.window->HideMasterMessage();
}

void UpdatePage::BeginInteractiveCheck() {
  controls_.webPanel->Memo()->clear();
  controls_.webPanel->show();
  controls_.webPanel->raise();
  controls_.pages->setEnabled(false);
  controls_.buttonColumn->setEnabled(false);
}

void UpdatePage::SetCheckControlsEnabled(bool enabled) {
  // From here to the end of the run no scan frees the table the check reads.
  if (!enabled) controls_.drives->UpdateCheckStarted();
  controls_.countdown->SetCheckNowEnabled(enabled);
}

void UpdatePage::StopCountdown() {
  controls_.countdown->StopCountdown();
}

void UpdatePage::RestartCountdown() {
  controls_.countdown->RestartCountdown();
}

void UpdatePage::SetUpdateEntries(const UpdateMenuState& state) {
  controls_.mnuDownload->setEnabled(state.downloadEnabled);
  controls_.mnuInstall->setEnabled(state.installEnabled);
}

bool UpdatePage::IsMinimised() const {
  // In the tray the window is hidden.
  return controls_.window->isMinimized() || !controls_.window->isVisible();
}

void UpdatePage::SetTray(QSystemTrayIcon* tray) {
  controls_.tray = tray;
  SetTrayImage(trayImage_);
}

void UpdatePage::SetTrayImage(int index) {
  trayImage_ = index;
  if (controls_.tray != nullptr) {
    controls_.tray->setIcon(index == 3 ? UpdatesWaitingIcon() : ApplicationIcon());
  }
}

void UpdatePage::CloseMainWindow() {
  if (controls_.window->close()) return;
  // The user keeps the window after the setup program was started: it goes on
  // as after any check.
  controls_.countdown->SetCheckNowEnabled(true);
  RefreshUpdateMenu();
  RestartCountdown();
}

void UpdatePage::RescanDrives() {
  controls_.window->ScanDrives();
}

}  // namespace corvantis
