// corvantis-cli erase, in-process on virtual drives and virtual time.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/exit_codes.h"
#include "drive/default_drive_host.h"
#include "drive/virtual/virtual_drive_open.h"
#include "virtual_drive_factory.h"

namespace corvantis::cli {
namespace {

// Stands in for the user's terminal. Both sides start as no terminal, so a test must opt in to
// being asked or to a progress bar. The answer is not used up by reading, and `questions` counts
// how often the command asked.
struct FakeTerminal final : Terminal {
  bool InputIsTerminal() const override { return inputTerminal; }
  bool OutputIsTerminal() const override { return outputTerminal; }
  std::optional<std::string> ReadLine() override {
    ++questions;
    return answer;
  }
  bool inputTerminal = false;
  bool outputTerminal = false;
  std::optional<std::string> answer;
  int questions = 0;
};

struct EraseRun {
  int status = -1;
  std::string out;
  std::string err;
};

class EraseCliTest : public ::testing::Test {
 protected:
  // Runs `corvantis-cli --virtual-drive DISC erase ARGS...`; `prepare` may
  // inject faults into the virtual drive first.
  EraseRun Erase(const std::string& disc, std::vector<std::string> args,
                 const std::function<void(virtualdrive::VirtualDrive&)>& prepare = {}) {
    // The drive is local to the call, so these tests judge a run by its status and output and not
    // by the medium.
    std::shared_ptr<virtualdrive::VirtualDrive> drive;
    HostFactory factory = testing_support::VirtualDriveFactory(drive, prepare);
    CliApp app(factory, clock_, terminal_);
    std::vector<std::string> all{"--virtual-drive", disc, "erase"};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out;
    std::ostringstream err;
    EraseRun run;
    run.status = app.Run(all, out, err, std::nullopt);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  ManualClock clock_;
  // Shared with the app, so a test can change the answer or the terminal flags between two runs,
  // and the count of questions adds up over them.
  std::shared_ptr<FakeTerminal> terminal_ = std::make_shared<FakeTerminal>();
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct OutcomeCase {
  const char* name;
  const char* disc;
  std::vector<std::string> args;
  int status;
  const char* says;  // on stdout for success, on stderr otherwise
};
// gtest finds this by its name and prints the case's name on a failure instead of the bytes of the
// struct.
void PrintTo(const OutcomeCase& c, std::ostream* out) {
  *out << c.name;
}

// Three groups: erases that succeed, discs or drives that refuse, and command lines that are
// wrong. The drive may be given by number or by name, and options in either order. NoOneToAsk
// relies on the fake terminal's default of no input terminal: without --yes and without anyone to
// ask, the command must not go ahead.
const OutcomeCase kOutcomes[] = {
    {"QuickErase",
     "dvdr",
     {"--quick", "--yes", "0"},
     kExitOk,
     "The disc has been erased successfully !"},
    {"FullErase",
     "cdr-dye1",
     {"--full", "--yes", "virtual:cdr-dye1"},
     kExitOk,
     "The disc has been erased successfully !"},
    {"SelfErase",
     "disc-erase",
     {"--yes", "--quick", "0"},
     kExitOk,
     "The disc has been erased successfully !"},
    {"NoDisc", "empty", {"--quick", "--yes", "0"}, kExitRefused, "Media not present."},
    {"NoEraseCommand",
     "plain-dvdr",
     {"--quick", "--yes", "0"},
     kExitRefused,
     "Your drive may not support this feature."},
    {"NotWriteOnce",
     "xdvd",
     {"--full", "--yes", "0"},
     kExitRefused,
     "Nullsweep is only for recordable disc."},
    {"NoMode", "dvdr", {"--yes", "0"}, kExitUsage, "--quick"},
    {"BothModes", "dvdr", {"--quick", "--full", "--yes", "0"}, kExitUsage, "not both"},
    {"NoDrive", "dvdr", {"--quick", "--yes"}, kExitUsage, "needs the drive"},
    {"NoSuchDrive", "dvdr", {"--quick", "--yes", "7"}, kExitDriveUnavailable, "\"7\""},
    {"NoOneToAsk", "dvdr", {"--quick", "0"}, kExitUsage, "add --yes"},
};

class EraseOutcomeTest : public EraseCliTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(EraseOutcomeTest, ExitStatusTellsWhatHappened) {
  const OutcomeCase& c = GetParam();
  const EraseRun run = Erase(c.disc, c.args);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  // Success is announced on standard output and everything else on standard error, so the status
  // decides which stream must hold the text.
  EXPECT_TRUE(Has(c.status == kExitOk ? run.out : run.err, c.says)) << run.out << run.err;
  if (c.status == kExitOk) {
    EXPECT_EQ(run.err, "");
  }
  if (c.status == kExitUsage) {
    // A wrong command line has to be turned down before the disc is looked at, so the first status
    // line must not appear.
    EXPECT_FALSE(Has(run.out, "Checking disc")) << run.out;
  }
}

// gtest builds test names from these, so the names in the table must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EraseOutcomeTest, ::testing::ValuesIn(kOutcomes),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(EraseCliTest, AnEraseWhoseResultCannotBeKeptSaysSoAndFails) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "cli-unkept";
  std::filesystem::remove_all(dir);
  // The folder has to exist when the drive is opened and be gone when the result is saved, so it
  // is made here and removed in the callback below. The overlay path in the description is
  // relative to the description's folder.
  std::filesystem::create_directories(dir / "kept");
  const auto description = (dir / "dvdr.vdrive").string();
  std::ofstream(description) << "drive = dvd-writer\nextensions = erase-range\nmedium = dvd-r\n"
                                "session = 1048576\noverlay = kept/dvdr.overlay\n";
  const EraseRun run = Erase(description, {"--quick", "--yes", "0"}, [&](virtualdrive::VirtualDrive&) {
    std::filesystem::remove_all(dir / "kept");  // the folder goes away meanwhile
  });
  // The erase itself may have gone well, but its result is lost, so the exit status must not be
  // that of a success, and the message names the file.
  EXPECT_EQ(run.status, kExitVirtualDrive) << run.err;
  EXPECT_TRUE(Has(run.err, "corvantis-cli: what was done on virtual:dvdr could not be kept: "
                           "the overlay file was not saved: cannot write " +
                               (dir / "kept" / "dvdr.overlay").string()))
      << run.err;
}

TEST_F(EraseCliTest, AFailedStepIsNotReportedAsSuccess) {
  const EraseRun run = Erase("dvdr", {"--quick", "--yes", "0"}, [](virtualdrive::VirtualDrive& d) {
    // Sense key 3 with code 11h/00h is a medium error, an unrecovered read error. It hits a
    // command the erase depends on, so the run must end as unfinished and warn that data may
    // remain.
    d.FailOpcode(0x52, {3, 0x11, 0x00});  // READ TRACK INFORMATION
  });
  EXPECT_EQ(run.status, kExitNotFinished);
  EXPECT_TRUE(Has(run.err, "The erase did not finish")) << run.err;
  EXPECT_TRUE(Has(run.err, "may still be readable")) << run.err;
  EXPECT_FALSE(Has(run.out, "successfully")) << run.out;
}

// Three runs with three answers: no, end of input, and yes. End of input counts as no, so a closed
// input never starts an erase.
TEST_F(EraseCliTest, TheQuestionIsAskedOnATerminal) {
  terminal_->inputTerminal = true;
  terminal_->answer = "n";
  EraseRun run = Erase("dvdr", {"--quick", "0"});
  EXPECT_EQ(run.status, kExitNotConfirmed);
  // The question goes to standard error, which keeps it out of output that is piped elsewhere.
  EXPECT_TRUE(Has(run.err, "Do you really want to erase your disc ? [y/N]")) << run.err;
  terminal_->answer = std::nullopt;  // end of input: no
  EXPECT_EQ(Erase("dvdr", {"--quick", "0"}).status, kExitNotConfirmed);
  terminal_->answer = "y";
  run = Erase("dvdr", {"--quick", "0"});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  // One question for each run: neither a refusal nor an end of input makes the command ask again.
  EXPECT_EQ(terminal_->questions, 3);
}

TEST_F(EraseCliTest, PlainLinesWithoutATerminalABarOnOne) {
  EraseRun run = Erase("dvdr", {"--full", "--yes", "0"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // A carriage return is what redraws the bar, so its absence shows that redirected output
  // consists of plain lines.
  EXPECT_FALSE(Has(run.out, "\r"));
  EXPECT_TRUE(Has(run.out, "Erasing ...\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "progress 50% (")) << run.out;

  terminal_->outputTerminal = true;
  run = Erase("dvdr", {"--full", "--yes", "0"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // The bar is 30 cells wide, so 50% fills 15 of them. The percentage is padded to three places,
  // which is why 50% has two spaces before it and 100% has one.
  EXPECT_TRUE(Has(run.out, "\r[###############---------------]  50%  0:")) << run.out;
  EXPECT_TRUE(Has(run.out, "] 100%  0:")) << run.out;
  // The line break in front matters: without it the message would be written onto the line of the
  // bar.
  EXPECT_TRUE(Has(run.out, "\nThe disc has been erased successfully !\n")) << run.out;
}

TEST_F(EraseCliTest, JsonEventsOneALine) {
  // Here --json comes after the command's name, which shows that it is accepted there as well as
  // before it.
  const EraseRun run = Erase("dvdr", {"--json", "--quick", "--yes", "0"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  std::istringstream lines(run.out);
  std::vector<nlohmann::json> events;
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  ASSERT_GE(events.size(), 4U);
  EXPECT_EQ(events.front()["event"], "status");
  EXPECT_EQ(events.front()["text"], "Checking disc ...");
  // Progress at 100% may be reported more than once, so the check asks for at least one such
  // event.
  const auto progress = std::count_if(events.begin(), events.end(), [](const auto& e) {
    return e["event"] == "progress" && e["percent"] == 100;
  });
  EXPECT_GE(progress, 1);
  EXPECT_EQ(events.back()["event"], "result");
  EXPECT_EQ(events.back()["outcome"], "erased");
  // The last event repeats the process's exit status, so a reader of the JSON does not need to
  // look at both.
  EXPECT_EQ(events.back()["exit"], 0);
}

}  // namespace
}  // namespace corvantis::cli
