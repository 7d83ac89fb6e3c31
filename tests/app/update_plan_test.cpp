/*
 * Pins down when the next update slot falls, how the plan's texts read and how a plan is kept in
 * the settings store. The slot tests pass the current time in, so they neither wait nor depend on
 * the day they run. Days are numbered 0 for every day and 1 to 7 for Monday to Sunday, hours 0 to
 * 23, and the same numbers serve as list index and as stored value. The store tests work on files
 * in a temporary directory; they write raw values to test the reader and read raw values to test
 * the writer, so an error in one cannot hide behind the other.
 */
#include "app/update_plan.h"

#include "common/registry.h"
#include "common/settings_store_linux.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace corvantis {
namespace {

const QString kKey = kPlanKeyPath.toString();

// 2026-12-16 is a Wednesday, 2026-12-14 a Monday.
QDateTime At(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
  // UTC has no clock changes, so each day here has 86400 seconds and the expected waits are plain
  // arithmetic.
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

TEST(NextSlotTest, FollowsTheDayAndHourRules) {
  struct Case {
    const char* what;
    QDateTime now;
    int day;
    int hour;
    QDateTime slot;
    std::int64_t seconds;
  };
  // A slot lies strictly after now: at exactly 10:00 the 10 o'clock slot is tomorrow's, 86400
  // seconds away and not 0. Monday from Wednesday 09:00 is five days and one hour, 5 * 86400 +
  // 3600 = 435600. An index outside its list counts as 0, so day 9 means every day and hour 24
  // means midnight.
  const Case cases[] = {
      {"every day, before the hour", At(2026, 12, 16, 9, 59, 30), 0, 10,
       At(2026, 12, 16, 10, 0, 0), 30},
      {"every day, on the hour", At(2026, 12, 16, 10, 0, 0), 0, 10, At(2026, 12, 17, 10, 0, 0),
       86400},
      {"every day, within the hour", At(2026, 12, 16, 10, 30, 0), 0, 10,
       At(2026, 12, 17, 10, 0, 0), 84600},
      {"every day, midnight slot", At(2026, 12, 16, 23, 59, 59), 0, 0, At(2026, 12, 17, 0, 0, 0),
       1},
      {"Monday from Wednesday", At(2026, 12, 16, 9, 0, 0), 1, 10, At(2026, 12, 21, 10, 0, 0),
       435600},
      {"Monday from Monday, before the hour", At(2026, 12, 14, 9, 0, 0), 1, 10,
       At(2026, 12, 14, 10, 0, 0), 3600},
      {"Monday from Monday, on the hour", At(2026, 12, 14, 10, 0, 0), 1, 10,
       At(2026, 12, 21, 10, 0, 0), 604800},
      {"Sunday from Wednesday", At(2026, 12, 16, 23, 0, 0), 7, 1, At(2026, 12, 20, 1, 0, 0),
       266400},
      {"Tuesday from Wednesday", At(2026, 12, 16, 8, 0, 0), 2, 9, At(2026, 12, 22, 9, 0, 0),
       522000},
      {"across the year's end", At(2026, 12, 31, 12, 0, 0), 0, 6, At(2027, 1, 1, 6, 0, 0), 64800},
      {"day index out of range counts as every day", At(2026, 12, 16, 9, 0, 0), 9, 10,
       At(2026, 12, 16, 10, 0, 0), 3600},
      {"hour index out of range counts as 0", At(2026, 12, 16, 9, 0, 0), 0, 24,
       At(2026, 12, 17, 0, 0, 0), 54000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextSlot(c.now, c.day, c.hour), c.slot) << c.what;
    // The wait is checked apart from the slot, since the two functions must agree on the same
    // moment.
    EXPECT_EQ(SecondsUntilNextSlot(c.now, c.day, c.hour), c.seconds) << c.what;
  }
  // Fractions of a second are cut off.
  EXPECT_EQ(SecondsUntilNextSlot(At(2026, 12, 16, 9, 59, 30, 700), 0, 10), 29);
  // A clock that shows no valid time has no slot.
  EXPECT_FALSE(NextSlot(QDateTime(), 0, 10).isValid());
}

// Summer time starts in Europe/Berlin on Sunday 2026-03-29: at 02:00 CET
// (01:00 UTC) the clocks go to 03:00 CEST, so 02:00 to 02:59 do not exist that
// day. A slot there is 03:00 CEST, the first time after the gap.
TEST(NextSlotTest, ASlotTheClocksSkipIsTheFirstTimeAfterTheGap) {
  const QTimeZone berlin("Europe/Berlin");
  // Named zones come from a database that a system may lack; the test is then skipped, not failed.
  if (!berlin.isValid()) GTEST_SKIP() << "no time zone data";
  // Expected slots are given in UTC because the local time 02:00 does not exist on the day of the
  // change and so cannot name a moment.
  const auto utc = [](int month, int day, int hour, int minute) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
  };
  struct Case {
    const char* what;
    QDateTime now;
    int day;
    int hour;
    QDateTime slot;  // in UTC
    std::int64_t seconds;
  };
  // The shift to 03:00 applies only on the day of the gap. The following Sunday is back at 02:00,
  // so the wait from 03:00 CEST is an hour short of a week: 7 * 86400 - 3600 = 601200 seconds.
  const Case cases[] = {
      // Saturday 10:00 CET = 09:00 UTC; the slot 03:00 CEST = 01:00 UTC.
      {"Sunday 02:00 from Saturday", QDateTime(QDate(2026, 3, 28), QTime(10, 0), berlin), 7, 2,
       utc(3, 29, 1, 0), 16 * 3600},
      // Sunday 00:30 CET = Saturday 23:30 UTC.
      {"Sunday 02:00 applied that Sunday", QDateTime(QDate(2026, 3, 29), QTime(0, 30), berlin), 7,
       2, utc(3, 29, 1, 0), 5400},
      {"every day 02:00 at 01:59:58", QDateTime(QDate(2026, 3, 29), QTime(1, 59, 58), berlin), 0,
       2, utc(3, 29, 1, 0), 2},
      // From the slot itself: the next Sunday, 02:00 CEST = 00:00 UTC.
      {"Sunday 02:00 from 03:00 CEST", QDateTime(QDate(2026, 3, 29), QTime(3, 0), berlin), 7, 2,
       utc(4, 5, 0, 0), 7 * 86400 - 3600},
      // Saturday 23:00 CET = 22:00 UTC: three real hours to the end of the gap.
      {"every day 02:00 from Saturday 23:00", QDateTime(QDate(2026, 3, 28), QTime(23, 0), berlin),
       0, 2, utc(3, 29, 1, 0), 3 * 3600},
      // Sunday 03:30 CEST = 01:30 UTC; Monday's 02:00 CEST exists (00:00 UTC).
      {"every day 02:00 from Sunday 03:30 CEST",
       QDateTime(QDate(2026, 3, 29), QTime(3, 30), berlin), 0, 2, utc(3, 30, 0, 0),
       22 * 3600 + 1800},
  };
  for (const Case& c : cases) {
    const QDateTime slot = NextSlot(c.now, c.day, c.hour);
    // Qt does not promise a valid QDateTime for a skipped local time, so validity is checked
    // before the value.
    EXPECT_TRUE(slot.isValid()) << c.what;
    EXPECT_EQ(slot.toUTC(), c.slot) << c.what;
    EXPECT_EQ(SecondsUntilNextSlot(c.now, c.day, c.hour), c.seconds) << c.what;
  }
}

TEST(NextSlotTest, CountsRealSecondsAcrossAClockChange) {
  const QTimeZone berlin("Europe/Berlin");
  if (!berlin.isValid()) GTEST_SKIP() << "no time zone data";
  // Summer time starts in the night to Sunday 2026-03-29: that day has 23 hours.
  const QDateTime now(QDate(2026, 3, 28), QTime(10, 0, 0), berlin);
  EXPECT_EQ(NextSlot(now, 0, 10), QDateTime(QDate(2026, 3, 29), QTime(10, 0, 0), berlin));
  // The slot keeps its wall clock hour while the wait shrinks to 82800 seconds. Adding a fixed
  // 86400 would land on 11:00 CEST.
  EXPECT_EQ(SecondsUntilNextSlot(now, 0, 10), 23 * 3600);
}

TEST(UpdatePlanTextsTest, TimeLeftAndListTexts) {
  EXPECT_EQ(FormatTimeLeft(1799), "00:29:59");
  EXPECT_EQ(FormatTimeLeft(3661), "01:01:01");
  EXPECT_EQ(FormatTimeLeft(0), "00:00:00");
  EXPECT_EQ(FormatTimeLeft(-3), "00:00:00");
  // Hours are not turned into days: five days make 120 hours, so the first field can grow beyond
  // two digits. Negative input, as above, is shown as zero.
  EXPECT_EQ(FormatTimeLeft(5 * 86400 + 59), "120:00:59");

  const QStringList hours = DownloadHourTexts();
  ASSERT_EQ(hours.size(), 24);
  EXPECT_EQ(hours[0], "00:00 AM");
  EXPECT_EQ(hours[11], "11:00 AM");
  // Noon stays 12 and the count starts again at 01 for hour 13, while midnight is written as 00,
  // so "12:00 AM" must not occur.
  EXPECT_EQ(hours[12], "12:00 PM");
  EXPECT_EQ(hours[13], "01:00 PM");
  EXPECT_EQ(hours[23], "11:00 PM");
  EXPECT_FALSE(hours.contains("12:00 AM"));
  const QStringList days = DownloadDayTexts();
  ASSERT_EQ(days.size(), 8);
  EXPECT_EQ(days[0], "Every Day");
  EXPECT_EQ(days[1], "Every Monday");
  EXPECT_EQ(days[7], "Every Sunday");
}

class UpdatePlanStoreTest : public ::testing::Test {
 protected:
  UpdatePlanStoreTest()
      : store_({dir_.filePath("user.json"), dir_.filePath("machine.json"),
                dir_.filePath("autostart")}) {}

  // Reads from the machine-wide root. A missing entry gives nullopt, which keeps "removed" apart
  // from "present but empty".
  std::optional<QString> StartEntry() const {
    return store_.ReadString(RegistryRoot::LocalMachine, kRunKeyPath.toString(),
                             kRunValueName.toString());
  }

  // Must stay declared before store_: members are initialised in this order and the store's paths
  // come from the directory. It is also destroyed last, after the store.
  QTemporaryDir dir_;
  LinuxSettingsStore store_;
};

TEST_F(UpdatePlanStoreTest, AbsentValuesGiveTheDefaultsAndAFirstRun) {
  EXPECT_EQ(ReadUpdatePlan(store_), UpdatePlan{});
  const StartupPresentation first = DecideStartupPresentation(store_);
  EXPECT_TRUE(first.firstRun);
  EXPECT_FALSE(first.startMinimised);
  EXPECT_TRUE(first.alertText.isEmpty());

  // Any stored mode, even "never", means the user has set the plan before.
  RegWriteInteger(store_, kKey, "DownloadMode", 4);
  // Only the mode has been stored, with day, hour and autostart still absent, so its presence
  // alone ends the first run.
  const StartupPresentation later = DecideStartupPresentation(store_);
  EXPECT_FALSE(later.firstRun);
  EXPECT_TRUE(later.startMinimised);
  EXPECT_EQ(later.alertText,
            "Corvantis is launched, please click the tray icon to check your settings.");
}

TEST_F(UpdatePlanStoreTest, StoredValuesOutsideTheListsReadAsDefaults) {
  struct Case {
    std::int32_t mode, day, hour, autoRun;
    UpdatePlan expected;
  };
  // Each field falls back by itself: in the last row mode 255 becomes Never while day 3 and hour
  // 12 are kept. Modes 0 and 5 lie just outside the valid 1 to 4. For autostart, 2 and -1 read as
  // on and 0 as off.
  const Case cases[] = {
      {3, 7, 23, 1, {DownloadMode::DownloadAndInstall, 7, 23, true}},
      {1, 0, 0, 0, {DownloadMode::Notify, 0, 0, false}},
      {0, 8, 24, 2, {DownloadMode::Never, 0, 0, true}},
      {5, -1, -1, -1, {DownloadMode::Never, 0, 0, true}},
      {255, 3, 12, 0, {DownloadMode::Never, 3, 12, false}},
  };
  // The cases share one store, so each one overwrites all four values and inherits nothing from
  // the row before.
  for (const Case& c : cases) {
    RegWriteInteger(store_, kKey, "DownloadMode", c.mode);
    RegWriteInteger(store_, kKey, "DownloadDate", c.day);
    RegWriteInteger(store_, kKey, "DownloadTime", c.hour);
    RegWriteInteger(store_, kKey, "AutoRun", c.autoRun);
    EXPECT_EQ(ReadUpdatePlan(store_), c.expected) << c.mode << " " << c.day << " " << c.hour;
  }
  // A value of the wrong type is as good as absent.
  RegWriteString(store_, kKey, "DownloadMode", "2");
  // Converted to a number, the text "2" would give DownloadAndNotify; Never shows that it was not.
  EXPECT_EQ(ReadUpdatePlan(store_).mode, DownloadMode::Never);
}

TEST_F(UpdatePlanStoreTest, WritingThePlanSetsAndRemovesTheLoginEntry) {
  WriteUpdatePlan(store_, {DownloadMode::DownloadAndNotify, 3, 15, true}, "/opt/old/corvantis");
  // The fallback of -1 is no valid value for any of these fields, so one that was not written
  // shows up as a mismatch.
  EXPECT_EQ(RegReadInteger(store_, kKey, "DownloadMode", -1), 2);
  EXPECT_EQ(RegReadInteger(store_, kKey, "DownloadDate", -1), 3);
  EXPECT_EQ(RegReadInteger(store_, kKey, "DownloadTime", -1), 15);
  EXPECT_EQ(RegReadInteger(store_, kKey, "AutoRun", -1), 1);
  EXPECT_EQ(StartEntry(), "/opt/old/corvantis");

  // A later apply replaces the path with that of the program running now.
  WriteUpdatePlan(store_, {DownloadMode::DownloadAndNotify, 3, 15, true}, "/usr/bin/corvantis");
  EXPECT_EQ(StartEntry(), "/usr/bin/corvantis");

  WriteUpdatePlan(store_, {DownloadMode::Never, 0, 0, false}, "/usr/bin/corvantis");
  EXPECT_EQ(RegReadInteger(store_, kKey, "AutoRun", -1), 0);
  // The entry is gone, not just emptied, so nothing is left to start at login.
  EXPECT_EQ(StartEntry(), std::nullopt);
  // Removing it again is harmless.
  WriteUpdatePlan(store_, {DownloadMode::Never, 0, 0, false}, "/usr/bin/corvantis");
  EXPECT_EQ(StartEntry(), std::nullopt);
}

TEST_F(UpdatePlanStoreTest, APlanOutsideTheListsIsStoredNormalised) {
  WriteUpdatePlan(store_, {static_cast<DownloadMode>(9), 12, -4, false}, "/usr/bin/corvantis");
  // Read back raw, because ReadUpdatePlan corrects bad values itself and would hide them. Mode 9
  // is stored as 4 (Never), day 12 and hour -4 as 0.
  EXPECT_EQ(RegReadInteger(store_, kKey, "DownloadMode", -1), 4);
  EXPECT_EQ(RegReadInteger(store_, kKey, "DownloadDate", -1), 0);
  EXPECT_EQ(RegReadInteger(store_, kKey, "DownloadTime", -1), 0);
}

}  // namespace
}  // namespace corvantis
