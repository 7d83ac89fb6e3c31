#pragma once

#include "app/update_plan.h"
#include "common/settings_store.h"
#include "common/wall_clock.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

namespace corvantis {

// The countdown to the next automatic update check, run from the update plan.
// The main window owns the one-second timer and the controls; this object holds
// the logic and tells the window what to show through View:
// - the window's timer (1000 ms) calls CountdownTick; setTimerRunning starts or
//   stops that timer;
// - showTimeLeft sets the "time left" label;
// - setCheckNowEnabled enables or disables Check Now and its tray twin.
// When the countdown reaches zero it reads the stored download mode and, in the
// modes that check automatically, calls the check hook with that mode; the hook
// runs the update check on the calling (window) thread and returns when it ends.
//
// Periods: 30 minutes of running time in the notify and download modes (the
// countdown pauses while Check Now is disabled); in the scheduled mode the time to
// the next slot of the plan, measured on the wall clock at every tick, so a slot is
// kept even after the computer slept or the system time was changed (a slot passed
// meanwhile is checked at the next tick); no countdown in mode Never.
class UpdateCountdown {
 public:
  using CheckHook = std::function<void(DownloadMode mode)>;
  struct View {
    std::function<void(const QString& text)> showTimeLeft;
    std::function<void(bool run)> setTimerRunning;
    std::function<void(bool enabled)> setCheckNowEnabled;
  };

  // `executablePath` is what the login start entry runs.
  UpdateCountdown(SettingsStore& store, const WallClock& clock, QString executablePath);

  void SetView(View view) { view_ = std::move(view); }
  void SetCheckHook(CheckHook hook) { checkHook_ = std::move(hook); }

  // Reads the plan and restarts the countdown from it. Returns the plan for the
  // window to show (normalised: see ReadUpdatePlan).
  UpdatePlan LoadSettings();
  // Stores the plan and the login start entry, then LoadSettings.
  UpdatePlan ApplySettings(const UpdatePlan& plan);

  // One second of countdown. Does nothing while Check Now is disabled (a check,
  // download or install runs) or the countdown is stopped.
  void CountdownTick();

  // Sets the time left to a full period of the loaded plan and runs the timer; in
  // mode Never stops it and shows "--:--:--". The update check calls this when it
  // ends.
  void RestartCountdown();
  // Stops the timer; the update check calls this when it starts.
  void StopCountdown();
  // The update check disables Check Now while it runs and enables it at its end.
  void SetCheckNowEnabled(bool enabled);

  const UpdatePlan& plan() const { return plan_; }
  bool timerRunning() const { return timerRunning_; }
  bool checkNowEnabled() const { return checkNowEnabled_; }
  // Seconds from one automatic check to the next, -1 in mode Never.
  std::int64_t period() const { return period_; }
  std::int64_t remaining() const { return remaining_; }
  const QString& timeLeftText() const { return timeLeftText_; }
  // The slot the scheduled mode waits for; invalid in the other modes.
  const QDateTime& nextSlot() const { return slot_; }

 private:
  void SetTimerRunning(bool run);
  void ShowTimeLeft(const QString& text);

  SettingsStore& store_;
  const WallClock& clock_;
  QString executablePath_;
  View view_;
  CheckHook checkHook_;

  UpdatePlan plan_;
  bool timerRunning_ = false;
  bool checkNowEnabled_ = true;
  std::int64_t period_ = -1;
  std::int64_t remaining_ = -1;
  QDateTime slot_;
  // The countdown only leads to planning the slot again (no slot could be
  // placed ahead of the clock).
  bool replanOnly_ = false;
  QString timeLeftText_ = kTimeLeftInitialText.toString();
};

}  // namespace corvantis
