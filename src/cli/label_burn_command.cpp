#include "cli/label_burn_command.h"

#include <algorithm>
#include <string>

#include "cli/console_interrupt.h"
#include "cli/drive_argument.h"
#include "cli/exit_codes.h"
#include "cli/label_command.h"
#include "cli/progress_display.h"
#include "label/burn_image.h"
#include "label/burn_worker.h"

namespace corvantis::cli {
namespace {

// Reports of the worker on the console (the worker runs on this thread).
class ConsoleBurnSink final : public BurnSink {
 public:
  explicit ConsoleBurnSink(ProgressDisplay& display) : display_(display) {}
  void PostStatus(int text, int elapsedSeconds) override {
    std::string line = LabelBurnText(text);
    if (elapsedSeconds >= 0) line += burn_text::ElapsedSuffix(elapsedSeconds);
    // The time alone changing is not a new line on plain output.
    if (text == shownText_ && elapsedSeconds >= 0 && !bar_) return;
    shownText_ = text;
    display_.Status(line);
  }
  void PostProgress(int position, int maximum) override {
    // The bar's resets to 0 (after the rows and at the end) are no news on plain lines.
    if (position == 0 && !bar_) return;
    display_.Progress(position, maximum);
  }
  void SetBar(bool bar) { bar_ = bar; }

 private:
  ProgressDisplay& display_;
  int shownText_ = -1;
  bool bar_ = false;
};

}  // namespace

const char* LabelBurnText(int number) {
  switch (number) {
    case 32: return "Reading file system...";
    case 33: return "Closing previous session...";
    case 35: return "Closing track/session ...";
    case 36: return "Burning ...";
    case 37: return "Burning was cancelled";
    case 50: return "Preparing image for printing ...";
    case 51: return "Eject Disc";
    case 52: return "Error: Unable to set write parameter.";
    case 53: return "Error: Device not ready.";
    case 54:
      return "Error: Glyphring can NOT be the first session on the disc. Please write your data "
             "before creating labels.";
    case 55: return "Error: Read error.";
    case 56: return "Error: Unable to write.";
    case 57: return "Error: Write failure.";
    default: return "";
  }
}

int LabelBurnExitCode(int result) {
  switch (result) {
    case burn_result::kSuccess: return kExitOk;
    case burn_result::kModePage: return kExitLabelModePage;
    case burn_result::kNotReady: return kExitLabelNotReady;
    case burn_result::kEmptyDisc: return kExitLabelEmptyDisc;
    case burn_result::kReadError: return kExitLabelReadError;
    case burn_result::kUnableToWrite: return kExitLabelUnableToWrite;
    case burn_result::kWriteFailure: return kExitLabelWriteFailure;
    case burn_result::kCancelled: return kExitLabelCancelled;
    default: return kExitLabelWriteFailure;  // never shown as success
  }
}

LabelBurnCommand::LabelBurnCommand(std::shared_ptr<Terminal> terminal)
    : terminal_(std::move(terminal)) {}

std::vector<std::string_view> LabelBurnCommand::Options() const {
  auto options = LabelDesignOptions();
  options.push_back("--finalize");
  options.push_back("--yes");
  return options;
}

std::vector<std::string_view> LabelBurnCommand::ValueOptions() const {
  return LabelDesignValueOptions();
}

std::string LabelBurnCommand::Help() const {
  return "Options of label burn:\n" + std::string(LabelDesignHelp()) +
         "  --finalize            close the disc after the label (a DVD+R is always\n"
         "                        closed); otherwise a DVD-R or CD-R stays appendable\n"
         "  --yes                 burn without asking; needed when standard input is not\n"
         "                        a terminal\n"
         "  The disc is checked as for preview. The label becomes a session of its own\n"
         "  after the disc's data, carrying copies of the data's first and last 272\n"
         "  sectors so the file system stays readable. On a terminal the burn draws a\n"
         "  progress bar, otherwise plain lines; with --json one JSON event per line\n"
         "  (status, progress, question, error, result). Exit status 0 only when the\n"
         "  burn finished (result 1000); results 1001-1006 exit with 11-16, a cancel\n"
         "  (1098) with 17. Ctrl-C (or SIGTERM) during the burn cancels it: the burn\n"
         "  stops at its next safe point, the drive leaves label mode (when it was\n"
         "  burning already, it is told to stop first), the label session gets its\n"
         "  closing copy and is closed as after a whole label, and the command ends\n"
         "  with 1098 (17); a second Ctrl-C does not cut that short. A stop that comes\n"
         "  when the drive has burned every row is a whole label (0). On a CD-R of dye\n"
         "  class 2 Bold and Reverse are applied, as the editor presses and locks them.\n";
}

int LabelBurnCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  LabelArguments arguments;
  int exitCode = kExitOk;
  if (!ParseLabelArguments(context, args, "label burn", {}, arguments, exitCode)) return exitCode;
  bool finalize = false;
  bool yes = false;
  for (const auto& arg : arguments.others) {
    if (arg == "--finalize") {
      finalize = true;
    } else if (arg == "--yes") {
      yes = true;
    } else {
      context.Error("'label burn' does not know " + ShownArgument(arg) + " (try --help)");
      return kExitUsage;
    }
  }
  if (!yes && !terminal_->InputIsTerminal()) {
    context.Error(
        "'label burn' asks before it writes to the disc, and no one can answer here (standard "
        "input is not a terminal); add --yes to burn without the question");
    return kExitUsage;
  }

  PreparedLabel prepared;
  exitCode = PrepareLabel(context, arguments, prepared);
  if (exitCode != kExitOk) return exitCode;
  const LabelRender& render = prepared.render;
  if (prepared.check.record.MaxLabelRows == 0) {
    // Every label is cut to the rows the drive takes: with none, no design can help.
    context.Error("the drive takes no label rows (mode page 35h reports 0): it cannot burn a "
                  "label; use a drive with the label extension");
    return kExitRefused;
  }
  if (render.columns < 2 || render.rows < 2) {
    context.Error("the label is empty (" + std::to_string(render.columns) + " x " +
                  std::to_string(render.rows) + "): give a text or a picture");
    return kExitUsage;
  }

  ProgressDisplay display(context, terminal_->OutputIsTerminal());
  if (!prepared.styleRules.empty()) display.Line(prepared.styleRules + ".");
  const std::string question =
      "Burn a label of " + std::to_string(render.columns) + " x " + std::to_string(render.rows) +
      " onto the disc as a new session" + (finalize ? " and close the disc" : "") + "?";
  if (!yes) {
    context.err << question << " [y/N] " << std::flush;
    const auto answer = terminal_->ReadLine();
    const bool agreed = answer && (*answer == "y" || *answer == "Y" || *answer == "yes");
    display.Event("question", {{"text", question}, {"answer", agreed ? "yes" : "no"}});
    if (!agreed) return kExitNotConfirmed;
  } else {
    display.Event("question", {{"text", question}, {"answer", "yes"}});
  }

  int slotExit = kExitOk;
  const auto slot = ResolveDrive(context, arguments.drive, slotExit);
  if (!slot) return slotExit;
  if (!OpenDrive(context, *slot)) return kExitDriveUnavailable;
  AtapiDevice& device = context.device;
  struct Closer {
    AtapiDevice& device;
    ~Closer() { device.CloseDrive(); }
  } closer{device};

  display.Status(LabelBurnText(burn_text::kPreparing));
  GlyphringJob job;
  job.Drive = &device;
  job.Bitmap = LabelRgbRowsFromImage(PrepareLabelImage(render.bitmap, prepared.design.reverse));
  ConsoleBurnSink sink(display);
  sink.SetBar(!context.json && terminal_->OutputIsTerminal());
  job.StatusBar = &sink;
  job.MediaType = prepared.check.record.MediaType;
  job.LeaveOpen = !finalize;
  GlyphringWorker worker(job);
  int result = burn_result::kSuccess;
  bool stopped = false;
  {
    // Ctrl-C asks the worker to stop, as the editor's Cancel does: it ends
    // with 1098 and turns the drive's label mode off on its way out. The
    // process is never ended in the middle of that.
    ConsoleInterrupt interrupt([&worker](int number) {
      if (number == 1) {
        worker.RequestStop();
        ConsoleInterrupt::Notice(
            "Stop asked (Ctrl-C): the burn stops at its next safe point and the drive leaves "
            "label mode, and the label session is closed (a drive that is burning already is "
            "told to stop first). Please wait.");
      } else {
        ConsoleInterrupt::Notice(
            "Still stopping: the drive is finishing the steps that keep the disc usable "
            "(label mode off, the session closed). Please wait; the burn ends by itself.");
      }
    });
    // Stopped while the rows went, the worker still writes the closing copy
    // and closes the label session, so the disc is not left with an open
    // session or half a file system; the interrupts are held meanwhile.
    result = worker.Execute();
    stopped = interrupt.Requested();
  }
  // Stopped while the drive burned, the worker still closes the session and
  // reports its end; the label is not whole, so this is the cancel. A stop
  // that came when every row was burned leaves a whole label: a success.
  if (result == burn_result::kSuccess && worker.LabelCutShort()) {
    result = burn_result::kCancelled;
  }
  // The drive's last word after the burn: a success only when it is ready again.
  if (result == burn_result::kSuccess &&
      !device.WaitUntilReady(GlyphringWorker::kReadySeconds, GlyphringWorker::kReadyPollMs)) {
    result = burn_result::kNotReady;
  }
  const int status = LabelBurnExitCode(result);
  display.EndBarLine();
  if (result == burn_result::kSuccess) {
    display.Line("The label was burned (" + std::to_string(render.rows) + " rows" +
                 (finalize || job.MediaType == 23 ? "; the disc is closed" : "") + ").");
  } else if (result == burn_result::kCancelled) {
    if (worker.SessionClosed()) {
      display.Line(std::string(stopped ? "The burn was stopped by the user (result 1098)"
                                       : "The burn was cancelled (result 1098)") +
                   "; the drive left label mode and the label session is closed with the "
                   "copies of the data.");
    } else {
      display.Error(std::string(stopped ? "The burn was stopped by the user (result 1098)"
                                        : "The burn was cancelled (result 1098)") +
                    " and the drive left label mode, but the label session could not be "
                    "completed (" + worker.FailureDetail() + ").");
    }
  } else {
    std::string text = LabelBurnText(burn_text::ErrorTextFor(result));
    if (!worker.FailureDetail().empty()) text += " (" + worker.FailureDetail() + ")";
    display.Error(text);
  }
  display.Event("result", {{"result", result}, {"exit", status}});
  return status;
}

}  // namespace corvantis::cli
