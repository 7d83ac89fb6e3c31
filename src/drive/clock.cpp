/*
 * Implements the process-wide clock over the standard steady clock, so wall-time adjustments do
 * not disturb measured waits.
 */
#include "drive/clock.h"

#include <thread>

namespace corvantis {
namespace {

class SteadyClock final : public Clock {
 public:
  std::int64_t NowNanoseconds() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepNanoseconds(std::int64_t nanoseconds) override {
    if (nanoseconds > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
  }
};

}  // namespace

Clock& SystemClock() {
  // Built on the first call, thread-safely, and shared by every later caller.
  static SteadyClock clock;
  return clock;
}

}  // namespace corvantis
