#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drive/clock.h"
#include "drive/virtual/virtual_drive.h"

namespace corvantis::virtualdrive {

// File name ending of drive descriptions.
inline constexpr std::string_view kDescriptionExtension = ".vdrive";
// Environment variable naming an extra folder of descriptions, searched first.
inline constexpr const char* kVirtualDirVariable = "CORVANTIS_VIRTUAL_DIR";

struct VirtualDriveOptions {
  // Multiplies every drive-side duration (spin-up, overwrite, burn); replaces
  // the description's time-scale. Interactive use on the system clock wants a
  // small value so that an erase takes seconds.
  std::optional<double> timeScale;
};

struct OpenVirtualDriveResult {
  std::unique_ptr<VirtualDrive> drive;  // null on failure
  std::string error;                    // what went wrong, for the user
  std::string fix;                      // what the user can do about it
  explicit operator bool() const { return drive != nullptr; }
};

// Opens a virtual drive from a spec: the name of a ready-made description
// ("dvdr", looked up as dvdr.vdrive in VirtualDriveSearchDirectories()) or the
// path of a description file (anything with a '/' or the .vdrive ending).
OpenVirtualDriveResult OpenVirtualDrive(std::string_view spec, Clock& clock,
                                        const VirtualDriveOptions& options = {});

// Where ready-made descriptions are looked for, in order: $CORVANTIS_VIRTUAL_DIR,
// <executable>/../share/corvantis/virtual (the installed layout, which the build
// tree mirrors beside its programs), then, in tests and tools that are never
// installed, the source tree's data/virtual.
std::vector<std::filesystem::path> VirtualDriveSearchDirectories();

// The description file a spec names, or an error text.
std::optional<std::filesystem::path> FindVirtualDriveFile(std::string_view spec,
                                                          std::string* error);

// Names of the ready-made descriptions found in the search folders, sorted.
std::vector<std::string> ReadyMadeVirtualDrives();

}  // namespace corvantis::virtualdrive
