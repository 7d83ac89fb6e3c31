/*
 * Builds the main window and acts as the switchboard between its widgets, the drive lists, the
 * update countdown and the update page. The constructor creates every control before it scans the
 * drives and loads the settings, because both write into those controls; FormCreate then decides
 * between the window and the tray. A one-second poll, drive scans, label work and erases share the
 * drive objects, so their start and end handlers stop or restart the poll and serve rescans that
 * had to be queued. Status texts and prompts let events run, so flags guard scanning, closing and
 * quitting against re-entry. Each way out ends in QuitNow, after a running erase or label burn has
 * finished.
 */
#include "app/corvantis_main.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

#include "app/after_first_paint.h"
#include "app/desktop_alert.h"
#include "app/drive_icons.h"
#include "app/erase/nullsweep_page.h"
#include "app/glyphring_page.h"
#include "app/http_module.h"
#include "app/media_name_panel.h"
#include "app/system_texts.h"
#include "app/update_page.h"
#include "app/web_message_panel.h"
#include "app/window_prompts.h"
#include "common/page_title.h"
#include "common/user_file.h"
#include "drive/os_info.h"
#include "update/firmware_section.h"
#include "update/update_settings.h"

#ifndef CORVANTIS_FEEDBACK_ADDRESS
// Must stay a plain string literal: the feedback button joins it to "mailto:" by literal
// concatenation, which a variable or a function call would not allow. The build can define another
// one.
#define CORVANTIS_FEEDBACK_ADDRESS "feedback@corvantis.invalid"
#endif

namespace corvantis {
namespace {

// Used by both timers. The disc poll stops its timer while it works, so there the second is the
// pause between two polls; the update countdown gets a tick each second.
constexpr int kTimerIntervalMs = 1000;
// Zero-based positions in pages_, fixed by the order of the addWidget calls in the constructor.
// Button numbers are one higher: button 2 shows page 1.
constexpr int kGlyphringPage = 1;
constexpr int kErasePage = 2;

// Entry i describes button i + 1 and page i, so the order of the table has to match the order in
// which the pages are added.
struct FunctionButton {
  const char* caption;
  const char* pageTitle;
};
constexpr FunctionButton kFunctions[4] = {
    {"Automatic\nUpdates", "Update your drive firmware and Corvantis automatically"},
    {"Glyphring\nLabel", "Burn a Label/Image for your disc"},
    {"Nullsweep\nErase", NullsweepPage::kTitle},
    {"Drive\nProperties", "Show your drive properties"},
};

// Index i stands for the DownloadMode with the value i + 1; ShowPlan and cmdApplyClick convert by
// that offset. Reordering the captions without the enum would store a different mode from the one
// the user reads.
constexpr const char* kModeCaptions[4] = {
    "Notify me before downloading any updates and notify me again before installing them on "
    "my drives",
    "Download the updates automatically and notify me when they are ready to be installed",
    "Automatically download the updates, and install them on the schedule that I specify",
    "Never",
};
// Object names of the radio buttons, in the same order as kModeCaptions.
constexpr const char* kModeNames[4] = {"optManualDownload", "optHalfDownload", "optAutoDownload",
                                       "optNeverDownload"};

}  // namespace

QString DetermineDataFolder(const QString& documentsPath) {
  return ChooseDataFolder(documentsPath).path;
}

// The members are initialised in the order of their declaration, and the later ones depend on it:
// all read context_ rather than the moved-from parameter, and history_ needs dataFolder_. The
// clock, the settings and the wall clock are dereferenced here, so they must not be null;
// driveHost may be.
TCorvantisMain::TCorvantisMain(MainWindowContext context, QWidget* parent)
    : QMainWindow(parent),
      context_(std::move(context)),
      drives_(context_.driveHost, *context_.clock),
      countdown_(*context_.settings, *context_.wallClock, context_.executablePath),
      dataFolder_(DetermineDataFolder(context_.documentsPath)),
      history_(HistoryFilePath(dataFolder_), *context_.wallClock) {
  setObjectName(QStringLiteral("frmCorvantisMain"));
  drives_.SetDeviceManagerFactory(context_.deviceManagerFactory);
  const QString longTitle = QStringLiteral("ZORV.Corvantis.Utility v") +
                            QString::fromStdString(OSInfo().GetVersionText());
  // Set before BuildTray, because AttachTrayIcon copies the window title into the tray icon's
  // tooltip.
  setWindowTitle(longTitle);
  setWindowIcon(ApplicationIcon());

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(BuildButtonColumn());
  // The pages go in as update 0, Glyphring 1, erase 2 and properties 3. cmdFuncClick and the two
  // page constants rely on these positions.
  pages_ = new QStackedWidget(central);
  pages_->setObjectName(QStringLiteral("AdvPageControl1"));
  pages_->addWidget(BuildUpdatePage());
  glyphringPage_ = new GlyphringPage(pages_);
  cboGlyphringDrive_ = glyphringPage_->DriveList();
  glyphringPage_->SetDrives(&drives_);
  glyphringPage_->SetPrompts(context_.prompts);
  pages_->addWidget(glyphringPage_);
  // The status label does not exist until BuildStatusBar runs further down, so a page must not
  // report a status before then.
  connect(glyphringPage_, &GlyphringPage::statusChanged, this, &TCorvantisMain::ShowStatus);
  connect(glyphringPage_, &GlyphringPage::busyChanged, this,
          &TCorvantisMain::LabelPageStateChanged);
  erasePage_ = new NullsweepPage(pages_);
  pages_->addWidget(erasePage_);
  connect(erasePage_, &NullsweepPage::statusChanged, this, &TCorvantisMain::ShowStatus);
  // An erase announces its range first. The value goes back to 0 before the bar appears, so the
  // end position of an earlier erase is not shown.
  connect(erasePage_, &NullsweepPage::progressRangeChanged, this, [this](qint64 maximum) {
    progress_->setRange(0, static_cast<int>(maximum));
    progress_->setValue(0);
    progress_->show();
  });
  connect(erasePage_, &NullsweepPage::erasingChanged, this, &TCorvantisMain::EraseStateChanged);
  connect(erasePage_, &NullsweepPage::progressChanged, this,
          [this](qint64 position) { progress_->setValue(static_cast<int>(position)); });
  pages_->addWidget(BuildPropertiesPage());
  row->addWidget(pages_, 1);
  setCentralWidget(central);

  // The two message panels float over the pages.
  advMessage_ = new QFrame(central);
  advMessage_->setObjectName(QStringLiteral("advMessage"));
  advMessage_->setFrameShape(QFrame::Box);
  advMessage_->setAutoFillBackground(true);
  advMessage_->resize(360, 60);
  lblMasterMessage_ = new QLabel(advMessage_);
  lblMasterMessage_->setObjectName(QStringLiteral("lblMasterMessage"));
  advMessage_->hide();
  advWebMsg_ = new WebMessagePanel(central);
  advWebMsg_->hide();
  connect(advWebMsg_, &WebMessagePanel::CloseClicked, this, &TCorvantisMain::cmdCloseWebMsgClick);

  // The drive lists' popup menu.
  driveListMenu_ = new QMenu(this);
  driveListMenu_->setObjectName(QStringLiteral("advPopMenuForDriveComboBox"));
  QAction* eject = driveListMenu_->addAction(QStringLiteral("&Eject"));
  eject->setObjectName(QStringLiteral("mnuEjectDisc"));
  // Ejects the drive of the page in view, not of the list that was clicked. The two agree because
  // each list sits on its own page.
  connect(eject, &QAction::triggered, this, &TCorvantisMain::mnuEjectDiscClick);
  // The drive of a running erase is not ejected; the entry says so by being off.
  connect(driveListMenu_, &QMenu::aboutToShow, this,
          [this, eject] { eject->setEnabled(drives_.MayEject(CurrentPage())); });
  for (QComboBox* list : {cboGlyphringDrive_, erasePage_->DriveList()}) {
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position relative to the list, while popup expects screen coordinates.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at) { driveListMenu_->popup(list->mapToGlobal(at)); });
  }
  // The activated signal comes from a choice by the user, not from changes made in code. That is
  // why cmdFuncClick calls the two change handlers itself.
  connect(cboGlyphringDrive_, &QComboBox::activated, this,
          &TCorvantisMain::cboGlyphringDriveChange);
  connect(erasePage_->DriveList(), &QComboBox::activated, this,
          &TCorvantisMain::cboNullsweepDriveChange);

  // The status bar and the tray menu come before the countdown and the update page, which are
  // handed their labels and actions below.
  BuildStatusBar();
  BuildTray();
  alert_ = new DesktopAlert(this);

  tmrDetectDisc_.setInterval(kTimerIntervalMs);
  // Neither timer is started here: UpdateDetectTimer runs the disc poll, and the countdown starts
  // and stops its own timer through the view set below.
  connect(&tmrDetectDisc_, &QTimer::timeout, this, &TCorvantisMain::DetectDiscTick);
  tmrCheckUpdates_.setInterval(kTimerIntervalMs);
  connect(&tmrCheckUpdates_, &QTimer::timeout, this, [this] { countdown_.CountdownTick(); });

  // The countdown knows no widgets; it reports through these three functions, in this order: the
  // remaining time as text, whether its timer runs, and whether a check may be started. They have
  // to be in place before LoadSettings.
  countdown_.SetView({
      [this](const QString& text) { lblTimeLeft_->setText(text); },
      [this](bool run) {
        if (run) {
          tmrCheckUpdates_.start();
        } else {
          tmrCheckUpdates_.stop();
        }
      },
      [this](bool enabled) {
        cmdCheckNow_->setEnabled(enabled);
        mnuCheckNow_->setEnabled(enabled);
        mnuCheck_->setEnabled(enabled);
      },
  });
  countdown_.SetCheckHook([this](DownloadMode mode) { RunUpdateCheck(mode); });

  UpdateServers servers = ResolveUpdateServers(std::nullopt, std::nullopt, *context_.settings);
  // Each name from the context replaces the resolved one on its own: with just a primary given,
  // the mirror still comes from ResolveUpdateServers.
  if (!context_.updateServers.primary.isEmpty()) servers.primary = context_.updateServers.primary;
  if (!context_.updateServers.mirror.isEmpty()) servers.mirror = context_.updateServers.mirror;
  // Takes copies of the control pointers, so all of them must have been created by now. trayIcon_
  // may still be null here; ResolveTray passes a later icon on through SetTray.
  updatePage_ = std::make_unique<UpdatePage>(
      UpdatePageControls{this, advWebMsg_, pages_, buttonColumn_, cmdCheckNow_, mnuCheckNow_,
                         mnuCheck_, mnuDownload_, mnuInstall_, trayIcon_, &countdown_, &drives_,
                         context_.prompts},
      history_, context_.httpClients ? context_.httpClients : ModuleHttpClientFactory(), dataFolder_,
      QString::fromStdString(OSInfo().GetVersionText()), servers);
  connect(cmdCheckNow_, &QPushButton::clicked, this, [this] { updatePage_->cmdCheckNowClick(); });
  connect(mnuCheckNow_, &QAction::triggered, this, [this] { updatePage_->cmdCheckNowClick(); });
  connect(mnuCheck_, &QAction::triggered, this, [this] { updatePage_->mnuCheckClick(); });
  connect(mnuDownload_, &QAction::triggered, this, [this] { updatePage_->mnuDownloadClick(); });
  connect(mnuInstall_, &QAction::triggered, this, [this] { updatePage_->mnuInstallClick(); });

  resize(880, 460);
  // A resize of a hidden window delivers its event when the window is first shown, so the panels
  // are placed once by hand.
  CentrePanels();

  // Comes after all the building: showing the result fills lists and menus, may prune the history,
  // and can open an error box that lets events run.
  ScanDrives();
  cmdFuncClick(1);
  // cmdFuncClick ends by clearing the status text, which wipes the message a scan without drives
  // has just left, so it is put back.
  if (drives_.NullsweepList().empty()) ShowStatus(QString::fromLatin1(kNoDriveStatus));
  firstRun_ = DecideStartupPresentation(*context_.settings).firstRun;
  LoadSettings();
  RefreshUpdateMenu();
}

// Defined here because the header only declares UpdatePage, and the unique_ptr needs the complete
// type to delete it. Members go in reverse order, so the update page is destroyed before the
// history, countdown and drive lists it was given; the child widgets follow with the base class.
TCorvantisMain::~TCorvantisMain() = default;

QWidget* TCorvantisMain::BuildButtonColumn() {
  buttonColumn_ = new QWidget(this);
  buttonColumn_->setObjectName(QStringLiteral("AdvScrollBox1"));
  // Without it a plain child widget does not paint its own background, and the darker shade set
  // below would not be seen.
  buttonColumn_->setAutoFillBackground(true);
  QPalette shade = buttonColumn_->palette();
  shade.setColor(QPalette::Window, shade.color(QPalette::Window).darker(112));
  buttonColumn_->setPalette(shade);
  auto* column = new QVBoxLayout(buttonColumn_);
  for (int i = 0; i < 4; ++i) {
    auto* button = new QToolButton(buttonColumn_);
    button->setObjectName(QStringLiteral("cmdFunc%1").arg(i + 1));
    button->setText(QString::fromLatin1(kFunctions[i].caption));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFixedSize(130, 64);
    // i is captured by value, so each button keeps its own number from 1 to 4.
    connect(button, &QToolButton::clicked, this, [this, i] { cmdFuncClick(i + 1); });
    column->addWidget(button);
    funcButtons_[i] = button;
  }
  funcButtons_[2]->setToolTip(QString::fromLatin1(NullsweepPage::kTitle));
  // The properties page has no function yet; the buttons below move up (the
  // column's layout closes the gap).
  funcButtons_[3]->hide();
  column->addStretch(1);
  // A plain button drawn as a link: a rich-text label would cost the start-up
  // the whole text layout engine.
  auto* feedback = new QToolButton(buttonColumn_);
  feedback->setObjectName(QStringLiteral("lblFeedback"));
  feedback->setText(QStringLiteral("Feedback"));
  feedback->setAutoRaise(true);
  feedback->setCursor(Qt::PointingHandCursor);
  QFont underlined = feedback->font();
  underlined.setUnderline(true);
  feedback->setFont(underlined);
  QPalette link = feedback->palette();
  link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
  feedback->setPalette(link);
  connect(feedback, &QToolButton::clicked, this, [] {
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:" CORVANTIS_FEEDBACK_ADDRESS)));
  });
  column->addWidget(feedback, 0, Qt::AlignHCenter);
  return buttonColumn_;
}

QWidget* TCorvantisMain::BuildUpdatePage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("AdvTabSheet1"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(PageTitle(QString::fromLatin1(kFunctions[0].pageTitle), page));

  auto* group = new QGroupBox(QStringLiteral("Automatic Updates Plan"), page);
  auto* plan = new QVBoxLayout(group);
  // Makes the four options exclusive whatever other buttons the box holds. The ids are the
  // DownloadMode values, 1 to 4.
  auto* modes = new QButtonGroup(group);
  for (int i = 0; i < 4; ++i) {
    modeOptions_[i] = new QRadioButton(QString::fromLatin1(kModeCaptions[i]), group);
    modeOptions_[i]->setObjectName(QString::fromLatin1(kModeNames[i]));
    modes->addButton(modeOptions_[i], i + 1);
    plan->addWidget(modeOptions_[i]);
  }
  cboDownloadDate_ = new QComboBox(group);
  cboDownloadDate_->setObjectName(QStringLiteral("cboDownloadDate"));
  cboDownloadDate_->addItems(DownloadDayTexts());
  cboDownloadTime_ = new QComboBox(group);
  cboDownloadTime_->setObjectName(QStringLiteral("cboDownloadTime"));
  cboDownloadTime_->addItems(DownloadHourTexts());
  auto* when = new QHBoxLayout;
  when->addSpacing(24);
  when->addWidget(cboDownloadDate_);
  when->addWidget(new QLabel(QStringLiteral("at"), group));
  when->addWidget(cboDownloadTime_);
  when->addStretch(1);
  plan->addLayout(when);
  chkAutoRun_ = new QCheckBox(AutoRunOptionText(), group);
  chkAutoRun_->setObjectName(QStringLiteral("chkAutoRun"));
  auto* apply = new QPushButton(QStringLiteral("&Apply"), group);
  apply->setObjectName(QStringLiteral("cmdApply"));
  connect(apply, &QPushButton::clicked, this, &TCorvantisMain::cmdApplyClick);
  auto* last = new QHBoxLayout;
  last->addWidget(chkAutoRun_);
  last->addStretch(1);
  last->addWidget(apply);
  plan->addLayout(last);
  layout->addWidget(group);

  auto* below = new QHBoxLayout;
  below->addWidget(new QLabel(QStringLiteral("Time left to check - "), page));
  // Placeholder text until the countdown reports a time through its view.
  lblTimeLeft_ = new QLabel(kTimeLeftInitialText.toString(), page);
  lblTimeLeft_->setObjectName(QStringLiteral("lblTimeLeft"));
  below->addWidget(lblTimeLeft_);
  below->addStretch(1);
  cmdCheckNow_ = new QPushButton(QStringLiteral("&Check Now"), page);
  cmdCheckNow_->setObjectName(QStringLiteral("cmdCheckNow"));
  auto* view = new QPushButton(QStringLiteral("&View Available Update"), page);
  view->setObjectName(QStringLiteral("cmdViewAvailableUpdate"));
  // updatePage_ is still null while this page is built. The lambda reads the member at the click,
  // so it finds the page the constructor makes later.
  connect(view, &QPushButton::clicked, this, [this] { updatePage_->cmdViewAvailableUpdateClick(); });
  below->addWidget(cmdCheckNow_);
  below->addWidget(view);
  layout->addLayout(below);
  layout->addStretch(1);
  return page;
}

// Holds just a title. Its button is hidden, so the page can be reached by cmdFuncClick(4) in code.
QWidget* TCorvantisMain::BuildPropertiesPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("AdvTabSheet4"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(PageTitle(QString::fromLatin1(kFunctions[3].pageTitle), page));
  layout->addStretch(1);
  return page;
}

void TCorvantisMain::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("sbar"));
  statusText_ = new QLabel(bar);
  statusText_->setObjectName(QStringLiteral("sbarPanel0"));
  progress_ = new QProgressBar(bar);
  progress_->setObjectName(QStringLiteral("sbarProgress"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  // Limits the bar to the height of a line of text, so the status bar does not grow when an erase
  // shows it.
  progress_->setMaximumHeight(statusText_->sizeHint().height());
  mediaPanel_ = new MediaNamePanel(bar);
  mediaPanel_->setObjectName(QStringLiteral("sbarMediaName"));
  // Text and progress share what the media name leaves, 4 to 1.
  bar->addWidget(statusText_, 4);
  bar->addWidget(progress_, 1);
  // Shown only while an operation has progress to show.
  progress_->hide();
  // A permanent widget sits at the right end and is not covered by the temporary messages of
  // QStatusBar.
  bar->addPermanentWidget(mediaPanel_);
}

void TCorvantisMain::BuildTray() {
  trayMenu_ = new QMenu(this);
  trayMenu_->setObjectName(QStringLiteral("AdvPopupMenu1"));
  trayMenu_->setToolTipsVisible(true);
  // Appends to the menu, so the order of the calls below is the order of the entries. The name
  // serves to find the action again; the caption is what the user sees.
  auto add = [this](const char* name, const QString& caption) {
    QAction* action = trayMenu_->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  connect(add("mnuSettings", QStringLiteral("&Settings")), &QAction::triggered, this,
          &TCorvantisMain::RestoreFromTray);
  mnuCheckNow_ = add("mnuCheckNow", QStringLiteral("&Check Now"));
  trayMenu_->addSeparator();
  mnuCheck_ = add("mnuCheck", QStringLiteral("C&heck Updates"));
  // Enabled by the update history (RefreshUpdateMenu).
  mnuDownload_ = add("mnuDownload", QStringLiteral("&Download Updates"));
  mnuDownload_->setEnabled(false);
  mnuInstall_ = add("mnuInstall", QStringLiteral("&Install Updates"));
  mnuInstall_->setEnabled(false);
  connect(add("mnuViewAvailableUpdate", QStringLiteral("&View Available Update")),
          &QAction::triggered, this, [this] { updatePage_->cmdViewAvailableUpdateClick(); });
  trayMenu_->addSeparator();
  mnuDrives_ = new QMenu(QStringLiteral("Drives ..."), trayMenu_);
  mnuDrives_->setObjectName(QStringLiteral("mnuDrives"));
  trayMenu_->addMenu(mnuDrives_);
  trayMenu_->addSeparator();
  // Goes through close, and so through the question and the erase and burn checks of closeEvent,
  // instead of quitting directly.
  connect(add("mnuExit", QStringLiteral("E&xit")), &QAction::triggered, this, &QWidget::close);

  if (context_.trayAvailable) AttachTrayIcon();
}

// Clearing trayResolved_ is what makes ResolveTray do its work; without this call the flag stays
// true and the context's answer stands. The query is called without a test, so it must not be
// empty.
void TCorvantisMain::AskTrayLater(std::function<bool()> query) {
  if (trayIcon_ != nullptr) return;  // already known to be there
  trayQuery_ = std::move(query);
  trayResolved_ = false;
}

void TCorvantisMain::ResolveTray() {
  if (trayResolved_) return;
  // Set before the query runs, so that a second call, even one made during the query, does not ask
  // again or add a second icon.
  trayResolved_ = true;
  context_.trayAvailable = trayQuery_();
  if (!context_.trayAvailable) return;
  AttachTrayIcon();
  updatePage_->SetTray(trayIcon_);
}

// Needs the window title and trayMenu_ to be set, and runs at most once: either from BuildTray or,
// when no icon exists yet, from ResolveTray.
void TCorvantisMain::AttachTrayIcon() {
  trayIcon_ = new QSystemTrayIcon(ApplicationIcon(), this);
  trayIcon_->setObjectName(QStringLiteral("trayIcon"));
  trayIcon_->setToolTip(windowTitle());
  trayIcon_->setContextMenu(trayMenu_);
  connect(trayIcon_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // The other reasons, such as the request for the context menu, leave the window as it
            // is, so opening the menu does not bring it up.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
              RestoreFromTray();
            }
          });
  trayIcon_->show();
}

// There are four ways through. A first run with the tray question open shows the window and asks
// after painting; no tray shows the window with a status text; a first run with a known tray shows
// the window; a later run with a tray stays hidden and raises the alert.
void TCorvantisMain::FormCreate() {
  // Later runs start in the tray if there is one: ask now. A first run shows
  // the window either way and asks once it is painted (the question can take
  // a round trip to the desktop's services).
  if (!firstRun_) ResolveTray();
  if (!trayResolved_) {
    show();
    RunAfterFirstPaint(this, [this] {
      ResolveTray();
      if (!context_.trayAvailable) ShowStatus(QString::fromLatin1(kNoTrayStatus));
    });
    return;
  }
  if (!context_.trayAvailable) {
    show();
    ShowStatus(QString::fromLatin1(kNoTrayStatus));
    return;
  }
  if (firstRun_) {
    show();
    return;
  }
  // Later runs start in the tray.
  ShowAlert(kLaunchedAlertText.toString());
}

void TCorvantisMain::ShowStatus(const QString& text) {
  statusText_->setText(text);
  // Waiting input, timers and close requests are handled inside this call. A caller cannot assume
  // that the page, the drives or the erase state are unchanged when it returns.
  QCoreApplication::processEvents();
}

QString TCorvantisMain::StatusText() const {
  return statusText_->text();
}

void TCorvantisMain::ShowMasterMessage(const QString& text) {
  advMessage_->show();
  // The panel is a sibling of the pages, so it has to be brought to the front to be seen over
  // them.
  advMessage_->raise();
  lblMasterMessage_->setText(text);
  // The label takes the size of its new text before it is centred; a label 200 wide in the 360
  // wide panel lands at x = 80.
  lblMasterMessage_->adjustSize();
  lblMasterMessage_->move((advMessage_->width() - lblMasterMessage_->width()) / 2,
                          (advMessage_->height() - lblMasterMessage_->height()) / 2);
  QCoreApplication::processEvents();
}

void TCorvantisMain::HideMasterMessage() {
  advMessage_->hide();
  QCoreApplication::processEvents();
}

void TCorvantisMain::ShowAlert(const QString& text) {
  // Drops earlier messages, so the alert shows the newest text alone.
  alert_->ClearMessages();
  alert_->AddMessage(text);
  alert_->ShowAlert();
}

// In an area of 880 by 430 the 360 by 60 message panel goes to x = 260, y = 185. A panel larger
// than the area gets negative coordinates and is cut off equally on opposite sides.
void TCorvantisMain::CentrePanels() {
  const QWidget* area = centralWidget();
  for (QWidget* panel : {static_cast<QWidget*>(advMessage_), static_cast<QWidget*>(advWebMsg_)}) {
    panel->move((area->width() - panel->width()) / 2, (area->height() - panel->height()) / 2);
  }
}

void TCorvantisMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  CentrePanels();
}

void TCorvantisMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Minimising sends the window to the tray, where there is one.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && trayIcon_ != nullptr) {
    // Hides from the event loop, after the state change has been fully handled, rather than in the
    // middle of it.
    QTimer::singleShot(0, this, &QWidget::hide);
  }
}

// Refuses the event first and accepts it at the very end, so each early return leaves the window
// open. The erase is tested before the burn, and both after the question, whose answer may take
// long enough for either to start or end.
void TCorvantisMain::closeEvent(QCloseEvent* event) {
  event->ignore();
  // Once agreed to, a close during an erase is not asked again.
  if (closeAfterErase_) {
    WaitForEraseBeforeClosing();
    return;
  }
  if (!context_.prompts->AskQuestion(QString::fromLatin1(kCloseQuestion), this)) return;
  // The question let events run: the erase is asked about only now. Ending the
  // event loop under a running erase would end it unseen and lose its result.
  if (erasePage_->Erasing()) {
    WaitForEraseBeforeClosing();
    return;
  }
  // A label burn is stopped in order first.
  if (LabelEditorHost* editor = glyphringPage_->Editor(); editor != nullptr && editor->BurnRunning()) {
    StopBurnThenQuit(*editor);
    return;
  }
  event->accept();
  QuitNow();
}

void TCorvantisMain::StopBurnThenQuit(LabelEditorHost& editor) {
  // A second close or end request while the burn winds down must not send another stop or register
  // a second callback.
  if (quitAfterBurn_) return;  // asked to stop already
  quitAfterBurn_ = true;
  ShowStatus(QString::fromLatin1(kBurnStoppingClose));
  // Ends the editor and the page's work with the event loop, after the worker
  // has left the drive in order.
  editor.StopBurn([this] { QTimer::singleShot(0, this, &TCorvantisMain::QuitNow); });
}

void TCorvantisMain::WaitForEraseBeforeClosing() {
  // EraseStateChanged reads this flag when the erase ends and then quits. The window comes back
  // from the tray so that the reason for the delay is in view.
  closeAfterErase_ = true;
  RestoreFromTray();
  ShowMasterMessage(QString::fromLatin1(kEraseRunningClose));
}

void TCorvantisMain::QuitNow() {
  // Several paths can arrive here, such as a confirmed close and an end request from the system;
  // the first one does the work.
  if (quitting_) return;
  quitting_ = true;
  // A running update check or download ends at once.
  if (updatePage_->Running()) updatePage_->Manager().RequestCancel();
  alert_->hide();
  if (trayIcon_ != nullptr) trayIcon_->hide();
  hide();
  if (context_.quit) {
    context_.quit();
  } else {
    QCoreApplication::quit();
  }
}

void TCorvantisMain::Notice(const QString& text) {
  if (context_.notice) {
    context_.notice(text);
  } else {
    // The program's name is added on this route alone; a notice function gets the bare text.
    std::fprintf(stderr, "corvantis: %s\n", qPrintable(text));
    std::fflush(stderr);
  }
}

// Asks no question, unlike closeEvent. Repeated requests during an erase each write the notice,
// but the panel is put up once, and a hidden window is not brought back.
void TCorvantisMain::TerminateRequested(int number) {
  (void)number;
  if (quitting_) return;
  if (erasePage_->Erasing()) {
    Notice(QString::fromLatin1(kEraseRunningClose));
    if (!closeAfterErase_) {
      closeAfterErase_ = true;
      ShowMasterMessage(QString::fromLatin1(kEraseRunningClose));
    }
    return;
  }
  LabelEditorHost* editor = glyphringPage_->Editor();
  if (editor != nullptr && editor->BurnRunning()) {
    Notice(QString::fromLatin1(kBurnStoppingClose));
    StopBurnThenQuit(*editor);
    return;
  }
  QuitNow();
}

void TCorvantisMain::RestoreFromTray() {
  // Covers both a hidden and a minimised window; raising and activating then bring it in front of
  // other windows and give it the focus.
  showNormal();
  raise();
  activateWindow();
}

void TCorvantisMain::OnRestoreRequest(int parameter) {
  if (parameter == 119) RestoreFromTray();
}

int TCorvantisMain::CurrentPage() const {
  return pages_->currentIndex();
}

void TCorvantisMain::cmdFuncClick(int button) {
  if (button < 1 || button > 4) return;
  ShowStatus(QStringLiteral("Switching function, please wait"));
  pages_->setCurrentIndex(button - 1);
  // The buttons are checkable and flip themselves when clicked, so a click on the current page's
  // button would leave it unchecked. Setting all four restores exactly one. setChecked does not
  // emit clicked, so this does not call back into the function.
  for (int i = 0; i < 4; ++i) funcButtons_[i]->setChecked(i == button - 1);
  if (button - 1 == kGlyphringPage) cboGlyphringDriveChange(cboGlyphringDrive_->currentIndex());
  // While an erase runs its drive stays as the erase chose it.
  if (button - 1 == kErasePage && !erasePage_->Erasing()) {
    cboNullsweepDriveChange(erasePage_->DriveList()->currentIndex());
  }
  // Follows the drive choice above, because the name and the poll both depend on the drive and
  // page now current.
  ShowPageMedium();
  UpdateDetectTimer();
  ShowStatus(QString());
}

void TCorvantisMain::ShowPageMedium() {
  // The name last read for the page's drive, until the detector reads it again.
  mediaPanel_->SetText(
      QString::fromStdString(drives_.KnownMediaName(drives_.PageDrive(CurrentPage()))));
}

void TCorvantisMain::UpdateDetectTimer() {
  const int page = pages_->currentIndex();
  // The detector polls the drive of the page shown: the Glyphring page's, or
  // the erase page's unless an erase is using it.
  // Never while the Glyphring page checks a disc or has the editor open: the
  // editor polls through the detector's object itself.
  const bool run =
      !glyphringPage_->Busy() &&
      ((page == kGlyphringPage && cboGlyphringDrive_->count() > 0) ||
       (page == kErasePage && erasePage_->DriveList()->count() > 0 && !erasePage_->Erasing()));
  if (run) {
    // Starting a running timer begins its second anew, so frequent calls would keep pushing the
    // next poll back.
    if (!tmrDetectDisc_.isActive()) tmrDetectDisc_.start();
  } else {
    tmrDetectDisc_.stop();
  }
}

void TCorvantisMain::FillList(QComboBox* list, const std::vector<DriveListEntry>& entries) {
  // Clearing and refilling would otherwise announce index changes for a half-filled list. An empty
  // result leaves the list with no row selected, index -1.
  const QSignalBlocker quiet(list);
  list->clear();
  for (const DriveListEntry& entry : entries) {
    // The drive's index travels as item data beside the text, so a row need not equal the drive's
    // number.
    list->addItem(QString::fromStdString(entry.line), entry.driveIndex);
  }
  if (!entries.empty()) list->setCurrentIndex(0);
}

void TCorvantisMain::ScanDrives() {
  // Scans never nest: one asked for while the lists are being shown, or while
  // a scan, the detector or an erase uses the drive objects, is queued and
  // runs when they are free (RunQueuedRescan).
  if (showingScan_) {
    drives_.QueueRescan();
    return;
  }
  const DriveScanOutcome outcome = drives_.ScanDrives();
  if (outcome == DriveScanOutcome::Queued) return;
  showingScan_ = true;
  ShowScan(outcome);
  // Cleared before the queued request is looked at; while it is set, every scan would just queue
  // itself again.
  showingScan_ = false;
  // The controllers are read from the device tree after the lists are shown,
  // so the first paint does not wait for them.
  if (context_.deviceManagerFactory) {
    QTimer::singleShot(0, this, [this] { drives_.ScanControllers(); });
  }
  RunQueuedRescan();
}

void TCorvantisMain::RunQueuedRescan() {
  if (!drives_.RescanQueued() || drives_.Busy()) return;
  // The scan runs from the event loop, not inside the handler that freed the drives. Several calls
  // can post a timer before the loop turns, so the queue is checked again and a request already
  // served is not scanned twice.
  QTimer::singleShot(0, this, [this] {
    if (drives_.RescanQueued()) ScanDrives();
  });
}

void TCorvantisMain::SetLabelEditor(LabelEditorHost* editor) {
  glyphringPage_->SetEditor(editor);
}

// At the start the timer is stopped directly. At the end the drive lists hear of it first, because
// the queued rescan tests whether they are still busy.
void TCorvantisMain::LabelPageStateChanged(bool busy) {
  if (busy) {
    drives_.LabelPageStarted();
    tmrDetectDisc_.stop();
    return;
  }
  drives_.LabelPageEnded();
  UpdateDetectTimer();
  RunQueuedRescan();
}

void TCorvantisMain::EraseStateChanged(bool erasing) {
  glyphringPage_->SetEraseRunning(erasing);
  if (erasing) {
    // The drive lists learn of the start or end before anything below asks them for a name or a
    // rescan.
    drives_.EraseStarted();
  } else {
    drives_.EraseEnded();
    progress_->hide();
    // The erase and its result box have ended: a close agreed to meanwhile.
    if (closeAfterErase_) {
      advMessage_->hide();
      QuitNow();
      // No polling or rescan is started once the program is on its way out.
      return;
    }
  }
  // The detector leaves the erase's drive alone meanwhile: no busy animation
  // is left running, the panel keeps the name last read.
  if (CurrentPage() == kErasePage) ShowPageMedium();
  UpdateDetectTimer();
  if (!erasing) RunQueuedRescan();
}

// Fills the widgets first and reports last: the error boxes let events run, and by then the lists,
// the menu and the page states already agree with the scan.
void TCorvantisMain::ShowScan(DriveScanOutcome outcome) {
  mnuDrives_->clear();
  // The lists always show what the scan found: after a scan without drives
  // they are empty and disabled, never left naming drives that are gone.
  FillList(cboGlyphringDrive_, drives_.GlyphringList());
  FillList(erasePage_->DriveList(), drives_.NullsweepList());
  for (const DriveMenuEntry& entry : drives_.MenuEntries()) {
    QAction* item =
        mnuDrives_->addAction(DriveMenuIcon(entry.image), QString::fromStdString(entry.caption));
    item->setObjectName(QString::fromStdString(entry.name));
    item->setData(entry.tag);
  }
  glyphringPage_->SetDrivesAvailable(!drives_.GlyphringList().empty());
  // Both the device and the availability are passed after the list is filled, so the page does not
  // act on a drive of the previous scan.
  erasePage_->SetDevice(drives_.eraseDevice());
  erasePage_->SetDrivesAvailable(!drives_.NullsweepList().empty());
  mnuDrives_->setEnabled(!drives_.MenuEntries().empty());
  // The name shown may belong to a drive that is gone; the poll fills it in again.
  mediaPanel_->SetText(QString());
  UpdateDetectTimer();

  switch (outcome) {
    case DriveScanOutcome::Ok:
      // Pruning happens after a successful scan alone, so a run in which the drives are missing
      // leaves the update history untouched.
      PruneHistory();
      break;
    case DriveScanOutcome::InitializationError:
      ShowStatus(QString::fromLatin1(kNoDriveStatus));
      context_.prompts->ShowError(QString::fromLatin1(kDeviceInitializationErrorText), this);
      break;
    case DriveScanOutcome::NoDrive:
      ShowStatus(QString::fromLatin1(kNoDriveStatus));
      context_.prompts->ShowError(QString::fromLatin1(kNoOpticalDeviceText), this);
      break;
    // ScanDrives returns before showing a queued scan; the case keeps the switch complete.
    case DriveScanOutcome::Queued:
      break;
  }
}

void TCorvantisMain::PruneHistory() {
  // Without a master device there are no section names to compare with, and nothing is pruned.
  if (const AtapiDevice* master = drives_.masterDevice()) {
    history_.PruneHistory(DriveSectionNames(*master));
  }
}

void TCorvantisMain::RefreshUpdateMenu() {
  updatePage_->RefreshUpdateMenu();
}

void TCorvantisMain::cboGlyphringDriveChange(int row) {
  // cmdFuncClick passes the current index even for an empty list, where it is -1; the test keeps
  // that from reaching the drive lists.
  if (cboGlyphringDrive_->count() == 0) return;
  drives_.GlyphringDriveChange(row);
}

void TCorvantisMain::cboNullsweepDriveChange(int row) {
  if (erasePage_->DriveList()->count() == 0) return;
  drives_.NullsweepDriveChange(row);
}

void TCorvantisMain::mnuEjectDiscClick() {
  drives_.Eject(CurrentPage());
}

void TCorvantisMain::DetectDiscTick() {
  // Stopped for the length of the poll, so a slow drive, or events run by ShowStatus, cannot start
  // a second poll inside this one. UpdateDetectTimer restarts it if the page still wants polling.
  tmrDetectDisc_.stop();
  const DiscDetection seen = drives_.DetectDiscTick();
  // Without a status the text stays as it is, so a poll does not wipe another message.
  if (seen.status) ShowStatus(QString::fromStdString(*seen.status));
  switch (seen.panel) {
    case DiscDetection::Panel::Unchanged:
      break;
    case DiscDetection::Panel::Empty:
      mediaPanel_->SetText(QString());
      break;
    case DiscDetection::Panel::Busy:
      mediaPanel_->SetStyle(MediaNamePanel::Style::Animation);
      mediaPanel_->StartAnimation();
      break;
    case DiscDetection::Panel::MediaName:
      mediaPanel_->SetText(QString::fromStdString(seen.mediaName));
      break;
  }
  UpdateDetectTimer();
  // A rescan asked for while the detector held the drives was queued and is served now.
  RunQueuedRescan();
}

void TCorvantisMain::cmdCloseWebMsgClick() {
  updatePage_->cmdCloseWebMsgClick();
}

void TCorvantisMain::LoadSettings() {
  ShowPlan(countdown_.LoadSettings());
}

void TCorvantisMain::ShowPlan(const UpdatePlan& plan) {
  const int mode = static_cast<int>(plan.mode);
  // Mode 1 is option 0. In an exclusive group, unchecking the checked button has no effect, so the
  // switch happens when the new one is checked; a mode outside 1 to 4 would leave the earlier
  // choice standing.
  for (int i = 0; i < 4; ++i) modeOptions_[i]->setChecked(i + 1 == mode);
  cboDownloadDate_->setCurrentIndex(plan.dayIndex);
  cboDownloadTime_->setCurrentIndex(plan.hourIndex);
  chkAutoRun_->setChecked(plan.autoRun);
}

void TCorvantisMain::cmdApplyClick() {
  UpdatePlan plan;
  for (int i = 0; i < 4; ++i) {
    if (modeOptions_[i]->isChecked()) plan.mode = static_cast<DownloadMode>(i + 1);
  }
  plan.dayIndex = cboDownloadDate_->currentIndex();
  plan.hourIndex = cboDownloadTime_->currentIndex();
  plan.autoRun = chkAutoRun_->isChecked();
  // Shows the plan ApplySettings returns, not the one sent, so the controls match what the
  // countdown holds.
  ShowPlan(countdown_.ApplySettings(plan));
}

void TCorvantisMain::SetUpdateCheckHook(std::function<void(DownloadMode)> hook) {
  // Passing an empty function brings the update page's own check back.
  updateCheckHook_ = std::move(hook);
}

// Called by the countdown when its time is up. A hook replaces the check entirely; the update page
// is not told about it.
void TCorvantisMain::RunUpdateCheck(DownloadMode mode) {
  if (updateCheckHook_) {
    updateCheckHook_(mode);
    return;
  }
  updatePage_->RunScheduledCheck(mode);
}

}  // namespace corvantis
