#pragma once

#include "common/settings_store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace corvantis {

// The automatic-update plan: how updates are fetched, when (for the scheduled
// mode), and whether the program starts at login. It lives in the settings store
// under kPlanKeyPath.
inline constexpr QStringView kPlanKeyPath = u"\\SOFTWARE\\CORVANTIS";
inline constexpr QStringView kDownloadModeValue = u"DownloadMode";
inline constexpr QStringView kDownloadDateValue = u"DownloadDate";
inline constexpr QStringView kDownloadTimeValue = u"DownloadTime";
inline constexpr QStringView kAutoRunValue = u"AutoRun";

// The stored numbers are the modes' values.
enum class DownloadMode : std::int32_t {
  Notify = 1,              // notify before downloading and before installing
  DownloadAndNotify = 2,   // download automatically, notify when ready to install
  DownloadAndInstall = 3,  // download and install on the chosen day and hour
  Never = 4,               // no automatic check
};

inline constexpr int kDayCount = 8;    // day list: 0 every day, 1 to 7 Monday to Sunday
inline constexpr int kHourCount = 24;  // hour list: index = hour of the day

struct UpdatePlan {
  DownloadMode mode = DownloadMode::Never;
  int dayIndex = 0;   // 0 to 7; k from 1 to 7 is the ISO weekday (1 = Monday)
  int hourIndex = 0;  // 0 to 23
  bool autoRun = false;
  bool operator==(const UpdatePlan&) const = default;
};

// Texts of the day list ("Every Day", "Every Monday", ...) and the hour list
// ("00:00 AM" ... "11:00 AM", "12:00 PM", "01:00 PM" ... "11:00 PM"); the index of
// an entry is its stored value.
QStringList DownloadDayTexts();
QStringList DownloadHourTexts();

// Stored values outside the lists are taken as their defaults: a mode other than
// 1 to 4 as Never (no automatic check, and nothing downloaded or installed that
// the user did not choose), a day or hour index outside the lists as 0. Nothing
// is written back until the plan is applied.
DownloadMode DownloadModeFromStored(std::int32_t stored);
UpdatePlan NormalizedPlan(UpdatePlan plan);

// Reads the plan; absent or unreadable values give their defaults (mode Never,
// day 0, hour 0, no autorun).
UpdatePlan ReadUpdatePlan(const SettingsStore& store);

// Writes the four values of the plan (normalised), then the login start entry:
// with autoRun it holds `executablePath` (replacing an older path), otherwise it
// is removed. A refused write is lost silently, like every settings write.
void WriteUpdatePlan(SettingsStore& store, const UpdatePlan& plan, const QString& executablePath);

// How the main window starts. On the first run (no download mode stored) it
// opens normally so that the user sets the plan; otherwise it starts minimised to
// the tray and says so in a desktop alert.
inline constexpr QStringView kLaunchedAlertText =
    u"Corvantis is launched, please click the tray icon to check your settings.";
struct StartupPresentation {
  bool firstRun = true;
  bool startMinimised = false;
  QString alertText;  // empty when no alert is shown
};
StartupPresentation DecideStartupPresentation(const SettingsStore& store);

// Seconds between two automatic checks in the notify and download modes.
inline constexpr std::int64_t kCheckIntervalSeconds = 1800;

// The next scheduled slot after `now`: the chosen day (0 = every day, else the ISO
// weekday) at hour `hourIndex`, minute 0, second 0, in the time zone of `now`. The
// slot of the current hour counts as passed. Indexes outside the lists are taken
// as 0. A slot that does not exist on its day because the clocks go forward
// over it (02:00 when summer time starts at 02:00) is the first time after the
// gap (03:00). Invalid when `now` is.
QDateTime NextSlot(const QDateTime& now, int dayIndex, int hourIndex);
// Whole seconds from `now` to NextSlot, fractions cut off.
std::int64_t SecondsUntilNextSlot(const QDateTime& now, int dayIndex, int hourIndex);

// Time left as "hh:mm:ss" (hours may pass 99: a weekly slot is up to 168 h away);
// a negative time shows as 00:00:00.
QString FormatTimeLeft(std::int64_t seconds);
// Shown while no automatic check is planned, and before the first countdown.
inline constexpr QStringView kNoCountdownText = u"--:--:--";
inline constexpr QStringView kTimeLeftInitialText = u"hh : mm : ss";

}  // namespace corvantis
