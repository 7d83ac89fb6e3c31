/*
 * Turns what the user typed into a slot of the drive table, and turns failures of drives into
 * one-line messages. ResolveDrive only looks a drive up and OpenDrive opens it, so commands call
 * them in that order; FailureText then explains a command that failed on the open device. Text
 * from outside passes through DisplayText or ShownArgument on its way into a message.
 */
#include "cli/drive_argument.h"

#include <charconv>

#include "cli/exit_codes.h"

namespace corvantis::cli {
namespace {

// The table is searched from the top and the first match wins, so a row with ascq -1 must stand
// below the exact rows for the same key and asc. The field is an int because -1 has no place in a
// byte.
struct SenseMeaning {
  std::uint8_t key;
  std::uint8_t asc;
  int ascq;  // -1: any
  const char* text;
};

// The answers a user meets most, in words.
constexpr SenseMeaning kSenseMeanings[] = {
    {0x02, 0x3A, -1, "no disc in the drive"},
    {0x02, 0x04, 0x01, "the drive is still becoming ready"},
    {0x02, 0x04, 0x08, "the drive is busy writing"},
    {0x02, 0x04, -1, "the drive is not ready"},
    {0x05, 0x53, 0x02, "the tray is locked by a program (medium removal prevented)"},
    {0x05, 0x20, 0x00, "the drive does not know this command"},
    {0x05, 0x24, 0x00, "the drive rejects a field of this command"},
    {0x05, 0x30, -1, "the disc in the drive does not suit this command"},
    {0x06, 0x28, 0x00, "the disc was changed"},
    {0x06, 0x29, -1, "the drive was reset"},
};

// One digit for each half of the byte, zeros kept: 0x3A gives "3A" and 0x05 gives "05".
std::string Hex(std::uint8_t value) {
  const char digits[] = "0123456789ABCDEF";
  return {digits[value >> 4], digits[value & 0x0F]};
}

std::string ProblemLine(const std::string& root, const HostProblem& problem) {
  std::string line = root + ": " + problem.reason;
  if (!problem.fix.empty()) line += "; to fix: " + problem.fix;
  return line;
}

}  // namespace

std::string DisplayText(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    shown += (byte >= 0x20 && byte < 0x7F) ? c : '?';
  }
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  return shown;
}

std::string ShownArgument(const std::string& text, std::size_t limit) {
  // One character beyond the limit is kept to tell whether the text was too long. With limit 64, a
  // 70-character argument is first cut to 65, then shown as 64 and "..."; one of exactly 64 stays
  // whole.
  std::string shown = DisplayText(text.substr(0, limit + 1));
  if (shown.size() > limit) shown = shown.substr(0, limit) + "...";
  return shown;
}

std::string FailureText(const AtapiDevice& device) {
  // A refusal by the system goes first, since the sense data is then not what explains the
  // failure.
  if (!device.LastRefusalReason().empty()) return device.LastRefusalReason();
  const SenseCode& sense = device.LastSense();
  std::string text = "the drive answered with sense " + Hex(sense.SenseKey) + "/" + Hex(sense.Asc) +
                     "/" + Hex(sense.Ascq);
  // Sense 02/04/07 passes over the rows for 01 and 08 and takes the -1 row, "the drive is not
  // ready". An unlisted sense keeps its bare numbers.
  for (const auto& meaning : kSenseMeanings) {
    if (meaning.key == sense.SenseKey && meaning.asc == sense.Asc &&
        (meaning.ascq < 0 || meaning.ascq == sense.Ascq)) {
      text += " (" + std::string(meaning.text) + ")";
      break;
    }
  }
  return text;
}

void ReportEmptyTable(const CliContext& context) {
  const auto& unusable = context.device.UnusableDrives();
  if (unusable.empty()) {
    context.Error("no optical drive found");
  } else if (unusable.size() == 1) {
    context.Error("no optical drive can be used: " +
                  ProblemLine(unusable.front().RootPath, unusable.front().Problem));
  } else {
    context.Error("no optical drive can be used: " + std::to_string(unusable.size()) +
                  " drives were found, none can be opened (run 'drives' for the reasons)");
  }
}

std::optional<int> ResolveDrive(const CliContext& context, const std::string& argument,
                                int& exitCode) {
  const AtapiDevice& device = context.device;
  int number = -1;
  const auto* end = argument.data() + argument.size();
  const auto parsed = std::from_chars(argument.data(), end, number);
  // The whole argument must be a number: "1" is one, while "1x" leaves a rest and can only match
  // as a name. "-1" parses but equals no slot.
  const bool isNumber = !argument.empty() && parsed.ec == std::errc() && parsed.ptr == end;
  for (int i = 0; i < device.DriveCount(); ++i) {
    const DriveSlot* slot = device.GetDriveSlot(i);
    if ((isNumber && i == number) || slot->RootPath == argument) return i;
  }
  for (const auto& unusable : device.UnusableDrives()) {
    if (unusable.RootPath == argument) {
      context.Error("cannot use " + ProblemLine(unusable.RootPath, unusable.Problem));
      exitCode = kExitDriveUnavailable;
      return std::nullopt;
    }
  }
  // Tested before the general message, whose "slots 0 to N-1" would read "0 to -1" for an empty
  // table.
  if (device.DriveCount() == 0) {
    ReportEmptyTable(context);
    exitCode = kExitNoDrive;
    return std::nullopt;
  }
  context.Error("no drive \"" + ShownArgument(argument) + "\" (slots 0 to " +
                std::to_string(device.DriveCount() - 1) +
                "; 'corvantis-cli drives' lists them with their names)");
  exitCode = kExitDriveUnavailable;
  return std::nullopt;
}

// On success the drive stays open and the caller has to close it. The problem text belongs to the
// attempt just made, so it is read before anything else is opened.
bool OpenDrive(const CliContext& context, int slot) {
  if (context.device.SelectDrive(static_cast<std::int16_t>(slot))) return true;
  const DriveSlot* listed = context.device.GetDriveSlot(slot);
  context.Error("cannot open " + ProblemLine(listed ? listed->RootPath : std::to_string(slot),
                                             context.device.LastOpenProblem()));
  return false;
}

}  // namespace corvantis::cli
