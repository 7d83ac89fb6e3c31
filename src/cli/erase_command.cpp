#include "cli/erase_command.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>

#include "app/erase/disc_eraser.h"
#include "cli/drive_argument.h"
#include "cli/exit_codes.h"

namespace corvantis::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kBarWidth = 30;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Elapsed(std::int64_t nanoseconds) {
  const std::int64_t seconds = nanoseconds / 1'000'000'000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

// Shows the erase on the console: a bar that redraws its line on a terminal,
// plain lines otherwise, or one JSON object per line.
class ConsoleEraseReporter final : public EraseReporter {
 public:
  ConsoleEraseReporter(CliContext& context, Terminal& terminal, bool assumeYes)
      : context_(context),
        terminal_(terminal),
        assumeYes_(assumeYes),
        bar_(!context.json && terminal.OutputIsTerminal()),
        start_(context.device.GetClock().NowNanoseconds()) {}

  ~ConsoleEraseReporter() override { EndBarLine(); }

  void ShowStatus(const std::string& text) override {
    if (text == status_) return;
    status_ = text;
    if (context_.json) {
      Event("status", {{"text", text}});
    } else if (bar_) {
      if (!text.empty()) Draw();
    } else if (!text.empty()) {
      context_.out << text << '\n';
    }
  }

  void SetProgressRange(std::int64_t maximum) override {
    // A new range starts a new bar; the last one stays on its line.
    EndBarLine();
    maximum_ = maximum;
    position_ = 0;
    lastPercent_ = -10;
    if (context_.json) Progress();
  }

  void SetProgressPosition(std::int64_t position) override {
    position_ = position;
    Progress();
  }

  bool AskQuestion(const std::string& text) override {
    if (assumeYes_) {
      if (context_.json) Event("question", {{"text", text}, {"answer", "yes"}});
      return true;
    }
    EndBarLine();
    context_.err << text << " [y/N] " << std::flush;
    const auto answer = terminal_.ReadLine();
    const bool yes = answer && (*answer == "y" || *answer == "Y" || *answer == "yes" ||
                                *answer == "YES" || *answer == "Yes");
    if (context_.json) Event("question", {{"text", text}, {"answer", yes ? "yes" : "no"}});
    return yes;
  }

  void ShowError(const std::string& text) override {
    EndBarLine();
    if (context_.json) {
      Event("error", {{"message", text}});
      return;
    }
    for (const auto& line : Lines(text)) context_.Error(line);
  }

  void ShowInformation(const std::string& text) override {
    EndBarLine();
    if (context_.json) {
      Event("information", {{"message", text}});
      return;
    }
    for (const auto& line : Lines(text)) context_.out << line << '\n';
  }

  void Result(EraseOutcome outcome, int exitCode) {
    EndBarLine();
    if (context_.json) {
      Event("result", {{"outcome", OutcomeName(outcome)}, {"exit", exitCode}});
    }
  }

 private:
  std::int64_t Now() const { return context_.device.GetClock().NowNanoseconds() - start_; }

  void Event(const char* name, Json fields) {
    Json event{{"event", name}};
    for (auto& [key, value] : fields.items()) event[key] = value;
    event["elapsed_s"] = static_cast<double>(Now() / 1'000'000) / 1000.0;
    context_.out << event.dump() << '\n' << std::flush;
  }

  int Percent() const {
    if (maximum_ <= 0) return 0;
    const std::int64_t clamped = std::min(std::max<std::int64_t>(position_, 0), maximum_);
    return static_cast<int>(clamped * 100 / maximum_);
  }

  void Progress() {
    if (context_.json) {
      Event("progress", {{"position", position_}, {"maximum", maximum_}, {"percent", Percent()}});
    } else if (bar_) {
      Draw();
    } else if (maximum_ > 0 && Percent() / 10 != lastPercent_ / 10 && !status_.empty()) {
      // Plain lines: one every ten per cent.
      lastPercent_ = Percent();
      context_.out << "progress " << Percent() << "% (" << Elapsed(Now()) << ")\n";
    }
  }

  void Draw() {
    const int filled = Percent() * kBarWidth / 100;
    std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "] ";
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", Percent());
    line += percent;
    line += "  " + Elapsed(Now()) + "  " + status_;
    // Clear what a longer line left behind.
    const std::size_t width = line.size();
    if (width < drawnWidth_) line += std::string(drawnWidth_ - width, ' ');
    drawnWidth_ = width;
    context_.out << line << std::flush;
    barDrawn_ = true;
  }

  void EndBarLine() {
    if (!barDrawn_) return;
    context_.out << '\n';
    barDrawn_ = false;
    drawnWidth_ = 0;
  }

  CliContext& context_;
  Terminal& terminal_;
  bool assumeYes_;
  bool bar_;
  std::int64_t start_;
  std::string status_;
  std::int64_t maximum_ = 0;
  std::int64_t position_ = 0;
  int lastPercent_ = -10;
  bool barDrawn_ = false;
  std::size_t drawnWidth_ = 0;
};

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
      drives.push_back(arg);
    }
  }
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
  context.device.CloseDrive();

  ConsoleEraseReporter reporter(context, *terminal_, yes);
  const EraseOutcome outcome = DiscEraser(context.device, reporter).EraseDisc(quick);
  const int status = ExitCodeOf(outcome);
  reporter.Result(outcome, status);
  return status;
}

}  // namespace corvantis::cli
