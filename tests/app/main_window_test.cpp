#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <signal.h>
#include <unistd.h>

#include "app/desktop_alert.h"
#include "app/erase/nullsweep_page.h"
#include "app/media_name_panel.h"
#include "app/single_instance.h"
#include "app/terminate_requests.h"
#include "app/glyphring_page.h"
#include "app/label_editor_host.h"
#include "label/burn_rig.h"
#include "common/registry.h"
#include "drive/event_hook.h"
#include "window_fixture.h"

namespace corvantis {
namespace {

using testing::GateClock;

const QString kPlanKey = kPlanKeyPath.toString();
const QString kModeValue = kDownloadModeValue.toString();

// Answers the erase page's question and records its messages.
struct ErasePromptsRecord final : ErasePrompts {
  bool AskQuestion(const QString& text, QWidget*) override {
    questions << text;
    return true;
  }
  void ShowError(const QString& text, QWidget*) override { errors << text; }
  void ShowInformation(const QString& text, QWidget*) override {
    information << text;
    if (onInformation) onInformation();
  }
  std::function<void()> onInformation;
  QStringList questions, errors, information;
};

// Removes the event hook a test installed, whatever way the test ends.
struct HookGuard {
  ~HookGuard() { SetEventHook({}); }
};

class MainWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  template <typename T>
  T* Find(const TCorvantisMain& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
};

TEST_F(MainWindowTest, StartPresentationFollowsTheStoredPlanAndTheTray) {
  struct Case {
    const char* what;
    std::optional<int> storedMode;
    bool tray;
    bool shown;
    bool alert;
    QString status;
  } cases[] = {
      {"first run", std::nullopt, true, true, false, QString()},
      {"stored plan", 4, true, false, true, QString()},
      {"stored plan, no tray", 1, false, true, false, QString::fromLatin1(kNoTrayStatus)},
      {"first run, no tray", std::nullopt, false, true, false, QString::fromLatin1(kNoTrayStatus)},
  };
  UseDrives({"dvdr"});
  for (const Case& c : cases) {
    settings_.DeleteValue(RegistryRoot::CurrentUser, kPlanKey, kModeValue);
    if (c.storedMode) RegWriteInteger(settings_, kPlanKey, kModeValue, *c.storedMode);
    auto window = MakeWindow(c.tray);
    window->FormCreate();
    EXPECT_EQ(window->FirstRun(), !c.storedMode.has_value()) << c.what;
    EXPECT_EQ(window->isVisible(), c.shown) << c.what;
    EXPECT_EQ(window->Alert()->isVisible(), c.alert) << c.what;
    if (c.alert) {
      EXPECT_EQ(window->Alert()->Messages(), QStringList{kLaunchedAlertText.toString()});
    }
    EXPECT_EQ(window->StatusText(), c.status) << c.what;
    EXPECT_EQ(window->CurrentPage(), 0) << c.what;
  }
  EXPECT_TRUE(prompts_.errors.empty());
}

TEST_F(MainWindowTest, ListsAndMenuShowTheDrivesFound) {
  UseDrives({"dvdr", "plain-dvdr"});
  auto window = MakeWindow();
  auto* glyphring = Find<QComboBox>(*window, "cboGlyphringDrive");
  auto* nullsweep = Find<QComboBox>(*window, "cboNullsweepDrive");
  ASSERT_EQ(glyphring->count(), 1);
  EXPECT_TRUE(glyphring->isEnabled());
  EXPECT_TRUE(glyphring->currentText().startsWith("dvdr CORVANT"));
  EXPECT_EQ(glyphring->currentData().toInt(), 0);
  ASSERT_EQ(nullsweep->count(), 2);
  EXPECT_TRUE(nullsweep->isEnabled());
  EXPECT_TRUE(nullsweep->itemText(1).startsWith("plain-dvdr OTHERCO"));
  EXPECT_EQ(nullsweep->itemData(1).toInt(), 1);

  const QList<QAction*> entries = window->DrivesMenu()->actions();
  ASSERT_EQ(entries.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(entries[i]->objectName(), QStringLiteral("munDRIVE%1").arg(i));
    EXPECT_EQ(entries[i]->data().toInt(), i);
    EXPECT_EQ(entries[i]->text(), nullsweep->itemText(i));
    EXPECT_FALSE(entries[i]->icon().isNull());
  }
  // The tray menu in its order; what comes later is there but switched off.
  QStringList captions;
  for (QAction* action : window->TrayMenu()->actions()) {
    captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  EXPECT_EQ(captions, (QStringList{"&Settings", "&Check Now", "-", "C&heck Updates",
                                   "&Download Updates", "&Install Updates",
                                   "&View Available Update", "-", "Drives ...", "-", "E&xit"}));
  EXPECT_FALSE(Find<QCheckBox>(*window, "chkGlyphringPreview")->isEnabled());
  EXPECT_TRUE(prompts_.errors.empty());
}

TEST_F(MainWindowTest, WithoutALabelDriveTheDetectorStaysOff) {
  UseDrives({"plain-dvdr"});
  auto window = MakeWindow();
  EXPECT_FALSE(Find<QComboBox>(*window, "cboGlyphringDrive")->isEnabled());
  EXPECT_EQ(Find<QComboBox>(*window, "cboNullsweepDrive")->count(), 1);
  window->cmdFuncClick(2);
  EXPECT_EQ(window->CurrentPage(), 1);
  EXPECT_FALSE(window->DetectDiscTimer().isActive());
}

TEST_F(MainWindowTest, NoDriveSaysSoAndLeavesTheListsEmptyAndOff) {
  auto window = MakeWindow();
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_EQ(prompts_.errors[0], QString::fromLatin1(kNoOpticalDeviceText));
  EXPECT_EQ(window->StatusText(), QString::fromLatin1(kNoDriveStatus));
  for (const char* name : {"cboGlyphringDrive", "cboNullsweepDrive"}) {
    auto* list = Find<QComboBox>(*window, name);
    EXPECT_EQ(list->count(), 0) << name;
    EXPECT_FALSE(list->isEnabled()) << name;
  }
  EXPECT_TRUE(window->DrivesMenu()->actions().isEmpty());

  setup_.host.reset();
  prompts_.errors.clear();
  auto noHost = MakeWindow();
  EXPECT_EQ(prompts_.errors, std::vector<QString>{kDeviceInitializationErrorText});
}

// The detector polls the drive of the page shown: pages 1 and 2 have one.
TEST_F(MainWindowTest, SwitchingPagesPressesOneButtonAndRunsTheDetectorOnlyOnDrivePages) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  auto* second = Find<QToolButton>(*window, "cmdFunc2");
  EXPECT_FALSE(Find<QToolButton>(*window, "cmdFunc4")->isVisibleTo(window.get()));
  struct Step {
    int button;
    bool detecting;
  } steps[] = {{2, true}, {2, true}, {3, true}, {1, false}, {4, false}, {2, true}};
  for (const Step& step : steps) {
    window->cmdFuncClick(step.button);
    EXPECT_EQ(window->CurrentPage(), step.button - 1);
    for (int b = 1; b <= 4; ++b) {
      EXPECT_EQ(
          Find<QToolButton>(*window, qPrintable(QStringLiteral("cmdFunc%1").arg(b)))->isChecked(),
          b == step.button);
    }
    EXPECT_EQ(window->DetectDiscTimer().isActive(), step.detecting) << step.button;
    EXPECT_EQ(window->StatusText(), QString());
  }
  EXPECT_TRUE(second->isChecked());
  EXPECT_EQ(window->DetectDiscTimer().interval(), 1000);
}

TEST_F(MainWindowTest, MediaPanelShowsTheShortNameOfTheLoadedMedium) {
  struct Case {
    const char* drive;
    const char* name;
  } cases[] = {{"dvdr", "DVD-R"},
               {"bdr", "BDR"},
               {"cdr-dye1", "CDR"},
               {"dvdplusr", "DVD+R"},
               {"empty", "EMPTY"}};
  for (const Case& c : cases) {
    UseDrives({c.drive});
    auto window = MakeWindow();
    window->cmdFuncClick(2);
    // The drive may still spin up on the first polls.
    for (int i = 0; i < 5 && window->MediaPanel()->Text().isEmpty(); ++i) {
      window->DetectDiscTick();
      clock_.Advance(std::chrono::seconds(10));
    }
    EXPECT_EQ(window->MediaPanel()->Text(), QString::fromLatin1(c.name)) << c.drive;
    EXPECT_EQ(window->MediaPanel()->CurrentStyle(), MediaNamePanel::Style::Text);
    EXPECT_TRUE(window->DetectDiscTimer().isActive());
  }
}

TEST_F(MainWindowTest, CountdownAtZeroRunsTheCheckInTheStoredMode) {
  UseDrives({"dvdr"});
  RegWriteInteger(settings_, kPlanKey, kModeValue, 1);
  auto window = MakeWindow();
  auto* timeLeft = Find<QLabel>(*window, "lblTimeLeft");
  EXPECT_EQ(timeLeft->text(), "00:30:00");
  ASSERT_TRUE(window->CheckUpdatesTimer().isActive());
  std::vector<DownloadMode> checks;
  window->SetUpdateCheckHook([&](DownloadMode mode) {
    checks.push_back(mode);
    // The countdown goes on at its normal pace after the check.
    window->CheckUpdatesTimer().setInterval(1000);
  });
  // Run the window's own timer fast instead of once a second.
  window->CheckUpdatesTimer().setInterval(0);
  window->CheckUpdatesTimer().start();
  ASSERT_TRUE(RunUntil([&] { return !checks.empty(); }));
  EXPECT_EQ(checks, std::vector<DownloadMode>{DownloadMode::Notify});
  EXPECT_TRUE(window->CheckUpdatesTimer().isActive());
  EXPECT_EQ(window->Countdown().remaining(), kCheckIntervalSeconds);

  // Never: no countdown at all.
  RegWriteInteger(settings_, kPlanKey, kModeValue, 4);
  auto never = MakeWindow();
  EXPECT_EQ(Find<QLabel>(*never, "lblTimeLeft")->text(), "--:--:--");
  EXPECT_FALSE(never->CheckUpdatesTimer().isActive());
}

TEST_F(MainWindowTest, ApplyStoresThePlanShownOnThePage) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  EXPECT_TRUE(Find<QWidget>(*window, "optNeverDownload")->property("checked").toBool());
  Find<QWidget>(*window, "optAutoDownload")->setProperty("checked", true);
  Find<QComboBox>(*window, "cboDownloadDate")->setCurrentIndex(0);
  Find<QComboBox>(*window, "cboDownloadTime")->setCurrentIndex(10);
  QMetaObject::invokeMethod(Find<QWidget>(*window, "cmdApply"), "click");
  EXPECT_EQ(RegReadInteger(settings_, kPlanKey, kModeValue, 0), 3);
  // 09:00:00 on the wall clock, slot every day at 10:00.
  EXPECT_EQ(Find<QLabel>(*window, "lblTimeLeft")->text(), "01:00:00");
}

TEST_F(MainWindowTest, CloseAsksFirstAndCancelKeepsTheWindow) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  window->FormCreate();
  prompts_.answer = false;
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  // The tray menu's Exit goes the same way.
  window->TrayMenu()->actions().last()->trigger();
  EXPECT_TRUE(window->isVisible());
  prompts_.answer = true;
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(prompts_.questions, std::vector<QString>(3, QString::fromLatin1(kCloseQuestion)));
}

TEST_F(MainWindowTest, SecondStartRestoresTheFirstFromTheTray) {
  UseDrives({"dvdr"});
  RegWriteInteger(settings_, kPlanKey, kModeValue, 4);
  auto window = MakeWindow();
  window->FormCreate();
  ASSERT_FALSE(window->isVisible());

  const QString socket = home_.filePath("instance");
  SingleInstance first(socket);
  ASSERT_EQ(first.Listen(), SingleInstance::ListenResult::Listening);
  QObject::connect(&first, &SingleInstance::RestoreRequested, window.get(),
                   &TCorvantisMain::OnRestoreRequest);

  SingleInstance second(socket);
  ASSERT_EQ(second.Listen(), SingleInstance::ListenResult::OtherInstance);
  // Another parameter than 119 is no restore request.
  int requests = 0;
  QObject::connect(&first, &SingleInstance::RestoreRequested, [&](int) { ++requests; });
  ASSERT_TRUE(second.SendRestoreRequest(7));
  ASSERT_TRUE(RunUntil([&] { return requests == 1; }));
  EXPECT_FALSE(window->isVisible());
  ASSERT_TRUE(second.SendRestoreRequest());
  ASSERT_TRUE(RunUntil([&] { return window->isVisible(); }));
  EXPECT_EQ(requests, 2);
}

TEST_F(MainWindowTest, RescanAskedForDuringDiscoveryRunsAfterItNeverInsideIt) {
  auto drives = HoldDrives({"dvdr"});
  auto window = MakeWindow();
  auto* nullsweep = Find<QComboBox>(*window, "cboNullsweepDrive");
  ASSERT_EQ(nullsweep->count(), 1);
  const unsigned before = window->Drives().Generation();

  // A freshly plugged drive answers power-on reset a few times; discovery
  // lets events run meanwhile, and a device event asks for a rescan then,
  // directly and through a deferred call.
  drives[0]->FailOpcode(0x00, {6, 0x29, 0x00}, 3);
  HookGuard guard;
  int hookCalls = 0;
  bool nested = false;
  SetEventHook([&] {
    if (++hookCalls == 1) {
      const unsigned seen = window->Drives().Generation();
      QTimer::singleShot(0, window.get(), &TCorvantisMain::ScanDrives);
      window->ScanDrives();
      QCoreApplication::processEvents();
      nested = window->Drives().Generation() != seen;
    }
  });
  window->ScanDrives();
  SetEventHook({});
  ASSERT_GE(hookCalls, 1);
  EXPECT_FALSE(nested);
  ASSERT_TRUE(RunUntil([&] { return !window->Drives().RescanQueued(); }));
  QCoreApplication::processEvents();
  // The asked-for scan and the queued one after it, each once.
  EXPECT_EQ(window->Drives().Generation(), before + 2);
  EXPECT_EQ(nullsweep->count(), 1);
  EXPECT_EQ(Find<QComboBox>(*window, "cboGlyphringDrive")->count(), 1);
  EXPECT_EQ(window->DrivesMenu()->actions().size(), 1);
  EXPECT_EQ(window->Drives().NullsweepList().size(), 1u);
  EXPECT_TRUE(prompts_.errors.empty());
}

TEST_F(MainWindowTest, PageSwitchDuringAnEraseLeavesTheErasesDriveAlone) {
  auto drives = HoldDrives({"disc-erase"});
  auto window = MakeWindow();
  ErasePromptsRecord erasePrompts;
  window->ErasePage()->SetPrompts(&erasePrompts);
  window->cmdFuncClick(3);
  window->DetectDiscTick();
  ASSERT_EQ(window->MediaPanel()->Text().toStdString(), "DVD-R");
  auto* eject = Find<QAction>(*window, "mnuEjectDisc");
  auto* driveMenu = Find<QMenu>(*window, "advPopMenuForDriveComboBox");

  HookGuard guard;
  int switches = 0;
  bool openAfterSwitch = false;
  std::size_t commandsBySwitch = 0;
  bool ejectOffered = true;
  bool detectorRunning = true;
  unsigned scansBefore = 0;
  bool scannedDuringErase = true;
  std::string panelDuringErase;
  SetEventHook([&] {
    if (switches > 0 || drives[0]->CurrentActivity() != virtualdrive::Activity::DiscErasing) {
      return;
    }
    ++switches;
    // Every page, with the detector's poll on the Glyphring page, which
    // shows the same drive.
    const std::size_t logged = drives[0]->Log().size();
    window->cmdFuncClick(2);
    window->DetectDiscTick();
    QMetaObject::invokeMethod(driveMenu, "aboutToShow");
    ejectOffered = eject->isEnabled();
    window->cmdFuncClick(1);
    window->cmdFuncClick(3);
    detectorRunning = window->DetectDiscTimer().isActive();
    panelDuringErase = window->MediaPanel()->Text().toStdString();
    QMetaObject::invokeMethod(driveMenu, "aboutToShow");
    ejectOffered = ejectOffered || eject->isEnabled();
    // A device event meanwhile: the rescan waits for the erase.
    scansBefore = window->Drives().Generation();
    window->ScanDrives();
    scannedDuringErase = window->Drives().Generation() != scansBefore;
    commandsBySwitch = drives[0]->Log().size() - logged;
    openAfterSwitch = window->Drives().eraseDevice()->HasTransport();
  });
  virtualdrive::Activity atSuccess = virtualdrive::Activity::DiscErasing;
  erasePrompts.onInformation = [&] { atSuccess = drives[0]->CurrentActivity(); };
  const auto started = clock_.NowNanoseconds();
  window->ErasePage()->QuickEraseButton()->click();
  SetEventHook({});

  ASSERT_EQ(switches, 1);
  EXPECT_TRUE(openAfterSwitch);
  EXPECT_EQ(commandsBySwitch, 0u);
  EXPECT_FALSE(ejectOffered);
  EXPECT_FALSE(detectorRunning);
  EXPECT_EQ(erasePrompts.information, QStringList{"The disc has been erased successfully !"});
  EXPECT_TRUE(erasePrompts.errors.isEmpty());
  EXPECT_EQ(atSuccess, virtualdrive::Activity::Idle);
  // The drive takes 45 seconds for a quick erase.
  EXPECT_GE(clock_.NowNanoseconds() - started, 45'000'000'000);
  EXPECT_FALSE(scannedDuringErase);
  EXPECT_EQ(panelDuringErase, "DVD-R");  // the erase page's medium, read before
  // Afterwards the page's drive is offered again and the rescan runs.
  QMetaObject::invokeMethod(driveMenu, "aboutToShow");
  EXPECT_TRUE(eject->isEnabled());
  EXPECT_TRUE(window->DetectDiscTimer().isActive());
  ASSERT_TRUE(RunUntil([&] { return window->Drives().Generation() == scansBefore + 1; }));
  EXPECT_FALSE(window->Drives().RescanQueued());
}

TEST_F(MainWindowTest, ProgressShowsOnlyWhileThereIsProgress) {
  auto drives = HoldDrives({"dvdr"});
  auto window = MakeWindow();
  ErasePromptsRecord erasePrompts;
  window->ErasePage()->SetPrompts(&erasePrompts);
  auto* progress = Find<QProgressBar>(*window, "sbarProgress");
  EXPECT_TRUE(progress->isHidden());
  window->cmdFuncClick(3);
  EXPECT_TRUE(progress->isHidden());
  bool shownWhileErasing = true;
  int positions = 0;
  QObject::connect(window->ErasePage(), &NullsweepPage::progressChanged, [&](qint64) {
    ++positions;
    shownWhileErasing = shownWhileErasing && !progress->isHidden();
  });
  window->ErasePage()->QuickEraseButton()->click();
  ASSERT_EQ(erasePrompts.information, QStringList{"The disc has been erased successfully !"});
  EXPECT_GT(positions, 0);
  EXPECT_TRUE(shownWhileErasing);
  EXPECT_TRUE(progress->isHidden());

  // Refused before any progress: the bar never shows.
  auto cd = HoldDrives({"empty"});
  auto other = MakeWindow();
  other->ErasePage()->SetPrompts(&erasePrompts);
  auto* otherProgress = Find<QProgressBar>(*other, "sbarProgress");
  bool everShown = false;
  QObject::connect(other->ErasePage(), &NullsweepPage::statusChanged,
                   [&](const QString&) { everShown = everShown || !otherProgress->isHidden(); });
  other->ErasePage()->QuickEraseButton()->click();
  EXPECT_EQ(erasePrompts.errors, QStringList{"Media not present."});
  EXPECT_FALSE(everShown);
  EXPECT_TRUE(otherProgress->isHidden());
}

TEST_F(MainWindowTest, MediaPanelNamesTheMediumOfTheCurrentPagesDrive) {
  UseDrives({"dvdr", "bdr"});
  auto window = MakeWindow();
  auto* nullsweep = Find<QComboBox>(*window, "cboNullsweepDrive");
  ASSERT_EQ(nullsweep->count(), 2);
  const auto poll = [&] {
    for (int i = 0; i < 5; ++i) {
      window->DetectDiscTick();
      clock_.Advance(std::chrono::seconds(10));
    }
  };
  window->cmdFuncClick(2);
  poll();
  EXPECT_EQ(window->MediaPanel()->Text().toStdString(), "DVD-R");
  // The erase page works on the second drive.
  nullsweep->setCurrentIndex(1);
  emit nullsweep->activated(1);
  window->cmdFuncClick(3);
  EXPECT_NE(window->MediaPanel()->Text().toStdString(), "DVD-R");
  EXPECT_TRUE(window->DetectDiscTimer().isActive());
  poll();
  EXPECT_EQ(window->MediaPanel()->Text().toStdString(), "BDR");
  // Back and forth: each page's drive at once.
  window->cmdFuncClick(2);
  EXPECT_EQ(window->MediaPanel()->Text().toStdString(), "DVD-R");
  window->cmdFuncClick(3);
  EXPECT_EQ(window->MediaPanel()->Text().toStdString(), "BDR");
  // A page without a drive names no medium.
  window->cmdFuncClick(1);
  EXPECT_EQ(window->MediaPanel()->Text().toStdString(), "");
  EXPECT_FALSE(window->DetectDiscTimer().isActive());
}

TEST_F(MainWindowTest, BusyAnimationStopsWhenASlotLoaderBecomesReady) {
  auto drives = HoldDrives({"dvdr"});
  auto window = MakeWindow();
  window->cmdFuncClick(2);
  window->DetectDiscTick();
  ASSERT_EQ(window->MediaPanel()->Text().toStdString(), "DVD-R");
  // Out and in again between two polls: no poll sees the tray open.
  drives[0]->OpenTray();
  drives[0]->CloseTray();
  window->DetectDiscTick();
  ASSERT_TRUE(window->MediaPanel()->Animating());
  EXPECT_EQ(window->StatusText(), QString::fromLatin1(kBecomingReadyText));
  clock_.Advance(std::chrono::seconds(30));
  window->DetectDiscTick();
  EXPECT_FALSE(window->MediaPanel()->Animating());
  EXPECT_EQ(window->MediaPanel()->CurrentStyle(), MediaNamePanel::Style::Text);
  EXPECT_EQ(window->MediaPanel()->Text().toStdString(), "DVD-R");
  EXPECT_EQ(window->StatusText(), "");
}

TEST_F(MainWindowTest, CloseDuringAnEraseKeepsItInViewAndEndsAfterItsResult) {
  auto drives = HoldDrives({"disc-erase"});
  // A later run: the window starts in the tray.
  RegWriteInteger(settings_, kPlanKey, kModeValue, 4);
  auto window = MakeWindow();
  window->FormCreate();
  ASSERT_FALSE(window->isVisible());
  ErasePromptsRecord erasePrompts;
  window->ErasePage()->SetPrompts(&erasePrompts);
  auto* message = Find<QLabel>(*window, "lblMasterMessage");
  auto* progress = Find<QProgressBar>(*window, "sbarProgress");

  HookGuard guard;
  int closes = 0;
  bool closed = true;
  bool closedAgain = true;
  bool shownAfterClose = false;
  bool progressAfterClose = false;
  QString messageAfterClose;
  int quitsDuringErase = -1;
  SetEventHook([&] {
    QCoreApplication::processEvents();
    if (closes > 0 || drives[0]->CurrentActivity() != virtualdrive::Activity::DiscErasing) return;
    ++closes;
    // The tray menu's Exit while the drive erases, then the close box.
    window->TrayMenu()->actions().last()->trigger();
    closed = !window->isVisible();
    closedAgain = window->close();
    shownAfterClose = window->isVisible();
    progressAfterClose = !progress->isHidden();
    messageAfterClose = message->text();
    quitsDuringErase = quits_;
  });
  int quitsAtResult = -1;
  erasePrompts.onInformation = [&] { quitsAtResult = quits_; };
  window->ErasePage()->QuickEraseButton()->click();
  SetEventHook({});

  ASSERT_EQ(closes, 1);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(closedAgain);
  EXPECT_TRUE(shownAfterClose);
  EXPECT_TRUE(progressAfterClose);
  EXPECT_EQ(messageAfterClose, QString::fromLatin1(kEraseRunningClose));
  EXPECT_EQ(quitsDuringErase, 0);
  // Asked once; the second close only keeps the window.
  EXPECT_EQ(prompts_.questions, std::vector<QString>{QString::fromLatin1(kCloseQuestion)});
  // The result is shown, and only then the program ends.
  EXPECT_EQ(erasePrompts.information, QStringList{"The disc has been erased successfully !"});
  EXPECT_EQ(quitsAtResult, 0);
  EXPECT_EQ(quits_, 1);
  EXPECT_TRUE(window->CloseAfterErase());
}

TEST_F(MainWindowTest, CloseWithoutAnEraseEndsAtOnce) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  window->FormCreate();
  EXPECT_TRUE(window->close());
  EXPECT_EQ(quits_, 1);
  EXPECT_FALSE(window->CloseAfterErase());
}

// A label editor whose burn runs until it is asked to stop; the stop ends it
// only when the test says so.
class BurningEditor final : public LabelEditorHost {
 public:
  void ShowEditor(const LabelDiscInfo&) override {}
  void ShowEditorWithoutDisc() override {}
  void HideEditor() override {}
  bool BurnRunning() const override { return running; }
  void StopBurn(std::function<void()> ended) override {
    ++stops;
    onEnd = std::move(ended);
  }
  void End() {
    running = false;
    if (onEnd) onEnd();
  }
  bool running = true;
  int stops = 0;
  std::function<void()> onEnd;
};

TEST_F(MainWindowTest, AnEndRequestDuringABurnStopsItAndEndsTheProgramAfterIt) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  // Started in the background by a script, the tests would have SIGINT
  // ignored, and an ignored signal stays ignored.
  ::signal(SIGINT, SIG_DFL);
  TerminateRequests requests;
  ASSERT_TRUE(requests.Installed());
  QObject::connect(&requests, &TerminateRequests::Requested, window.get(),
                   &TCorvantisMain::TerminateRequested);
  const auto raiseAndDeliver = [&](int which) {
    const int before = requests.Count();
    ::kill(::getpid(), which);
    return RunUntil([&] { return requests.Count() == before + 1; });
  };

  // A burn: asked to stop, and the program ends once it has ended.
  BurningEditor burning;
  window->SetLabelEditor(&burning);
  ASSERT_TRUE(raiseAndDeliver(SIGTERM));
  EXPECT_EQ(burning.stops, 1);
  ASSERT_TRUE(raiseAndDeliver(SIGINT));
  EXPECT_EQ(burning.stops, 1) << "asked once";
  QCoreApplication::processEvents();
  EXPECT_EQ(quits_, 0) << "not while the worker still has the drive";
  EXPECT_EQ(notices_, std::vector<QString>(2, QString::fromLatin1(kBurnStoppingClose)));
  burning.End();
  ASSERT_TRUE(RunUntil([&] { return quits_ == 1; }));
  EXPECT_TRUE(window->QuitAfterBurn());
}

TEST_F(MainWindowTest, CloseDuringABurnStopsItAndEndsTheProgramAfterIt) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  window->FormCreate();
  BurningEditor burning;
  window->SetLabelEditor(&burning);
  EXPECT_FALSE(window->close());
  EXPECT_EQ(burning.stops, 1);
  EXPECT_EQ(window->StatusText(), QString::fromLatin1(kBurnStoppingClose));
  QCoreApplication::processEvents();
  EXPECT_EQ(quits_, 0);
  burning.End();
  ASSERT_TRUE(RunUntil([&] { return quits_ == 1; }));
  EXPECT_EQ(prompts_.questions, std::vector<QString>{QString::fromLatin1(kCloseQuestion)});
}

TEST_F(MainWindowTest, AnEndRequestDuringAnEraseEndsTheProgramAfterItsResult) {
  auto drives = HoldDrives({"disc-erase"});
  auto window = MakeWindow();
  ErasePromptsRecord erasePrompts;
  window->ErasePage()->SetPrompts(&erasePrompts);
  TerminateRequests requests;
  QObject::connect(&requests, &TerminateRequests::Requested, window.get(),
                   &TCorvantisMain::TerminateRequested);
  HookGuard guard;
  int quitsDuringErase = -1;
  SetEventHook([&] {
    QCoreApplication::processEvents();
    if (requests.Count() > 0 ||
        drives[0]->CurrentActivity() != virtualdrive::Activity::DiscErasing) {
      return;
    }
    ::kill(::getpid(), SIGTERM);
    RunUntil([&] { return requests.Count() == 1; });
    quitsDuringErase = quits_;
  });
  int quitsAtResult = -1;
  virtualdrive::Activity atResult = virtualdrive::Activity::DiscErasing;
  erasePrompts.onInformation = [&] {
    quitsAtResult = quits_;
    atResult = drives[0]->CurrentActivity();
  };
  window->ErasePage()->QuickEraseButton()->click();
  SetEventHook({});
  ASSERT_EQ(requests.Count(), 1);
  EXPECT_EQ(quitsDuringErase, 0);
  EXPECT_EQ(notices_, std::vector<QString>{QString::fromLatin1(kEraseRunningClose)});
  EXPECT_EQ(erasePrompts.information, QStringList{"The disc has been erased successfully !"});
  EXPECT_EQ(atResult, virtualdrive::Activity::Idle);
  EXPECT_EQ(quitsAtResult, 0);
  EXPECT_EQ(quits_, 1);
}

TEST_F(MainWindowTest, AnEndRequestWithNothingRunningEndsAtOnce) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  TerminateRequests requests;
  QObject::connect(&requests, &TerminateRequests::Requested, window.get(),
                   &TCorvantisMain::TerminateRequested);
  ::kill(::getpid(), SIGTERM);
  ASSERT_TRUE(RunUntil([&] { return quits_ == 1; }));
  EXPECT_TRUE(notices_.empty());
}

class QuietEditorPrompts final : public GlyphringPrompts {
 public:
  bool AskQuestion(const QString& text, QWidget*) override {
    questions.push_back(text);
    return true;
  }
  void ShowError(const QString& text, QWidget*) override { errors.push_back(text); }
  void ShowWarning(const QString&, QWidget*) override {}
  void ShowNotice(int, QWidget*) override {}
  QString OpenPicture(QWidget*) override { return QString(); }
  std::vector<QString> questions, errors;
};

// The whole way of a SIGTERM during a label burn: the signal, the window, the
// editor host, the program's burn runner and worker, and the drive.
TEST_F(MainWindowTest, SigtermDuringALabelBurnLeavesTheDriveOutOfLabelModeWithTheSessionClosed) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  ManualClock driveClock;
  GateClock gate(driveClock);
  auto drive = std::make_shared<virtualdrive::VirtualDrive>(
      testing::DescribeDrive(testing::WriterWith("medium = dvd-r\nsession = 600\n")), driveClock);
  AtapiDevice device(gate);
  device.AttachTransport(std::make_unique<testing::FaultyTransport>(drive));
  driveClock.Advance(std::chrono::seconds(30));  // spun up

  QuietEditorPrompts editorPrompts;
  GlyphringPreviewContext editorContext;
  editorContext.settings = &settings_;
  editorContext.prompts = &editorPrompts;
  GlyphringEditorHost host(editorContext, window.get());
  window->SetLabelEditor(&host);
  TerminateRequests requests;
  QObject::connect(&requests, &TerminateRequests::Requested, window.get(),
                   &TCorvantisMain::TerminateRequested);

  TGlyphringPreview* editor = host.Editor();
  ASSERT_NE(editor, nullptr);
  LabelDiscInfo disc;
  disc.MediaType = 19;
  disc.Capacity = 2298496;
  disc.NextWritable = 1000000;
  disc.Is120mm = true;
  disc.MaxLabelRows = 480;
  disc.Drive = &device;
  disc.PollDrive = &device;
  editor->BurnButton()->setEnabled(true);
  editor->ApplyDisc(&disc, false);
  editor->ApplyDisc(&disc, true);
  editor->TextEdit()->setText(QStringLiteral("Label"));
  editor->FlushRedraw();
  editor->BurnButton()->click();
  ASSERT_TRUE(host.BurnRunning());
  // The rows are sent; the worker waits in the drive's burn.
  ASSERT_TRUE(gate.WaitForSleeper());
  ASSERT_TRUE(drive->LabelEnabled());

  ::kill(::getpid(), SIGTERM);
  ASSERT_TRUE(RunUntil([&] { return requests.Count() == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(quits_, 0) << "not while the worker has the drive";
  EXPECT_EQ(notices_, std::vector<QString>{QString::fromLatin1(kBurnStoppingClose)});
  gate.Open();
  ASSERT_TRUE(RunUntil([&] { return quits_ == 1; }));
  EXPECT_FALSE(host.BurnRunning());
  // The drive: out of label mode, the label stopped, the session closed.
  EXPECT_FALSE(drive->LabelEnabled());
  ASSERT_EQ(drive->GetMedium()->Labels().size(), 1u);
  EXPECT_TRUE(drive->GetMedium()->Labels()[0].stopped);
  ASSERT_GE(drive->GetMedium()->Tracks().size(), 2u);
  EXPECT_EQ(drive->GetMedium()->Tracks()[1].state, virtualdrive::TrackState::Closed);
  EXPECT_TRUE(editorPrompts.questions.empty()) << "nobody is asked at logout";
  EXPECT_TRUE(editorPrompts.errors.empty());
}

}  // namespace
}  // namespace corvantis
