#include "app/update_countdown.h"

#include "common/registry.h"
#include "common/settings_store_linux.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace corvantis {
namespace {

const QString kKey = kPlanKeyPath.toString();

// Wednesday 2026-12-16 at the given time of day (UTC).
QDateTime Wednesday(int hour, int minute, int second) {
  return QDateTime(QDate(2026, 12, 16), QTime(hour, minute, second), Qt::UTC);
}

// A countdown on a store in a temporary folder and a manual wall clock, with a
// view that records what the window would show and a hook that records checks.
class UpdateCountdownTest : public ::testing::Test {
 protected:
  UpdateCountdownTest()
      : store_({dir_.filePath("user.json"), dir_.filePath("machine.json"),
                dir_.filePath("autostart")}),
        clock_(Wednesday(9, 0, 0)),
        countdown_(store_, clock_, "/usr/bin/corvantis") {
    countdown_.SetView({
        [this](const QString& text) { label_ = text; },
        [this](bool run) { timerRunning_ = run; },
        [this](bool enabled) { checkNowEnabled_ = enabled; },
    });
    countdown_.SetCheckHook([this](DownloadMode mode) {
      checks_.push_back(mode);
      // While the check runs, Check Now is disabled and ticks do nothing.
      EXPECT_FALSE(checkNowEnabled_);
      const auto before = countdown_.remaining();
      countdown_.CountdownTick();
      EXPECT_EQ(countdown_.remaining(), before);
    });
  }

  // One tick of the window's timer, one second later on the wall clock.
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) {
      ASSERT_TRUE(timerRunning_) << "tick of a stopped timer";
      clock_.AdvanceSeconds(1);
      countdown_.CountdownTick();
    }
  }

  void ApplyAt(const QDateTime& now, UpdatePlan plan) {
    clock_.Set(now);
    countdown_.ApplySettings(plan);
  }

  QTemporaryDir dir_;
  LinuxSettingsStore store_;
  ManualWallClock clock_;
  UpdateCountdown countdown_;
  QString label_ = "hh : mm : ss";
  bool timerRunning_ = false;
  bool checkNowEnabled_ = true;
  std::vector<DownloadMode> checks_;
};

TEST_F(UpdateCountdownTest, FirstRunPlansNoCheck) {
  const UpdatePlan shown = countdown_.LoadSettings();
  EXPECT_EQ(shown.mode, DownloadMode::Never);
  EXPECT_EQ(label_, "--:--:--");
  EXPECT_FALSE(timerRunning_);
  EXPECT_EQ(countdown_.period(), -1);

  // A check on request in this mode leaves the countdown stopped.
  countdown_.StopCountdown();
  countdown_.SetCheckNowEnabled(false);
  countdown_.SetCheckNowEnabled(true);
  countdown_.RestartCountdown();
  countdown_.CountdownTick();
  EXPECT_FALSE(timerRunning_);
  EXPECT_EQ(label_, "--:--:--");
  EXPECT_TRUE(checks_.empty());
}

TEST_F(UpdateCountdownTest, ApplyingComputesThePeriod) {
  struct Case {
    const char* what;
    QDateTime now;
    UpdatePlan plan;
    std::int64_t period;
    QString label;
  };
  const Case cases[] = {
      {"notify", Wednesday(9, 0, 0), {DownloadMode::Notify, 0, 0, false}, 1800, "00:30:00"},
      {"download",
       Wednesday(9, 0, 0),
       {DownloadMode::DownloadAndNotify, 5, 7, false},
       1800,
       "00:30:00"},
      {"every day 10:00 at 09:59:30",
       Wednesday(9, 59, 30),
       {DownloadMode::DownloadAndInstall, 0, 10, false},
       30,
       "00:00:30"},
      {"every day 10:00 at 10:00:00",
       Wednesday(10, 0, 0),
       {DownloadMode::DownloadAndInstall, 0, 10, false},
       24 * 3600,
       "24:00:00"},
      {"Monday 10:00 on a Wednesday at 09:00",
       Wednesday(9, 0, 0),
       {DownloadMode::DownloadAndInstall, 1, 10, false},
       5 * 86400 + 3600,
       "121:00:00"},
      {"never", Wednesday(9, 0, 0), {DownloadMode::Never, 2, 3, false}, -1, "--:--:--"},
  };
  for (const Case& c : cases) {
    ApplyAt(c.now, c.plan);
    EXPECT_EQ(countdown_.plan(), c.plan) << c.what;
    EXPECT_EQ(countdown_.period(), c.period) << c.what;
    EXPECT_EQ(countdown_.remaining(), c.period) << c.what;
    EXPECT_EQ(label_, c.label) << c.what;
    EXPECT_EQ(timerRunning_, c.period >= 0) << c.what;
    EXPECT_EQ(countdown_.timerRunning(), timerRunning_) << c.what;
  }
  // The Monday slot is five days after the Wednesday it was applied on.
  ApplyAt(Wednesday(9, 0, 0), {DownloadMode::DownloadAndInstall, 1, 10, false});
  EXPECT_EQ(countdown_.nextSlot().date(), QDate(2026, 12, 21));
}

TEST_F(UpdateCountdownTest, NotifyModeChecksEveryThirtyMinutesOfRunningTime) {
  ApplyAt(Wednesday(9, 0, 0), {DownloadMode::Notify, 0, 0, false});
  Tick();
  EXPECT_EQ(label_, "00:29:59");
  Tick(1798);
  EXPECT_EQ(label_, "00:00:01");
  EXPECT_TRUE(checks_.empty());

  Tick();
  ASSERT_EQ(checks_, std::vector<DownloadMode>{DownloadMode::Notify});
  EXPECT_EQ(countdown_.remaining(), 1800);
  EXPECT_EQ(label_, "00:30:00");
  EXPECT_TRUE(timerRunning_);
  EXPECT_TRUE(checkNowEnabled_);

  // The countdown pauses while Check Now is disabled.
  countdown_.SetCheckNowEnabled(false);
  Tick(10);
  EXPECT_EQ(countdown_.remaining(), 1800);
  countdown_.SetCheckNowEnabled(true);
  Tick(1800);
  EXPECT_EQ(checks_.size(), 2u);
}

TEST_F(UpdateCountdownTest, TheCheckRunsInTheModeStoredWhenTheCountdownEnds) {
  ApplyAt(Wednesday(9, 0, 0), {DownloadMode::DownloadAndNotify, 0, 0, false});
  Tick(1800);
  EXPECT_EQ(checks_, std::vector<DownloadMode>{DownloadMode::DownloadAndNotify});

  // A stored mode that plans no check (never, or a value outside the list) starts
  // none; the countdown of the plan in force goes on.
  for (const std::int32_t stored : {4, 0, 17}) {
    RegWriteInteger(store_, kKey, "DownloadMode", stored);
    Tick(1800);
    EXPECT_EQ(checks_.size(), 1u) << stored;
    EXPECT_EQ(label_, "00:30:00") << stored;
    EXPECT_TRUE(timerRunning_) << stored;
  }
  RegWriteInteger(store_, kKey, "DownloadMode", 1);
  Tick(1800);
  EXPECT_EQ(checks_.back(), DownloadMode::Notify);
}

TEST_F(UpdateCountdownTest, ScheduledModeChecksAtTheSlotAndThenWaitsForTheNextDay) {
  ApplyAt(Wednesday(9, 59, 30), {DownloadMode::DownloadAndInstall, 0, 10, false});
  Tick(29);
  EXPECT_EQ(label_, "00:00:01");
  EXPECT_TRUE(checks_.empty());
  Tick();
  ASSERT_EQ(checks_, std::vector<DownloadMode>{DownloadMode::DownloadAndInstall});
  EXPECT_EQ(countdown_.nextSlot(), QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC));
  EXPECT_EQ(countdown_.remaining(), 24 * 3600);
  // Within the slot's hour nothing fires again.
  Tick(3600);
  EXPECT_EQ(checks_.size(), 1u);
}

TEST_F(UpdateCountdownTest, ScheduledModeKeepsTheSlotWhenTicksWereMissed) {
  // The computer sleeps through the slot: the first tick after it wakes checks.
  ApplyAt(Wednesday(9, 0, 0), {DownloadMode::DownloadAndInstall, 0, 10, false});
  Tick();
  clock_.AdvanceSeconds(2 * 3600);
  Tick();
  EXPECT_EQ(checks_.size(), 1u);
  EXPECT_EQ(countdown_.nextSlot().date(), QDate(2026, 12, 17));

  // A tick that comes early shows the time left on the wall clock and waits.
  clock_.Set(Wednesday(23, 0, 0));
  countdown_.RestartCountdown();
  clock_.AdvanceMilliseconds(400);
  countdown_.CountdownTick();
  EXPECT_EQ(countdown_.remaining(), 11 * 3600 - 1);
  EXPECT_EQ(checks_.size(), 1u);
}

// The countdown restarted (at start-up, Apply or the end of a check) shortly
// before a daily 10:00 slot: a slot less than a second ahead is still this
// slot, checked at the next tick; one exactly on the clock is passed.
TEST_F(UpdateCountdownTest, ASlotLessThanASecondAheadIsCheckedAtTheNextTick) {
  struct Case {
    int msBeforeSlot;
    std::int64_t period;
    const char* label;
    std::size_t checksAfterOneTick;
  };
  const Case cases[] = {
      {200, 0, "00:00:00", 1},
      {999, 0, "00:00:00", 1},
      {1000, 1, "00:00:01", 1},
      {0, 24 * 3600, "24:00:00", 0},
  };
  for (const Case& c : cases) {
    checks_.clear();
    ApplyAt(Wednesday(10, 0, 0).addMSecs(-c.msBeforeSlot),
            {DownloadMode::DownloadAndInstall, 0, 10, false});
    EXPECT_EQ(countdown_.period(), c.period) << c.msBeforeSlot;
    EXPECT_EQ(label_, c.label) << c.msBeforeSlot;
    Tick();
    EXPECT_EQ(checks_.size(), c.checksAfterOneTick) << c.msBeforeSlot;
  }
}

// Every Sunday at 02:00, applied in Europe/Berlin on Sunday 2026-03-29, the day
// summer time starts (02:00 CET becomes 03:00 CEST): the slot is 03:00 CEST,
// the one check comes there, and the next waits a week.
TEST_F(UpdateCountdownTest, ASlotInTheSpringForwardGapChecksOnceAfterTheGap) {
  const QTimeZone berlin("Europe/Berlin");
  if (!berlin.isValid()) GTEST_SKIP() << "no time zone data";
  // 00:30 CET = Saturday 23:30 UTC; 03:00 CEST = 01:00 UTC: 90 minutes.
  ApplyAt(QDateTime(QDate(2026, 3, 29), QTime(0, 30), berlin),
          {DownloadMode::DownloadAndInstall, 7, 2, false});
  EXPECT_EQ(countdown_.period(), 5400);
  EXPECT_EQ(label_, "01:30:00");
  Tick(10);
  EXPECT_TRUE(checks_.empty());
  EXPECT_EQ(label_, "01:29:50");
  Tick(5389);
  EXPECT_TRUE(checks_.empty());
  EXPECT_EQ(label_, "00:00:01");
  Tick();
  ASSERT_EQ(checks_, std::vector<DownloadMode>{DownloadMode::DownloadAndInstall});
  // 2026-04-05 02:00 CEST = 00:00 UTC: a week less the hour skipped.
  EXPECT_EQ(countdown_.nextSlot().toUTC(), QDateTime(QDate(2026, 4, 5), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(countdown_.remaining(), 601200);
  Tick(600);
  EXPECT_EQ(checks_.size(), 1u);
}

// The same on the system's local time, as the program runs it.
TEST_F(UpdateCountdownTest, ASlotInTheSpringForwardGapOnTheLocalClock) {
  const QByteArray savedZone = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  tzset();
  const bool zoneKnown =
      QDateTime(QDate(2026, 3, 29), QTime(12, 0), Qt::LocalTime).offsetFromUtc() == 7200;
  ApplyAt(QDateTime(QDate(2026, 3, 29), QTime(1, 59, 58), Qt::LocalTime),
          {DownloadMode::DownloadAndInstall, 0, 2, false});
  const std::int64_t period = countdown_.period();
  const QString shown = label_;
  Tick(2);
  const auto checksAtTheSlot = checks_.size();
  Tick(60);
  const auto checksAfter = checks_.size();
  // Local times are placed on the zone in force: take it in UTC before the
  // zone is put back.
  const QDateTime next = countdown_.nextSlot().toUTC();
  if (savedZone.isNull()) {
    qunsetenv("TZ");
  } else {
    qputenv("TZ", savedZone);
  }
  tzset();
  if (!zoneKnown) GTEST_SKIP() << "no time zone data";
  // 01:59:58 CET to 03:00 CEST: two seconds.
  EXPECT_EQ(period, 2);
  EXPECT_EQ(shown, "00:00:02");
  EXPECT_EQ(checksAtTheSlot, 1u);
  EXPECT_EQ(checksAfter, 1u);
  // Monday 02:00 CEST = 00:00 UTC.
  EXPECT_EQ(next, QDateTime(QDate(2026, 3, 30), QTime(0, 0), Qt::UTC));
}

// A clock that shows no valid time places no slot: the countdown must not
// check at every tick, and plans again after 30 minutes.
TEST_F(UpdateCountdownTest, NoSlotAheadNeverChecksInALoop) {
  clock_.Set(QDateTime());
  countdown_.ApplySettings({DownloadMode::DownloadAndInstall, 0, 10, false});
  EXPECT_EQ(countdown_.period(), 1800);
  EXPECT_EQ(label_, "00:30:00");
  for (int i = 0; i < 3600; ++i) countdown_.CountdownTick();
  EXPECT_TRUE(checks_.empty());
  EXPECT_TRUE(timerRunning_);
  // Once the clock shows a time again, the slot counts.
  clock_.Set(Wednesday(9, 59, 0));
  for (int i = 0; i < 1800; ++i) countdown_.CountdownTick();
  EXPECT_EQ(countdown_.nextSlot(), Wednesday(10, 0, 0));
  EXPECT_EQ(countdown_.remaining(), 60);
  EXPECT_TRUE(checks_.empty());
}

TEST_F(UpdateCountdownTest, ApplyWritesThePlanThatTheNextStartReads) {
  ApplyAt(Wednesday(9, 0, 0), {DownloadMode::DownloadAndInstall, 6, 22, true});
  UpdateCountdown nextStart(store_, clock_, "/usr/bin/corvantis");
  EXPECT_EQ(nextStart.LoadSettings(), (UpdatePlan{DownloadMode::DownloadAndInstall, 6, 22, true}));
  EXPECT_EQ(store_.ReadString(RegistryRoot::LocalMachine, kRunKeyPath.toString(),
                              kRunValueName.toString()),
            "/usr/bin/corvantis");
  EXPECT_FALSE(DecideStartupPresentation(store_).firstRun);
}

}  // namespace
}  // namespace corvantis
