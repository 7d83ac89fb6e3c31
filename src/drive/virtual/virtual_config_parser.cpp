#include "drive/virtual/virtual_config_parser.h"

#include "drive/virtual/regular_file.h"
#include "drive/virtual/virtual_medium.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

namespace corvantis::virtualdrive {
namespace {

// Far more than any description needs.
constexpr std::uint64_t kMaxDescriptionBytes = 1 << 20;

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::string word;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view s) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<double> ParseSeconds(std::string_view s) {
  // A plain decimal number of seconds ("1.5", "0", ".25", "2e-3").
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !(v >= 0) ||
      !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

std::optional<MsfTime> ParseMsf(std::string_view s) {
  const auto a = s.find(':');
  const auto b = s.find(':', a == std::string_view::npos ? a : a + 1);
  if (a == std::string_view::npos || b == std::string_view::npos) return std::nullopt;
  const auto m = ParseUnsigned(s.substr(0, a));
  const auto sec = ParseUnsigned(s.substr(a + 1, b - a - 1));
  const auto f = ParseUnsigned(s.substr(b + 1));
  if (!m || !sec || !f || *m > 255 || *sec > 59 || *f > 74) return std::nullopt;
  return MsfTime{static_cast<std::uint8_t>(*m), static_cast<std::uint8_t>(*sec),
                 static_cast<std::uint8_t>(*f)};
}

std::optional<bool> ParseYesNo(std::string_view s) {
  if (s == "yes" || s == "true" || s == "1") return true;
  if (s == "no" || s == "false" || s == "0") return false;
  return std::nullopt;
}

std::string Resolve(const std::string& base, std::string_view value) {
  std::filesystem::path p{std::string(value)};
  if (p.is_relative() && !base.empty()) p = std::filesystem::path(base) / p;
  return p.lexically_normal().string();
}

}  // namespace

ParseResult ParseVirtualConfig(std::string_view text, const std::string& source,
                               const std::string& baseDirectory) {
  VirtualConfig config;
  config.source = source;
  config.name = std::filesystem::path(source).stem().string();
  ParseResult result;
  std::set<std::string> seen;
  bool haveDrive = false;
  bool haveMedium = false;
  int lineNumber = 0;
  std::vector<int> sessionLines;  // where each session was declared
  auto fail = [&](int line, const std::string& what) {
    result.config.reset();
    result.error = source + ":" + std::to_string(line) + ": " + what;
    return result;
  };

  std::size_t pos = 0;
  while (pos <= text.size()) {
    const auto end = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
    pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++lineNumber;
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
      return fail(lineNumber, "expected 'key = value', found '" + std::string(line) + "'");
    const std::string key{Trim(line.substr(0, eq))};
    const std::string_view value = Trim(line.substr(eq + 1));
    if (value.empty()) return fail(lineNumber, "'" + key + "' has no value");
    if (key != "session" && !seen.insert(key).second)
      return fail(lineNumber, "'" + key + "' is given twice");
    auto& d = config.drive;
    auto& m = config.medium;
    auto number = [&](std::uint64_t max) -> std::optional<std::uint64_t> {
      auto v = ParseUnsigned(value);
      if (!v || *v > max) return std::nullopt;
      return v;
    };
    auto text_ = [&](std::size_t max, std::string& into) -> bool {
      if (value.size() > max) return false;
      into = std::string(value);
      return true;
    };

    if (key == "drive") {
      const auto kind = DriveKindFromName(value);
      if (!kind)
        return fail(lineNumber, "unknown drive kind '" + std::string(value) +
                                    "' (known: " + DriveKindNames() + ")");
      d.kind = *kind;
      haveDrive = true;
    } else if (key == "vendor") {
      if (!text_(8, d.vendor)) return fail(lineNumber, "vendor is longer than 8 characters");
    } else if (key == "product") {
      if (!text_(16, d.product)) return fail(lineNumber, "product is longer than 16 characters");
    } else if (key == "revision") {
      if (!text_(8, d.revision)) return fail(lineNumber, "revision is longer than 8 characters");
    } else if (key == "vendor-specific") {
      if (!text_(16, d.vendorSpecific))
        return fail(lineNumber, "vendor-specific is longer than 16 characters");
    } else if (key == "bus") {
      if (value != "sata" && value != "ata" && value != "usb" && value != "1394" && value != "scsi")
        return fail(lineNumber,
                    "unknown bus '" + std::string(value) + "' (known: sata ata usb 1394 scsi)");
      d.bus = std::string(value);
    } else if (key == "extensions") {
      Extensions e;
      for (const auto& w : Words(value)) {
        if (w == "none") continue;
        if (w == "all")
          e = {true, true, true, true, true};
        else if (w == "erase-range")
          e.eraseRange = true;
        else if (w == "disc-erase")
          e.discErase = true;
        else if (w == "label")
          e.label = true;
        else if (w == "extension-id")
          e.extensionId = true;
        else if (w == "external-select")
          e.externalSelect = true;
        else
          return fail(lineNumber, "unknown extension '" + w +
                                      "' (known: erase-range disc-erase label extension-id "
                                      "external-select all none)");
      }
      d.extensions = e;
    } else if (key == "extension-id") {
      if (!text_(8, d.extensionId))
        return fail(lineNumber, "extension-id is longer than 8 characters");
    } else if (key == "label-rows") {
      const auto v = number(2047);
      if (!v) return fail(lineNumber, "label-rows must be a number from 0 to 2047");
      d.labelRowLimit = static_cast<std::uint16_t>(*v);
    } else if (key == "spin-up-seconds" || key == "label-seconds-per-row" ||
               key == "erase-blocks-per-second" || key == "time-scale") {
      const auto v = ParseSeconds(value);
      if (!v) return fail(lineNumber, key + " must be a number of 0 or more");
      if (key == "spin-up-seconds")
        d.spinUpSeconds = *v;
      else if (key == "label-seconds-per-row")
        d.labelSecondsPerRow = *v;
      else if (key == "time-scale")
        config.timeScale = *v;
      else if (*v <= 0)
        return fail(lineNumber, "erase-blocks-per-second must be above 0");
      else
        d.eraseBlocksPerSecond = *v;
    } else if (key == "disc-erase-seconds") {
      const auto w = Words(value);
      const auto quick = w.size() == 2 ? ParseSeconds(w[0]) : std::nullopt;
      const auto full = w.size() == 2 ? ParseSeconds(w[1]) : std::nullopt;
      if (!quick || !full)
        return fail(lineNumber, "disc-erase-seconds takes two numbers: quick full");
      d.discEraseQuickSeconds = *quick;
      d.discEraseFullSeconds = *full;
    } else if (key == "medium") {
      const auto kind = MediumKindFromName(value);
      if (!kind)
        return fail(lineNumber, "unknown medium '" + std::string(value) +
                                    "' (known: " + MediumKindNames() + ")");
      m.kind = *kind;
      haveMedium = true;
    } else if (key == "tray") {
      if (value != "open" && value != "closed")
        return fail(lineNumber, "tray must be open or closed");
      m.trayOpen = value == "open";
    } else if (key == "capacity") {
      const auto v = number(0xFFFFFF0);
      if (!v || *v == 0) return fail(lineNumber, "capacity must be a number of blocks above 0");
      m.capacity = static_cast<std::uint32_t>(*v);
    } else if (key == "session") {
      SessionConfig s;
      for (const auto& w : Words(value)) {
        const auto v = ParseUnsigned(w);
        if (!v || *v == 0 || *v > 0xFFFFFF0)
          return fail(lineNumber,
                      "session takes the recorded blocks of each track, found '" + w + "'");
        s.trackSizes.push_back(static_cast<std::uint32_t>(*v));
      }
      if (s.trackSizes.empty())
        return fail(lineNumber, "session takes the recorded blocks of each track, found none");
      m.sessions.push_back(std::move(s));
      sessionLines.push_back(lineNumber);
    } else if (key == "finalized") {
      const auto v = ParseYesNo(value);
      if (!v) return fail(lineNumber, "finalized must be yes or no");
      m.finalized = *v;
    } else if (key == "cd-session-gaps") {
      const auto v = ParseYesNo(value);
      if (!v) return fail(lineNumber, "cd-session-gaps must be yes or no");
      m.cdSessionGaps = *v;
    } else if (key == "atip-subtype") {
      const auto v = number(7);
      if (!v) return fail(lineNumber, "atip-subtype must be a number from 0 to 7");
      m.atipSubType = static_cast<std::uint8_t>(*v);
    } else if (key == "atip-lead-in" || key == "atip-lead-out") {
      const auto v = ParseMsf(value);
      if (!v)
        return fail(lineNumber,
                    key + " must be a time MM:SS:FF (seconds below 60, frames below 75)");
      (key == "atip-lead-in" ? m.atipLeadIn : m.atipLeadOut) = *v;
    } else if (key == "vendor-disc-type") {
      const auto v = number(0xFFFF);
      if (!v) return fail(lineNumber, "vendor-disc-type must be a 16-bit number such as 0x4970");
      m.vendorDiscType = static_cast<std::uint16_t>(*v);
    } else if (key == "labelflash-page") {
      const auto v = number(0x3E);
      if (!v || *v < 0x20) return fail(lineNumber, "labelflash-page must be from 0x20 to 0x3E");
      m.labelFlashPage = static_cast<std::uint8_t>(*v);
    } else if (key == "image") {
      m.imagePath = Resolve(baseDirectory, value);
    } else if (key == "overlay") {
      m.overlayPath = Resolve(baseDirectory, value);
    } else {
      return fail(lineNumber, "unknown key '" + key + "'");
    }
  }
  if (!haveDrive)
    return fail(lineNumber, "no 'drive' line (the kind of drive, e.g. drive = dvd-writer)");
  if (!haveMedium)
    return fail(lineNumber,
                "no 'medium' line (e.g. medium = dvd-r, or medium = none for an empty tray)");
  std::uint64_t recorded = 0;
  for (const auto& s : config.medium.sessions)
    for (auto t : s.trackSizes) recorded += t;
  if (config.medium.kind == MediumKind::None && !config.medium.sessions.empty())
    return fail(lineNumber, "sessions are given but the medium is none");
  // No more tracks and sessions than the disc can hold; the line that goes
  // beyond is named.
  const RecordingLimits limits = LimitsOf(config.medium.kind);
  const std::string kindName(MediumKindName(config.medium.kind));
  std::uint64_t tracks = 0;
  for (std::size_t i = 0; i < config.medium.sessions.size(); ++i) {
    tracks += config.medium.sessions[i].trackSizes.size();
    if (i + 1 > limits.sessions)
      return fail(sessionLines[i], "session " + std::to_string(i + 1) + " is more than the " +
                                       std::to_string(limits.sessions) + " sessions a " +
                                       kindName + " disc can hold");
    if (tracks > limits.tracks)
      return fail(sessionLines[i], "the sessions so far declare " + std::to_string(tracks) +
                                       " tracks, more than the " + std::to_string(limits.tracks) +
                                       " a " + kindName + " disc can hold");
  }
  const std::uint64_t capacity =
      config.medium.capacity.value_or(TraitsOf(config.medium.kind).defaultCapacity);
  if (recorded > capacity)
    return fail(lineNumber, "the sessions hold " + std::to_string(recorded) +
                                " blocks, more than the capacity of " + std::to_string(capacity));
  result.config = std::move(config);
  return result;
}

ParseResult LoadVirtualConfigFile(const std::string& path) {
  // A description is a few lines; a FIFO or a device named here is refused
  // rather than waited on or read without end.
  std::string text;
  std::string error;
  if (!ReadSmallRegularFile(path, kMaxDescriptionBytes, text, &error)) {
    return {std::nullopt, path + ": cannot read the file (" + error + ")"};
  }
  const auto base = std::filesystem::path(path).parent_path().string();
  return ParseVirtualConfig(text, path, base);
}

}  // namespace corvantis::virtualdrive
