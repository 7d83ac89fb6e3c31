/*
 * Turns a user's spec into a virtual drive. The spec is sorted into a path or a ready-made name; a
 * name is looked up as a .vdrive file folder by folder, the description is parsed, the caller's
 * options are laid over it, and the drive is built from the result. A failure on the way ends the
 * work with no drive, an error text and a suggested remedy. Nothing is kept between calls, so the
 * search folders are worked out afresh each time.
 */
#include "drive/virtual/virtual_drive_open.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "drive/virtual/executable_dir.h"
#include "drive/virtual/source_data_dir.h"
#include "drive/virtual/virtual_config_parser.h"

namespace corvantis::virtualdrive {
namespace {

namespace fs = std::filesystem;

// The ending needs something before it: a bare ".vdrive" is no longer than the extension, so it
// counts as a name and ValidName() then refuses it for its dot.
bool LooksLikePath(std::string_view spec) {
  return spec.find('/') != std::string_view::npos || spec.find('\\') != std::string_view::npos ||
         (spec.size() > kDescriptionExtension.size() &&
          spec.substr(spec.size() - kDescriptionExtension.size()) == kDescriptionExtension);
}

// Without dots and separators a name cannot lead out of the folder it is joined to. The empty
// check is needed because all_of is true for an empty range.
bool ValidName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '+';
  });
}

}  // namespace

std::vector<fs::path> VirtualDriveSearchDirectories() {
  std::vector<fs::path> dirs;
  if (const char* env = std::getenv(kVirtualDirVariable); env && *env) dirs.emplace_back(env);
  if (const auto exe = ExecutableDirectory(); !exe.empty())
    dirs.push_back((exe / CORVANTIS_DATA_FROM_BIN / "virtual").lexically_normal());
  if (auto source = SourceDataDirectory(); !source.empty()) dirs.push_back(std::move(source));
  return dirs;
}

std::optional<fs::path> FindVirtualDriveFile(std::string_view spec, std::string* error) {
  if (spec.empty()) {
    if (error) *error = "no virtual drive named (give a ready-made name or a description file)";
    return std::nullopt;
  }
  if (LooksLikePath(spec)) {
    fs::path path{std::string(spec)};
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      if (error) *error = std::string(spec) + ": no such description file";
      return std::nullopt;
    }
    return path;
  }
  if (!ValidName(spec)) {
    if (error)
      *error = "'" + std::string(spec) +
               "' is not a virtual drive name (letters, digits, '-', '_' and '+' only)";
    return std::nullopt;
  }
  std::string looked;
  for (const auto& dir : VirtualDriveSearchDirectories()) {
    const fs::path candidate = dir / (std::string(spec) + std::string(kDescriptionExtension));
    std::error_code ec;
    // The first folder that has the file wins, so a description in the environment's folder hides
    // one of the same name further on.
    if (fs::is_regular_file(candidate, ec)) return candidate;
    looked += (looked.empty() ? "" : ", ") + dir.string();
  }
  if (error) {
    std::string known;
    for (const auto& n : ReadyMadeVirtualDrives()) known += (known.empty() ? "" : " ") + n;
    *error = "no virtual drive named '" + std::string(spec) + "' (looked in " +
             (looked.empty() ? std::string("no folder") : looked) + ")" +
             (known.empty() ? std::string() : "; ready-made: " + known);
  }
  return std::nullopt;
}

std::vector<std::string> ReadyMadeVirtualDrives() {
  std::set<std::string> names;
  for (const auto& dir : VirtualDriveSearchDirectories()) {
    std::error_code ec;
    // A folder that is missing or cannot be read sets ec and is skipped; increment(ec) is used
    // because ++ would throw.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == kDescriptionExtension) names.insert(it->path().stem().string());
  }
  return {names.begin(), names.end()};
}

OpenVirtualDriveResult OpenVirtualDrive(std::string_view spec, Clock& clock,
                                        const VirtualDriveOptions& options) {
  OpenVirtualDriveResult result;
  const auto file = FindVirtualDriveFile(spec, &result.error);
  if (!file) {
    result.fix = "name a ready-made virtual drive or a description file (.vdrive)";
    return result;
  }
  ParseResult parsed = LoadVirtualConfigFile(file->string());
  if (!parsed.config) {
    result.error = parsed.error;
    result.fix = "correct the line named in the description file " + file->string();
    return result;
  }
  // A drive found by name goes by that name, whatever the file says; a path keeps the parsed name.
  if (!LooksLikePath(spec)) parsed.config->name = std::string(spec);
  if (options.timeScale) parsed.config->timeScale = *options.timeScale;
  result.drive = std::make_unique<VirtualDrive>(std::move(*parsed.config), clock);
  if (!result.drive->LoadError().empty()) {
    // Take the text before the drive is released below; the null drive is what makes the result
    // test as false.
    result.error = result.drive->LoadError();
    result.fix = "correct the image or overlay that the description file " + file->string() +
                 " names (each must be a regular file in an existing folder)";
    result.drive.reset();
  }
  return result;
}

}  // namespace corvantis::virtualdrive
