/*
 * Checks that manual time moves by positive sleeps and explicit advances, and that system time
 * grows by at least the time slept.
 */
#include "drive/clock.h"

#include <gtest/gtest.h>

namespace corvantis {
namespace {

TEST(ManualClockTest, SleepAdvancesAndNegativeSleepDoesNot) {
  ManualClock clock(0);
  clock.SleepNanoseconds(300'000'000);
  clock.SleepNanoseconds(-5);
  clock.Advance(std::chrono::seconds(2));
  // 300,000,000 ns slept plus 2 s advanced; -5 adds nothing.
  EXPECT_EQ(clock.NowNanoseconds(), 2'300'000'000);
}

TEST(SystemClockTest, NeverGoesBackwards) {
  Clock& clock = SystemClock();
  const auto first = clock.NowNanoseconds();
  clock.SleepNanoseconds(1'000'000);
  EXPECT_GE(clock.NowNanoseconds() - first, 1'000'000);
}

}  // namespace
}  // namespace corvantis
