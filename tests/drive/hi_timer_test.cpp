/*
 * Checks the interval timer and its waits on a hand-driven clock, where times can be compared
 * exactly, and on the system clock only for sign. The last test covers the log file functions. The
 * event hook and the log path are set through free functions and outlast a call, so the tests that
 * set them clear them again before they end.
 */
#include "drive/hi_timer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "build_version.h"
#include "drive/event_hook.h"
#include "drive/os_info.h"

namespace corvantis {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

TEST(HiTimerTest, IntervalsAccumulateUntilReset) {
  ManualClock clock;
  HiTimer timer(clock);
  EXPECT_EQ(timer.Overhead(), 0);
  EXPECT_EQ(timer.ElapsedSeconds(), 0.0L);  // not running

  timer.Start(false);
  EXPECT_EQ(timer.ElapsedSeconds(), 0.0L);
  clock.Advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(timer.ElapsedSeconds(), 1.5L);
  timer.Stop();
  timer.Stop();  // a second stop adds nothing
  EXPECT_EQ(timer.AccumulatedSeconds(), 1.5L);

  timer.Start(false);
  clock.Advance(std::chrono::seconds(1));
  timer.Start(false);  // restarts the interval: the second so far is dropped
  clock.Advance(std::chrono::seconds(2));
  timer.Stop();
  // 1.5 s from the first interval plus the 2 s after the restart; 4.5 would mean the dropped
  // second was counted.
  EXPECT_EQ(timer.AccumulatedSeconds(), 3.5L);

  timer.Start(true);
  EXPECT_EQ(timer.AccumulatedSeconds(), 0.0L);
  clock.Advance(std::chrono::seconds(1));
  timer.Reset();
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(timer.AccumulatedSeconds(), 0.0L);
}

TEST(HiTimerTest, SystemClockReadingsAreNeverNegative) {
  HiTimer timer;
  EXPECT_GE(timer.Overhead(), 0);
  for (int i = 0; i < 1000; ++i) {
    timer.Start(true);
    ASSERT_GE(timer.ElapsedSeconds(), 0.0L);
  }
}

TEST(HiTimerTest, WaitsLastExactlyAndDispatchEventsInShortSlices) {
  ManualClock clock;
  HiTimer timer(clock);
  std::vector<std::int64_t> dispatchTimes;
  SetEventHook([&] { dispatchTimes.push_back(clock.NowNanoseconds()); });
  const std::int64_t start = clock.NowNanoseconds();
  timer.WaitSeconds(10.0);
  EXPECT_EQ(clock.NowNanoseconds() - start, 10 * kSecond);
  timer.WaitMilliseconds(300.0);
  timer.WaitMilliseconds(0.25);
  timer.WaitMilliseconds(-5.0);  // nothing to wait for
  // The hook holds references to this test's locals, so it goes before the ASSERT lines, which
  // leave the function at once when they fail.
  SetEventHook(nullptr);
  EXPECT_EQ(clock.NowNanoseconds() - start, 10 * kSecond + 300'000'000 + 250'000);
  EXPECT_FALSE(timer.Running());
  // The waits add up to 10.30025 s, so 1000 dispatches mean about 10.3 ms or less between them on
  // average.
  ASSERT_GE(dispatchTimes.size(), 1000U);
  for (std::size_t i = 1; i < dispatchTimes.size(); ++i) {
    ASSERT_LE(dispatchTimes[i] - dispatchTimes[i - 1], HiTimer::kWaitSliceNanoseconds);
  }
}

TEST(AppendLogTest, AppendsTextUnchanged) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("corvantis-log-test-" + std::to_string(::getpid()) + ".txt");
  std::filesystem::remove(path);
  SetLogFilePath("");
  EXPECT_FALSE(AppendLog("nowhere to go"));
  SetLogFilePath(path.string());
  // The percent signs must reach the file as they are, which shows that the text is not used as a
  // format string.
  EXPECT_TRUE(AppendLog("progress 100%s %d\n"));
  EXPECT_TRUE(AppendLog("second line"));
  SetLogFilePath("");
  std::stringstream text;
  {
    std::ifstream in(path);  // closed before the file is removed (Windows refuses that)
    text << in.rdbuf();
  }
  EXPECT_EQ(text.str(), "progress 100%s %d\nsecond line");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace corvantis
