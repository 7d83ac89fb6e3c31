/*
 * Erases a rewritable disc from the command line, with the erase itself left to DiscEraser. Run
 * checks the options and the drive first, then passes a ConsoleEraseReporter through which the
 * eraser shows progress, asks its question and reports errors. A yes to the question also puts
 * Ctrl-C on hold, and Result lifts that hold once the eraser has returned. The outcome is mapped
 * to an exit code, which goes both into the result event and back to the caller.
 */
#include "cli/erase_command.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include "app/erase/disc_eraser.h"
#include "cli/console_interrupt.h"
#include "cli/drive_argument.h"
#include "cli/exit_codes.h"
#include "cli/progress_display.h"

namespace corvantis::cli {
namespace {

// Splits at newlines so that each line of a longer message is printed by its own display call; an
// empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Shows the erase on the console: a bar that redraws its line on a terminal,
// plain lines otherwise, or one JSON object per line.
class ConsoleEraseReporter final : public EraseReporter {
 public:
  ConsoleEraseReporter(CliContext& context, Terminal& terminal, bool assumeYes)
      : context_(context),
        terminal_(terminal),
        assumeYes_(assumeYes),
        display_(context, terminal.OutputIsTerminal(), true) {}

  void ShowStatus(const std::string& text) override { display_.Status(text); }

  void SetProgressRange(std::int64_t maximum) override {
    // Kept because later position calls bring only the position, while the display wants both
    // numbers.
    maximum_ = maximum;
    display_.NewRange(maximum);
  }

  void SetProgressPosition(std::int64_t position) override {
    display_.Progress(position, maximum_);
  }

  // Anything but a listed form of yes counts as no, including an empty line and the end of input.
  // Both ways to a yes call HoldInterrupts before returning true, so the hold is in place when the
  // eraser goes on.
  bool AskQuestion(const std::string& text) override {
    if (assumeYes_) {
      display_.Event("question", {{"text", text}, {"answer", "yes"}});
      HoldInterrupts();
      return true;
    }
    // The bar may have left the cursor in the middle of a line. The question goes to the error
    // stream, which keeps it out of redirected output, and is flushed because no newline follows
    // it.
    display_.EndBarLine();
    context_.err << text << " [y/N] " << std::flush;
    const auto answer = terminal_.ReadLine();
    const bool yes = answer && (*answer == "y" || *answer == "Y" || *answer == "yes" ||
                                *answer == "YES" || *answer == "Yes");
    display_.Event("question", {{"text", text}, {"answer", yes ? "yes" : "no"}});
    if (yes) HoldInterrupts();
    return yes;
  }

  void ShowError(const std::string& text) override {
    // In JSON the text stays whole in one object; split up, one message would look like several.
    if (context_.json) {
      display_.Error(text);
      return;
    }
    for (const auto& line : Lines(text)) display_.Error(line);
  }

  void ShowInformation(const std::string& text) override {
    if (context_.json) {
      display_.Line(text);
      return;
    }
    for (const auto& line : Lines(text)) display_.Line(line);
  }

  void Result(EraseOutcome outcome, int exitCode) {
    // Requested() has to be read before reset() destroys the object. The pointer is null when no
    // yes was given, for instance after a cancelled erase.
    const bool interrupted = interrupt_ && interrupt_->Requested();
    interrupt_.reset();
    display_.EndBarLine();
    if (interrupted && !context_.json) {
      display_.Line("(Ctrl-C was pressed during the erase; the command waited for the drive's "
                    "end, and the result above is the drive's.)");
    }
    display_.Event("result", {{"outcome", OutcomeName(outcome)}, {"exit", exitCode}});
  }

 private:
  // Once the user said yes, the drive's erase starts, and it cannot be taken
  // back: Ctrl-C then ends nothing. The command waits for the drive's end and
  // reports it, so the outcome is known and the drive is not left to itself.
  void HoldInterrupts() {
    // A second yes in the same erase keeps the first hold and its count of presses.
    if (interrupt_) return;
    interrupt_ = std::make_unique<ConsoleInterrupt>([](int number) {
      ConsoleInterrupt::Notice(
          number == 1
              ? "Ctrl-C: an erase cannot be stopped or taken back once started; the drive "
                "goes on erasing. This command waits for its end and reports the result."
              : "Still waiting for the drive to finish the erase (it cannot be stopped); the "
                "result follows.");
    });
  }

  CliContext& context_;
  Terminal& terminal_;
  bool assumeYes_;
  ProgressDisplay display_;
  std::int64_t maximum_ = 0;
  std::unique_ptr<ConsoleInterrupt> interrupt_;
};

// Refused means the disc or drive does not allow the erase; a failure during it is reported as not
// finished. The cases have no default, so a compiler can warn about an outcome added later, and
// the return after the switch covers values outside the enum.
int ExitCodeOf(EraseOutcome outcome) {
  switch (outcome) {
    case EraseOutcome::Erased:
      return kExitOk;
    case EraseOutcome::NotRecordable:
    case EraseOutcome::NoMedium:
    case EraseOutcome::NotSupported:
      return kExitRefused;
    case EraseOutcome::Cancelled:
      return kExitNotConfirmed;
    case EraseOutcome::DriveUnavailable:
      return kExitDriveUnavailable;
    case EraseOutcome::Failed:
      return kExitNotFinished;
  }
  return kExitNotFinished;
}

}  // namespace

EraseCommand::EraseCommand(std::shared_ptr<Terminal> terminal) : terminal_(std::move(terminal)) {}

int EraseCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  bool quick = false;
  bool full = false;
  bool yes = false;
  std::vector<std::string> drives;
  for (const auto& arg : args) {
    if (arg == "--quick") {
      quick = true;
    } else if (arg == "--full") {
      full = true;
    } else if (arg == "--yes") {
      yes = true;
    } else {
      // Whatever is not a known option counts as a drive, so a mistyped option next to a drive
      // makes two and stops at the size check.
      drives.push_back(arg);
    }
  }
  // Equality catches both mistakes at once, neither option or both; past this point quick alone
  // tells which erase was chosen.
  if (quick == full) {
    context.Error(quick ? "'erase' takes --quick or --full, not both"
                        : "'erase' needs --quick (the start of each track and the disc's "
                          "management areas) or --full (everything recorded)");
    return kExitUsage;
  }
  if (drives.size() != 1) {
    context.Error(drives.empty() ? "'erase' needs the drive that holds the disc (a slot "
                                   "number or a name)"
                                 : "'erase' takes one drive");
    return kExitUsage;
  }
  // Tested before any drive is touched. Without it, a script with no terminal could have its piped
  // input read as the answer.
  if (!yes && !terminal_->InputIsTerminal()) {
    context.Error(
        "'erase' asks before it overwrites the disc, and no one can answer here (standard "
        "input is not a terminal); add --yes to erase without the question");
    return kExitUsage;
  }
  int exitCode = kExitOk;
  const auto slot = ResolveDrive(context, drives.front(), exitCode);
  if (!slot) return exitCode;
  // Make the drive the selected one, as choosing it in the window does.
  if (!OpenDrive(context, *slot)) return kExitDriveUnavailable;
  // The opening also served as a test: a drive that cannot be opened has ended the command above
  // with its reason, before the eraser starts.
  context.device.CloseDrive();

  ConsoleEraseReporter reporter(context, *terminal_, yes);
  const EraseOutcome outcome = DiscEraser(context.device, reporter).EraseDisc(quick);
  const int status = ExitCodeOf(outcome);
  // Must follow EraseDisc, as it ends the hold on Ctrl-C and prints the closing event.
  reporter.Result(outcome, status);
  return status;
}

}  // namespace corvantis::cli
