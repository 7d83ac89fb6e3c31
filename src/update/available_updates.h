#pragma once

#include "update/update_history.h"
#include "update/update_manager.h"
#include "update/update_prompts.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace corvantis {

// Texts of the available-update dialog.
namespace available_update_text {
inline constexpr const char* kTitle = "View Available Update";
inline constexpr const char* kApplication = "Application";
inline constexpr const char* kFirmware = "Firmware";
inline constexpr const char* kYes = "Y";
inline constexpr const char* kDownload = "&Download";
inline constexpr const char* kInstall = "&Install";
inline constexpr const char* kOk = "&OK";
}  // namespace available_update_text

// The list's columns, in order, with their widths (0: the list's default).
struct AvailableUpdateColumn {
  const char* caption;
  int width;
};
inline constexpr std::array<AvailableUpdateColumn, 9> kAvailableUpdateColumns = {{
    {"Type", 80},
    {"Version", 0},
    {"Target", 180},
    {"Installed", 25},
    {"Downloaded", 25},
    {"Last Found Time", 60},
    {"Last Downloaded Time", 60},
    {"Last Installed Time", 60},
    {"Release note", 300},
}};

// One row of the list: an item of the history recorded as found.
struct AvailableUpdateRow {
  QString type;            // "Application" for the program's section, else "Firmware"
  QString version;
  QString target;          // the section name
  QString installed;       // "Y" when its installer was started, else empty
  QString downloaded;      // "Y" when its file was downloaded, else empty
  QString lastFound;
  QString lastDownloaded;
  QString lastInstalled;
  QString releaseNote;     // as stored, line breaks as "/n" and "/r"
  // The cells in the order of kAvailableUpdateColumns.
  QStringList Cells() const;
};

// Every section of the history with bUpdateFound, in file order; read from the
// file on each call.
std::vector<AvailableUpdateRow> AvailableUpdateRows(const UpdateHistory& history);

// What the list's popup menu offers for the selected row (null: none selected,
// so neither action, as both need an item).
struct AvailableUpdateMenu {
  bool download = false;
  bool install = false;
  bool operator==(const AvailableUpdateMenu&) const = default;
};
AvailableUpdateMenu AvailableUpdateMenuFor(const AvailableUpdateRow* selected);

// Whether the file at `path` has the SHA-256 `sha256` (64 hex digits); false
// for a missing file or a digest that is no digest.
bool FileMatchesSha256(const QString& path, const QString& sha256);

// "&Download" of the dialog: fetches the item of `section` again. On success
// the item is marked downloaded with all its other keys kept (its download time
// too); the earlier file is replaced only by a complete new one, checked
// against the item's digest when it has one. On failure the item and its file
// stay as they were and `prompts` says why.
bool DownloadAgain(UpdateManager& manager, UpdateHistory& history, UpdatePrompts& prompts,
                   const QString& section);

// "&Install" of the dialog: starts the item's installer again, without waiting.
// A file that matches the digest the item was found with starts without a
// question; any other (no digest, or changed since) only after "Do you want to
// upgrade now ?" is answered yes. When started, the item is marked executed with
// all its other keys kept (its start time too). Otherwise the item stays as it
// was and `prompts` says why, unless the user said no.
bool InstallAgain(UpdateManager& manager, UpdateHistory& history, UpdatePrompts& prompts,
                  const QString& section);

}  // namespace corvantis
