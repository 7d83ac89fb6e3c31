#pragma once

#include <QDateTime>

#include <utility>

namespace corvantis {

// Source of the local date and time of day, for work that follows the calendar
// (the update schedule, time stamps in the update history). Unlike the monotonic
// Clock of the drive layer it may jump when the user sets the system time.
// Production code uses DefaultWallClock(); tests use ManualWallClock.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual QDateTime Now() const = 0;
};

// The system's local time.
class SystemWallClock final : public WallClock {
 public:
  QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

inline const WallClock& DefaultWallClock() {
  static const SystemWallClock clock;
  return clock;
}

// A wall clock that shows whatever it was last set to.
class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(QDateTime now) : now_(std::move(now)) {}
  QDateTime Now() const override { return now_; }
  void Set(QDateTime now) { now_ = std::move(now); }
  void AdvanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }
  void AdvanceMilliseconds(qint64 milliseconds) { now_ = now_.addMSecs(milliseconds); }

 private:
  QDateTime now_;
};

}  // namespace corvantis
