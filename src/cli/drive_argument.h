#pragma once

#include <optional>
#include <string>

#include "cli/subcommand.h"

namespace corvantis::cli {

// The table slot that a DRIVE argument names: a slot number ("0") or a drive
// name as listed ("/dev/sr0", "virtual:dvdr"). When there is none, writes one
// line to the error stream (with the reason and fix for a drive that exists
// but cannot be used) and sets `exitCode`.
std::optional<int> ResolveDrive(const CliContext& context, const std::string& argument,
                                int& exitCode);

// Opens the drive in `slot`; when it cannot be opened, one line on the error
// stream and false.
bool OpenDrive(const CliContext& context, int slot);

// Why the last command of `device` failed, in plain words: the system's
// refusal, or the drive's sense with its meaning.
std::string FailureText(const AtapiDevice& device);

// Writes the "no usable drive" line for an empty table.
void ReportEmptyTable(const CliContext& context);

// Identity text for display: trailing blanks removed, unprintable bytes as '?'.
std::string DisplayText(const std::string& text);

// What the user typed (or any text from outside), to be shown in a message:
// DisplayText, cut to `limit` characters with "..." after it, so that no
// escape sequence or line break reaches the terminal as it is.
inline constexpr std::size_t kShownArgumentLength = 64;
std::string ShownArgument(const std::string& text, std::size_t limit = kShownArgumentLength);

}  // namespace corvantis::cli
