#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

#include "update/http_client.h"

class QAction;
class QLabel;
class QMenu;
class QMouseEvent;
class QPushButton;
class QTreeWidget;

namespace corvantis {

class UpdateHistory;
class UpdateManager;
class WindowPrompts;

// What the available-update dialog works with, handed in by the update page.
struct AvailableUpdateContext {
  UpdateHistory* history = nullptr;
  HttpClientFactory clients;
  QString dataFolder;
  WindowPrompts* prompts = nullptr;
  // Runs an action of the dialog as the program's one update run; false (and
  // nothing run) when another one is running. None: the action just runs.
  std::function<bool(const std::function<void()>&)> runExclusive;
  // An installer was started from the dialog.
  std::function<void()> installerStarted;
};

// The available-update dialog: every item the update history records as found,
// with its version, target, state and time stamps; its popup menu downloads an
// item again or starts its installer again. Borderless and centred on the
// screen; dragging its background moves it. The list is read from the file when
// the dialog is made and after each action.
//
// While an action runs the list and its menu are off; "&OK", Escape or closing
// cancel a running download and close the dialog once it has ended. Progress
// and failures show in the line above the buttons.
//
// Object names: advMessage, lblTitle, AdvListView1, AdvPopupMenu1,
// mnuDownloadAgain, mnuInstallAgain, lblStatus, cmdOK.
class TViewAvailableUpdate : public QDialog {
  Q_OBJECT
 public:
  explicit TViewAvailableUpdate(AvailableUpdateContext context, QWidget* owner = nullptr);
  ~TViewAvailableUpdate() override;

  // Reads the list from the history again.
  void FillList();
  // Sets what the popup menu offers for the selected row.
  void AdvPopupMenu1Popup();
  void mnuDownloadAgainClick();
  void mnuInstallAgainClick();
  void cmdOKClick();

  QTreeWidget* List() const { return list_; }
  QMenu* PopupMenu() const { return menu_; }
  QString StatusText() const;
  bool Busy() const { return busy_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape and closing the window end up here.
  void reject() override;

 private:
  class Prompts;
  // The target (section) of the selected row; empty when none.
  QString SelectedTarget() const;
  void RunAction(const std::function<void(const QString&)>& action);
  void advMessageMouseDown(QMouseEvent* event);

  AvailableUpdateContext context_;
  std::unique_ptr<Prompts> prompts_;
  std::unique_ptr<UpdateManager> manager_;
  QWidget* advMessage_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* mnuDownloadAgain_ = nullptr;
  QAction* mnuInstallAgain_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  bool busy_ = false;
  bool closeRequested_ = false;
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace corvantis
