#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/desktop_alert.h"
#include "app/media_name_panel.h"
#include "app/single_instance.h"
#include "common/registry.h"
#include "window_fixture.h"

namespace corvantis {
namespace {

const QString kPlanKey = kPlanKeyPath.toString();
const QString kModeValue = kDownloadModeValue.toString();

class MainWindowTest : public ::testing::Test, public WindowFixture {
 protected:
  template <typename T>
  T* Find(const TCorvantisMain& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Lets events run until `done` holds or a few seconds passed.
  template <typename Done>
  static bool RunUntil(Done done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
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

TEST_F(MainWindowTest, SwitchingPagesPressesOneButtonAndRunsTheDetectorOnlyOnPageOne) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  auto* second = Find<QToolButton>(*window, "cmdFunc2");
  EXPECT_FALSE(Find<QToolButton>(*window, "cmdFunc4")->isVisibleTo(window.get()));
  struct Step {
    int button;
    bool detecting;
  } steps[] = {{2, true}, {2, true}, {3, false}, {1, false}, {2, true}};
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

}  // namespace
}  // namespace corvantis
