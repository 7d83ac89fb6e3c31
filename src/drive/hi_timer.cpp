#include "drive/hi_timer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "drive/event_hook.h"

namespace corvantis {
namespace {

// Converts a duration to counts, to the nearest count; NaN and negative
// durations are 0, absurdly long ones are capped (a wait still ends).
std::int64_t ToCounts(double amount, double countsPerUnit) {
  if (!(amount > 0.0)) return 0;
  const double counts = amount * countsPerUnit;
  constexpr double kMax = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 4);
  if (counts >= kMax) return static_cast<std::int64_t>(kMax);
  return std::llround(counts);
}

}  // namespace

HiTimer::HiTimer(Clock& clock) : clock_(&clock) {
  // Calibration: an outer interval around one start-stop pair; what the outer
  // interval measured is what a start-stop pair costs by itself.
  const std::int64_t outerStart = clock_->NowNanoseconds();
  Start(false);
  Stop();
  overhead_ = std::max<std::int64_t>(0, clock_->NowNanoseconds() - outerStart);
  startCount_ = 0;
  lastCount_ = 0;
  accumulated_ = 0;
}

HiTimer::~HiTimer() {
  if (running_) Stop();
}

void HiTimer::Start(bool reset) {
  if (reset) {
    if (running_) Stop();
    accumulated_ = 0;
  }
  startCount_ = clock_->NowNanoseconds();
  running_ = true;
}

void HiTimer::Stop() {
  lastCount_ = clock_->NowNanoseconds();
  if (!running_) return;
  accumulated_ += std::max<std::int64_t>(0, lastCount_ - startCount_ - overhead_);
  startCount_ = 0;
  running_ = false;
}

void HiTimer::Reset() {
  if (running_) Stop();
  accumulated_ = 0;
}

std::int64_t HiTimer::ElapsedCounts() {
  if (!running_) return 0;
  lastCount_ = clock_->NowNanoseconds();
  return std::max<std::int64_t>(0, lastCount_ - overhead_ - startCount_);
}

long double HiTimer::ElapsedSeconds() {
  return static_cast<long double>(ElapsedCounts()) / static_cast<long double>(kFrequency);
}

long double HiTimer::AccumulatedSeconds() const {
  return static_cast<long double>(accumulated_) / static_cast<long double>(kFrequency);
}

void HiTimer::WaitSeconds(double seconds) {
  WaitCounts(ToCounts(seconds, static_cast<double>(kFrequency)));
}

void HiTimer::WaitMilliseconds(double milliseconds) {
  WaitCounts(ToCounts(milliseconds, static_cast<double>(kFrequency) / 1000.0));
}

void HiTimer::WaitCounts(std::int64_t counts) {
  Start(true);
  for (;;) {
    if (ElapsedCounts() >= counts) break;
    DispatchPendingEvents();
    // The events may have taken a while; sleep only for what is left.
    const std::int64_t left = counts - ElapsedCounts();
    if (left <= 0) break;
    clock_->SleepNanoseconds(std::min(left, kWaitSliceNanoseconds));
  }
  Stop();
}

}  // namespace corvantis
