#include "app/update_countdown.h"

#include "common/registry.h"

#include <algorithm>

namespace corvantis {

UpdateCountdown::UpdateCountdown(SettingsStore& store, const WallClock& clock,
                                 QString executablePath)
    : store_(store), clock_(clock), executablePath_(std::move(executablePath)) {}

UpdatePlan UpdateCountdown::LoadSettings() {
  plan_ = ReadUpdatePlan(store_);
  RestartCountdown();
  return plan_;
}

UpdatePlan UpdateCountdown::ApplySettings(const UpdatePlan& plan) {
  WriteUpdatePlan(store_, plan, executablePath_);
  return LoadSettings();
}

void UpdateCountdown::RestartCountdown() {
  slot_ = QDateTime();
  replanOnly_ = false;
  switch (plan_.mode) {
    case DownloadMode::Never:
      period_ = -1;
      remaining_ = -1;
      SetTimerRunning(false);
      ShowTimeLeft(kNoCountdownText.toString());
      return;
    case DownloadMode::Notify:
    case DownloadMode::DownloadAndNotify:
      period_ = kCheckIntervalSeconds;
      break;
    case DownloadMode::DownloadAndInstall: {
      const QDateTime now = clock_.Now();
      slot_ = NextSlot(now, plan_.dayIndex, plan_.hourIndex);
      if (slot_.isValid() && now < slot_) {
        // Whole seconds, fractions cut off: a slot less than a second ahead
        // leaves 0, and the next tick finds it due.
        period_ = now.secsTo(slot_);
      } else {
        // No slot ahead of the clock (the clock shows no valid time): counting
        // down to it would start a check at every tick. Plan again after the
        // interval of the other modes instead, without a check.
        slot_ = QDateTime();
        period_ = kCheckIntervalSeconds;
        replanOnly_ = true;
      }
      break;
    }
  }
  remaining_ = period_;
  ShowTimeLeft(FormatTimeLeft(remaining_));
  SetTimerRunning(true);
}

void UpdateCountdown::StopCountdown() {
  SetTimerRunning(false);
}

void UpdateCountdown::CountdownTick() {
  if (!checkNowEnabled_ || !timerRunning_) return;
  SetTimerRunning(false);

  bool due = false;
  if (slot_.isValid()) {
    const QDateTime now = clock_.Now();
    remaining_ = std::max<std::int64_t>(0, now.secsTo(slot_));
    due = now >= slot_;
  } else {
    --remaining_;
    due = remaining_ < 1;
  }
  ShowTimeLeft(FormatTimeLeft(remaining_));

  if (!due) {
    SetTimerRunning(true);
    return;
  }
  if (replanOnly_) {
    RestartCountdown();
    return;
  }
  SetCheckNowEnabled(false);
  const DownloadMode mode = DownloadModeFromStored(
      RegReadInteger(store_, kPlanKeyPath.toString(), kDownloadModeValue.toString(),
                     static_cast<std::int32_t>(DownloadMode::Never)));
  if (mode == DownloadMode::Never) {
    ShowTimeLeft(kNoCountdownText.toString());
  } else if (checkHook_) {
    checkHook_(mode);
  }
  RestartCountdown();
  SetCheckNowEnabled(true);
}

void UpdateCountdown::SetCheckNowEnabled(bool enabled) {
  checkNowEnabled_ = enabled;
  if (view_.setCheckNowEnabled) view_.setCheckNowEnabled(enabled);
}

void UpdateCountdown::SetTimerRunning(bool run) {
  timerRunning_ = run;
  if (view_.setTimerRunning) view_.setTimerRunning(run);
}

void UpdateCountdown::ShowTimeLeft(const QString& text) {
  timeLeftText_ = text;
  if (view_.showTimeLeft) view_.showTimeLeft(text);
}

}  // namespace corvantis
