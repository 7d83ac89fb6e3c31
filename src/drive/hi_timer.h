#pragma once

#include <cstdint>

#include "drive/clock.h"

namespace corvantis {

// A stopwatch on the monotonic clock (the high-resolution counter), with waits
// that keep the application's events flowing (see event_hook.h). The waits
// sleep in short slices between two looks at the clock, so a wait of minutes
// costs next to no processor time and still ends on time.
//
// Counts are nanoseconds of the clock the timer was built on; tests pass a
// ManualClock, where every wait runs in virtual time.
class HiTimer {
 public:
  // Counts per second.
  static constexpr std::int64_t kFrequency = 1'000'000'000;
  // Longest sleep between two event dispatches of a wait.
  static constexpr std::int64_t kWaitSliceNanoseconds = 10'000'000;

  explicit HiTimer(Clock& clock = SystemClock());
  ~HiTimer();
  HiTimer(const HiTimer&) = delete;
  HiTimer& operator=(const HiTimer&) = delete;

  // Starts an interval. With `reset`, a running interval is stopped first and
  // the accumulated time cleared; without, a running interval restarts and its
  // time so far is dropped.
  void Start(bool reset);
  // Ends the running interval and adds it to the accumulated time.
  void Stop();
  // Stops a running interval and clears the accumulated time.
  void Reset();

  // Seconds since the last start, 0 when not running; the accumulated time of
  // earlier intervals is not included. Never negative.
  long double ElapsedSeconds();
  // Seconds of all completed intervals since the last reset.
  long double AccumulatedSeconds() const;
  bool Running() const { return running_; }
  std::int64_t Frequency() const { return kFrequency; }
  // What one start-stop pair costs by itself, measured at construction.
  std::int64_t Overhead() const { return overhead_; }

  // Waits that long, dispatching pending events between short sleeps. The
  // wait restarts this stopwatch (as Start(true)) and stops it at the end.
  void WaitSeconds(double seconds);
  void WaitMilliseconds(double milliseconds);

 private:
  std::int64_t ElapsedCounts();
  void WaitCounts(std::int64_t counts);

  Clock* clock_;
  std::int64_t startCount_ = 0;
  std::int64_t lastCount_ = 0;
  std::int64_t accumulated_ = 0;
  std::int64_t overhead_ = 0;
  bool running_ = false;
};

}  // namespace corvantis
