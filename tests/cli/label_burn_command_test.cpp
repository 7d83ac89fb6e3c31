// corvantis-cli label burn, in-process on virtual drives and virtual time.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/exit_codes.h"
#include "cli/label_burn_command.h"
#include "cli/label_command.h"
#include "drive/default_drive_host.h"
#include "drive/virtual/virtual_drive_open.h"
#include "interrupt_trigger.h"
#include "virtual_drive_factory.h"

namespace corvantis::cli {
namespace {

namespace fs = std::filesystem;

struct AnswerTerminal final : Terminal {
  bool InputIsTerminal() const override { return inputTerminal; }
  bool OutputIsTerminal() const override { return false; }
  std::optional<std::string> ReadLine() override { return answer; }
  bool inputTerminal = false;
  std::optional<std::string> answer;
};

struct BurnRun {
  int status = -1;
  std::string out;
  std::string err;
  std::string notices;  // written straight to standard error on an interrupt
  bool interrupted = false;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class LabelBurnCliTest : public ::testing::Test {
 protected:
  std::string Disc(const std::string& medium) {
    // One file per test: ctest runs the cases of this file side by side.
    const fs::path file =
        fs::path(::testing::TempDir()) /
        (std::string("label-burn-") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".vdrive");
    std::ofstream(file) << "drive = dvd-writer\nextensions = label\nlabel-rows = 480\n" << medium;
    return file.string();
  }

  // `interruptOn`: the output interrupts (SIGINT) when this text first shows.
  BurnRun Burn(const std::string& disc, std::vector<std::string> args, bool json = false,
               const std::function<void(virtualdrive::VirtualDrive&)>& prepare = {},
               const std::string& interruptOn = {}, int interrupts = 1) {
    HostFactory factory = testing_support::VirtualDriveFactory(drive_, prepare);
    CliApp app(factory, clock_, terminal_);
    app.AddCommand(std::make_unique<LabelCommand>(terminal_));
    std::vector<std::string> all{"--virtual-drive", disc};
    if (json) all.push_back("--json");
    all.push_back("label");
    all.push_back("burn");
    all.insert(all.end(), args.begin(), args.end());
    testing_support::InterruptingBuffer outBuffer(
        interruptOn.empty() ? std::string(1, '\0') : interruptOn, interrupts);
    std::ostream out(&outBuffer);
    std::ostringstream err;
    BurnRun run;
    if (!interruptOn.empty()) ::testing::internal::CaptureStderr();
    run.status = app.Run(all, out, err, std::nullopt);
    if (!interruptOn.empty()) run.notices = ::testing::internal::GetCapturedStderr();
    run.interrupted = outBuffer.Fired() && outBuffer.Taken();
    run.out = outBuffer.str();
    run.err = err.str();
    return run;
  }

  ManualClock clock_;
  std::shared_ptr<AnswerTerminal> terminal_ = std::make_shared<AnswerTerminal>();
  std::shared_ptr<virtualdrive::VirtualDrive> drive_;
};

TEST(LabelBurnExit, EachResultItsOwnStatus) {
  const std::pair<int, int> table[] = {{1000, 0},  {1001, 11}, {1002, 12}, {1003, 13},
                                       {1004, 14}, {1005, 15}, {1006, 16}, {1098, 17}};
  for (const auto& [result, status] : table) EXPECT_EQ(LabelBurnExitCode(result), status);
  EXPECT_NE(LabelBurnExitCode(1234), 0) << "an unknown result is no success";
}

TEST_F(LabelBurnCliTest, BurnsTheLabelSession) {
  const BurnRun run = Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text", "Hi", "--yes"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_TRUE(Has(run.out, "Reading file system...")) << run.out;
  EXPECT_TRUE(Has(run.out, "Burning ...")) << run.out;
  EXPECT_TRUE(Has(run.out, "Closing track/session ...")) << run.out;
  EXPECT_TRUE(Has(run.out, "The label was burned")) << run.out;
  ASSERT_TRUE(drive_);
  const auto* medium = drive_->GetMedium();
  ASSERT_EQ(medium->Labels().size(), 1u);
  EXPECT_GT(medium->Labels()[0].rows.size(), 1u);
  EXPECT_EQ(medium->Tracks()[1].size, 544u);
  EXPECT_FALSE(medium->Finalized());
  EXPECT_FALSE(drive_->LabelEnabled());
}

TEST_F(LabelBurnCliTest, FinalizeClosesTheDisc) {
  const BurnRun run =
      Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text=Hi", "--finalize", "--yes"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_TRUE(drive_->GetMedium()->Finalized());
}

TEST_F(LabelBurnCliTest, FailureExitsWithItsOwnStatusAndText) {
  const BurnRun run = Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text", "Hi", "--yes"},
                           false, [](virtualdrive::VirtualDrive& drive) {
                             drive.FailOpcode(0x5B, {5, 0x24, 0x00});
                           });
  EXPECT_EQ(run.status, kExitLabelWriteFailure);
  EXPECT_TRUE(Has(run.err, "Error: Write failure.")) << run.err;
  EXPECT_FALSE(Has(run.out, "The label was burned")) << run.out;
}

TEST_F(LabelBurnCliTest, AskedAndRefusedWritesNothing) {
  terminal_->inputTerminal = true;
  terminal_->answer = "n";
  const BurnRun run = Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text", "Hi"});
  EXPECT_EQ(run.status, kExitNotConfirmed);
  EXPECT_TRUE(drive_->GetMedium()->Labels().empty());
  EXPECT_EQ(drive_->GetMedium()->Tracks()[1].recorded, 0u);

  terminal_->inputTerminal = false;
  const BurnRun noAnswer = Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text", "Hi"});
  EXPECT_EQ(noAnswer.status, kExitUsage);
  EXPECT_TRUE(Has(noAnswer.err, "add --yes")) << noAnswer.err;
}

TEST_F(LabelBurnCliTest, JsonEvents) {
  const BurnRun run =
      Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text", "Hi", "--yes"}, true);
  ASSERT_EQ(run.status, kExitOk) << run.err;
  std::vector<nlohmann::json> events;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["event"], "result");
  EXPECT_EQ(events.back()["result"], 1000);
  EXPECT_EQ(events.back()["exit"], 0);
  bool burning = false;
  for (const auto& e : events) burning |= e["event"] == "status" && e["text"] == "Burning ...";
  EXPECT_TRUE(burning);
}

// Ctrl-C during a burn: real signals to this process, taken by the console
// interrupt facility of the command.
class LabelBurnInterruptTest : public LabelBurnCliTest {
 protected:
  void SetUp() override {
    // A signal no facility takes must not end the test binary.
    struct sigaction marker {};
    marker.sa_handler = testing_support::MarkerHandler;
    sigaction(SIGINT, &marker, &oldInt_);
  }
  void TearDown() override { sigaction(SIGINT, &oldInt_, nullptr); }
  struct sigaction oldInt_ {};
};

TEST_F(LabelBurnInterruptTest, CtrlCWhileTheRowsGoCancelsLeavesLabelModeAndClosesTheSession) {
  // "Burning ..." is shown right before the first row is sent.
  const BurnRun run = Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text", "Hi", "--yes"},
                           false, {}, "Burning ...", 2);
  ASSERT_TRUE(run.interrupted) << run.out;
  EXPECT_EQ(run.status, kExitLabelCancelled) << run.err;
  EXPECT_EQ(run.status, 17);
  EXPECT_TRUE(Has(run.out, "The burn was stopped by the user (result 1098); the drive left label "
                          "mode and the label session is closed.")) << run.out;
  EXPECT_FALSE(Has(run.out, "The label was burned")) << run.out;
  EXPECT_TRUE(Has(run.notices, "Stop asked (Ctrl-C)")) << run.notices;
  EXPECT_TRUE(Has(run.notices, "Still stopping: the drive is finishing the steps that keep the "
                               "disc usable")) << run.notices;
  ASSERT_TRUE(drive_);
  EXPECT_FALSE(drive_->LabelEnabled()) << "mode page 35h: the label-enable bit is clear";
  const auto* medium = drive_->GetMedium();
  ASSERT_EQ(medium->Tracks().size(), 3u);
  EXPECT_EQ(medium->Tracks()[1].state, virtualdrive::TrackState::Closed)
      << "the label session, holding the copy of the data's head, is closed";
  EXPECT_EQ(medium->Tracks()[1].size, 272u);
  EXPECT_EQ(medium->Tracks()[2].state, virtualdrive::TrackState::Blank);
  EXPECT_EQ(medium->LastSessionState(), 0u) << "no session is left open";
  EXPECT_FALSE(medium->Finalized()) << "a DVD-R stays appendable";
  EXPECT_EQ(drive_->LabelRowsReceived(), 1u) << "stopped after the row being sent";
  EXPECT_TRUE(drive_->GetMedium()->Labels().empty()) << "nothing was burned";
  EXPECT_EQ(drive_->CurrentActivity(), virtualdrive::Activity::Idle);
  EXPECT_TRUE(testing_support::HandlerIs(SIGINT, testing_support::MarkerHandler));
  EXPECT_FALSE(testing_support::Blocked(SIGINT));
}

TEST_F(LabelBurnInterruptTest, CtrlCWhileTheDriveBurnsStopsItAndClosesTheSession) {
  // The first progress line comes from the drive's burn (rows all sent).
  const BurnRun run = Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text", "Hi", "--yes"},
                           true, {}, "\"event\":\"progress\"");
  ASSERT_TRUE(run.interrupted) << run.out;
  EXPECT_EQ(run.status, kExitLabelCancelled) << run.err;
  std::vector<nlohmann::json> events;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["event"], "result");
  EXPECT_EQ(events.back()["result"], 1098);
  EXPECT_EQ(events.back()["exit"], 17);
  ASSERT_TRUE(drive_);
  EXPECT_FALSE(drive_->LabelEnabled());
  const auto* medium = drive_->GetMedium();
  ASSERT_EQ(medium->Labels().size(), 1u);
  EXPECT_TRUE(medium->Labels()[0].stopped) << "the drive was told to stop burning";
  ASSERT_EQ(medium->Tracks().size(), 3u);
  EXPECT_EQ(medium->Tracks()[1].state, virtualdrive::TrackState::Closed) << "session closed";
  EXPECT_EQ(medium->LastSessionState(), 0u) << "a new empty session follows the closed one";
  EXPECT_TRUE(testing_support::HandlerIs(SIGINT, testing_support::MarkerHandler));
}

}  // namespace
}  // namespace corvantis::cli
