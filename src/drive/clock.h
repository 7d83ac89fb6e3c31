#pragma once

#include <chrono>
#include <cstdint>

namespace corvantis {

// Monotonic time source for every wait of the drive layer and for the virtual
// drive's own timing. Production code uses SystemClock(); tests and the virtual
// drive's demonstrations use ManualClock, where sleeping moves time forward at
// once, so spin-up, erase and burn waits run in virtual time.
class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds since an arbitrary fixed point; never goes backwards.
  virtual std::int64_t NowNanoseconds() const = 0;
  // Blocks the calling thread for about `nanoseconds` (a manual clock advances).
  virtual void SleepNanoseconds(std::int64_t nanoseconds) = 0;
};

// The process's monotonic clock (CLOCK_MONOTONIC on Linux). Stateless.
Clock& SystemClock();

// A clock that only moves when told to, or when something sleeps on it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t startNanoseconds = 1'000'000'000) : now_(startNanoseconds) {}
  std::int64_t NowNanoseconds() const override { return now_; }
  void SleepNanoseconds(std::int64_t nanoseconds) override {
    if (nanoseconds > 0) now_ += nanoseconds;
  }
  void Advance(std::chrono::nanoseconds by) { SleepNanoseconds(by.count()); }

 private:
  std::int64_t now_;
};

}  // namespace corvantis
