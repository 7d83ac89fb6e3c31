#include "app/update_plan.h"

#include "common/registry.h"

namespace corvantis {
namespace {

// Read at start-up to tell a first run: no mode stored yet.
constexpr std::int32_t kNoModeStored = 255;

QString Name(QStringView name) {
  return name.toString();
}

int IndexOrZero(std::int32_t stored, int count) {
  return stored >= 0 && stored < count ? static_cast<int>(stored) : 0;
}

}  // namespace

QStringList DownloadDayTexts() {
  return {QStringLiteral("Every Day"),      QStringLiteral("Every Monday"),
          QStringLiteral("Every Tuesday"),  QStringLiteral("Every Wednesday"),
          QStringLiteral("Every Thursday"), QStringLiteral("Every Friday"),
          QStringLiteral("Every Saturday"), QStringLiteral("Every Sunday")};
}

QStringList DownloadHourTexts() {
  QStringList texts;
  for (int hour = 0; hour < kHourCount; ++hour) {
    // Midnight reads "00:00 AM" and noon "12:00 PM"; no entry reads "12:00 AM".
    const int shown = hour > 12 ? hour - 12 : hour;
    texts.append(QStringLiteral("%1:00 %2")
                     .arg(shown, 2, 10, QChar(u'0'))
                     .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM")));
  }
  return texts;
}

DownloadMode DownloadModeFromStored(std::int32_t stored) {
  switch (stored) {
    case 1:
      return DownloadMode::Notify;
    case 2:
      return DownloadMode::DownloadAndNotify;
    case 3:
      return DownloadMode::DownloadAndInstall;
    default:
      return DownloadMode::Never;
  }
}

UpdatePlan NormalizedPlan(UpdatePlan plan) {
  plan.mode = DownloadModeFromStored(static_cast<std::int32_t>(plan.mode));
  plan.dayIndex = IndexOrZero(plan.dayIndex, kDayCount);
  plan.hourIndex = IndexOrZero(plan.hourIndex, kHourCount);
  return plan;
}

UpdatePlan ReadUpdatePlan(const SettingsStore& store) {
  const QString key = Name(kPlanKeyPath);
  UpdatePlan plan;
  plan.autoRun = RegReadInteger(store, key, Name(kAutoRunValue), 0) != 0;
  plan.dayIndex = IndexOrZero(RegReadInteger(store, key, Name(kDownloadDateValue), 0), kDayCount);
  plan.hourIndex = IndexOrZero(RegReadInteger(store, key, Name(kDownloadTimeValue), 0), kHourCount);
  plan.mode = DownloadModeFromStored(RegReadInteger(
      store, key, Name(kDownloadModeValue), static_cast<std::int32_t>(DownloadMode::Never)));
  return plan;
}

void WriteUpdatePlan(SettingsStore& store, const UpdatePlan& plan, const QString& executablePath) {
  const UpdatePlan normal = NormalizedPlan(plan);
  const QString key = Name(kPlanKeyPath);
  RegWriteInteger(store, key, Name(kDownloadModeValue), static_cast<std::int32_t>(normal.mode));
  RegWriteInteger(store, key, Name(kDownloadDateValue), normal.dayIndex);
  RegWriteInteger(store, key, Name(kDownloadTimeValue), normal.hourIndex);
  RegWriteInteger(store, key, Name(kAutoRunValue), normal.autoRun ? 1 : 0);
  if (normal.autoRun) {
    RegWriteMachineString(store, kRunKeyPath.toString(), kRunValueName.toString(), executablePath);
  } else {
    RegDeleteMachineValue(store, kRunKeyPath.toString(), kRunValueName.toString());
  }
}

StartupPresentation DecideStartupPresentation(const SettingsStore& store) {
  StartupPresentation presentation;
  presentation.firstRun = RegReadInteger(store, Name(kPlanKeyPath), Name(kDownloadModeValue),
                                         kNoModeStored) == kNoModeStored;
  presentation.startMinimised = !presentation.firstRun;
  if (presentation.startMinimised) presentation.alertText = Name(kLaunchedAlertText);
  return presentation;
}

QDateTime NextSlot(const QDateTime& now, int dayIndex, int hourIndex) {
  if (!now.isValid()) return QDateTime();
  const int d = IndexOrZero(dayIndex, kDayCount);
  const int t = IndexOrZero(hourIndex, kHourCount);
  const int h = now.time().hour();
  const int w = now.date().dayOfWeek();  // ISO: 1 = Monday
  int daysAhead = 0;
  if (d == 0) {
    daysAhead = h < t ? 0 : 1;
  } else if (d == w) {
    daysAhead = h < t ? 0 : 7;
  } else if (d > w) {
    daysAhead = d - w;
  } else {
    daysAhead = 7 - (w - d);
  }
  // A copy keeps the time representation of `now` (local time, UTC or a zone).
  QDateTime slot = now;
  slot.setDate(now.date().addDays(daysAhead));
  slot.setTime(QTime(t, 0, 0));
  // A time the clocks skip is invalid: the slot is then the first minute after
  // the gap. Gaps are whole minutes and at most a day (a zone that skipped a
  // date) long.
  const QDate day = slot.date();
  for (int minute = 1; !slot.isValid() && minute <= 2 * 24 * 60; ++minute) {
    const int total = t * 60 + minute;
    slot = now;
    slot.setDate(day.addDays(total / (24 * 60)));
    slot.setTime(QTime(total / 60 % 24, total % 60, 0));
  }
  return slot;
}

std::int64_t SecondsUntilNextSlot(const QDateTime& now, int dayIndex, int hourIndex) {
  return now.secsTo(NextSlot(now, dayIndex, hourIndex));
}

QString FormatTimeLeft(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QChar(u'0'))
      .arg((seconds / 60) % 60, 2, 10, QChar(u'0'))
      .arg(seconds % 60, 2, 10, QChar(u'0'));
}

}  // namespace corvantis
