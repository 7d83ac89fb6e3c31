// corvantis-cli label burn, in-process on virtual drives and virtual time.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bitset>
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
#include "support/udf_session.h"
#include "virtual_drive_factory.h"

namespace corvantis::cli {
namespace {

namespace fs = std::filesystem;

// The output is never a terminal here, so runs give plain progress lines. As long as inputTerminal
// is false there is nobody to ask.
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
  // Filled only for runs that are to be interrupted; in the others standard error is not captured
  // and this stays empty.
  std::string notices;  // written straight to standard error on an interrupt
  bool interrupted = false;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class LabelBurnCliTest : public ::testing::Test {
 protected:
  // Writes the description of a label-capable drive that takes 480 rows. The caller adds the lines
  // about the medium, and a second call in the same test overwrites the file.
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
    // drive_ stands for the drive of the latest run. Unless the description names an overlay, a
    // further run starts again from the disc as described, not from what the last run burned.
    HostFactory factory = testing_support::VirtualDriveFactory(drive_, prepare);
    CliApp app(factory, clock_, terminal_);
    // The label command is added by hand and shares the fixture's terminal, so the answer set by a
    // test reaches its question.
    app.AddCommand(std::make_unique<LabelCommand>(terminal_));
    std::vector<std::string> all{"--virtual-drive", disc};
    if (json) all.push_back("--json");
    all.push_back("label");
    all.push_back("burn");
    all.insert(all.end(), args.begin(), args.end());
    // An empty trigger would be found in any output and fire at the first write. A run without
    // interrupt therefore waits for a single NUL character, which the command's text does not
    // contain.
    testing_support::InterruptingBuffer outBuffer(
        interruptOn.empty() ? std::string(1, '\0') : interruptOn, interrupts);
    std::ostream out(&outBuffer);
    std::ostringstream err;
    BurnRun run;
    if (!interruptOn.empty()) ::testing::internal::CaptureStderr();
    run.status = app.Run(all, out, err, std::nullopt);
    // Every capture must be ended before the next one starts, so this uses the same condition as
    // the line that began it.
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
  // Results 1001 to 1006 map to 11 to 16, so the status is the result less 990. Cancelling, 1098,
  // breaks that pattern and takes the next free number, 17.
  const std::pair<int, int> table[] = {{1000, 0},  {1001, 11}, {1002, 12}, {1003, 13},
                                       {1004, 14}, {1005, 15}, {1006, 16}, {1098, 17}};
  for (const auto& [result, status] : table) EXPECT_EQ(LabelBurnExitCode(result), status);
  // A result the table does not know must still make scripts see a failure, whatever number it
  // gets.
  EXPECT_NE(LabelBurnExitCode(1234), 0) << "an unknown result is no success";
}

// A plain burn from start to end: the steps shown to the user, then the state of the disc. The
// label is there, its session has a track of its own, the disc is still open for more, and the
// drive has left label mode.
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
  // Track 0 is the data and track 1 the label session. 544 blocks is its full size, which the
  // interrupted burns below must reach as well.
  EXPECT_EQ(medium->Tracks()[1].size, 544u);
  EXPECT_FALSE(medium->Finalized());
  EXPECT_FALSE(drive_->LabelEnabled());
}

TEST_F(LabelBurnCliTest, FinalizeClosesTheDisc) {
  // Differs from the plain burn by --finalize, and also tries the --text=Hi spelling with an
  // equals sign.
  const BurnRun run =
      Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text=Hi", "--finalize", "--yes"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_TRUE(drive_->GetMedium()->Finalized());
}

TEST_F(LabelBurnCliTest, FailureExitsWithItsOwnStatusAndText) {
  const BurnRun run = Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text", "Hi", "--yes"},
                           false, [](virtualdrive::VirtualDrive& drive) {
                             // 5Bh is CLOSE TRACK/SESSION, and sense key 5 with 24h/00h means an
                             // invalid field in the command. A failure this late in the burn must
                             // still end in its own status and no success message.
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
  // Track 1 is the free space after the data session. Nothing recorded in it means that the
  // refusal came before the first write, not after a label was started.
  EXPECT_EQ(drive_->GetMedium()->Tracks()[1].recorded, 0u);

  // With no terminal the stored answer no longer matters: the command does not ask but demands
  // --yes, and the status is a usage error rather than a refusal by the user.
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
  // The result event carries both numbers, the burn's own result and the exit status made from it:
  // 1000 and 0 here.
  EXPECT_EQ(events.back()["result"], 1000);
  EXPECT_EQ(events.back()["exit"], 0);
  bool burning = false;
  // The order of the two conditions matters: reading a missing key of a const JSON object is
  // undefined, so "text" is read only for status events.
  for (const auto& e : events) burning |= e["event"] == "status" && e["text"] == "Burning ...";
  EXPECT_TRUE(burning);
}

TEST_F(LabelBurnCliTest, ADriveWithoutLabelRowsIsBlamedNotTheDesign) {
  // Mode page 35h says the drive takes 0 label rows: no design can help.
  const fs::path file = fs::path(::testing::TempDir()) / "label-burn-no-rows.vdrive";
  std::ofstream(file) << "drive = dvd-writer\nextensions = label\nlabel-rows = 0\n"
                         "medium = dvd-r\nsession = 600\n";
  const BurnRun run = Burn(file.string(), {"0", "--text", "Hello", "--yes"});
  // The command has to refuse before it writes, and with a message about the drive. Telling the
  // user that the label is empty would send them to change a design that cannot help.
  EXPECT_EQ(run.status, kExitRefused) << run.err;
  EXPECT_FALSE(Has(run.err, "the label is empty")) << run.err;
  EXPECT_TRUE(Has(run.err, "the drive takes no label rows (mode page 35h reports 0)")) << run.err;
  ASSERT_TRUE(drive_);
  EXPECT_EQ(drive_->GetMedium()->Tracks()[1].recorded, 0u) << "nothing written";
}

TEST_F(LabelBurnCliTest, DyeClass2GetsTheEditorsBoldAndReverse) {
  // The ready-made CD-R of dye class 2. Only bold reverse-video text shows on
  // that dye, so the editor presses and locks Bold and Reverse: the label's
  // ground is burned and the letters stay clear. Without them "Hello" burns
  // about 1 % of the label's pixels; with them far more than half.
  const BurnRun run = Burn("cdr-dye2", {"0", "--text", "Hello", "--yes"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_TRUE(Has(run.out, "CD-R of dye class 2: Bold and Reverse are applied")) << run.out;
  ASSERT_TRUE(drive_);
  const auto& labels = drive_->GetMedium()->Labels();
  ASSERT_EQ(labels.size(), 1u);
  // Counts the set bits in the rows the medium really received, so the test sees what was burned
  // and not what the design asked for.
  std::size_t burned = 0;
  for (const auto& [index, row] : labels[0].rows)
    for (std::size_t i = 0; i < 441; ++i) burned += std::bitset<8>(row[i]).count();
  const std::size_t pixels = 3528 * labels[0].rows.size();  // dye class 2: the whole turn
  // Three quarters lies far from both outcomes. For 100 rows there are 352,800 pixels: the mark is
  // 264,600, while plain letters would burn only about 3,500.
  EXPECT_GT(burned, pixels * 3 / 4) << burned << " of " << pixels;
}

// Ctrl-C during a burn: real signals to this process, taken by the console
// interrupt facility of the command.
class LabelBurnInterruptTest : public LabelBurnCliTest {
 protected:
  // SIGTERM is left alone because the interrupts in these tests are all SIGINT, the default of the
  // interrupting buffer.
  void SetUp() override {
    // A signal no facility takes must not end the test binary.
    struct sigaction marker {};
    marker.sa_handler = testing_support::MarkerHandler;
    sigaction(SIGINT, &marker, &oldInt_);
  }
  void TearDown() override { sigaction(SIGINT, &oldInt_, nullptr); }
  struct sigaction oldInt_ {};
};

// Two interrupts come while the first row is about to go. The first cancels and the second only
// adds a notice; the steps that keep the disc readable are still carried out.
TEST_F(LabelBurnInterruptTest, CtrlCWhileTheRowsGoCancelsLeavesLabelModeAndClosesTheSession) {
  // "Burning ..." is shown right before the first row is sent.
  const BurnRun run = Burn(Disc("medium = dvd-r\nsession = 600\n"), {"0", "--text", "Hi", "--yes"},
                           false, {}, "Burning ...", 2);
  ASSERT_TRUE(run.interrupted) << run.out;
  EXPECT_EQ(run.status, kExitLabelCancelled) << run.err;
  // The number is fixed as well as the constant, since callers of the program depend on it.
  EXPECT_EQ(run.status, 17);
  EXPECT_TRUE(Has(run.out, "The burn was stopped by the user (result 1098); the drive left label "
                          "mode and the label session is closed with the copies of the data."))
      << run.out;
  EXPECT_FALSE(Has(run.out, "The label was burned")) << run.out;
  EXPECT_TRUE(Has(run.notices, "Stop asked (Ctrl-C)")) << run.notices;
  EXPECT_TRUE(Has(run.notices, "Still stopping: the drive is finishing the steps that keep the "
                               "disc usable")) << run.notices;
  ASSERT_TRUE(drive_);
  EXPECT_FALSE(drive_->LabelEnabled()) << "mode page 35h: the label-enable bit is clear";
  const auto* medium = drive_->GetMedium();
  // Three tracks: the data, the closed label session, and the blank space that follows it. A
  // session left open would not have given the third.
  ASSERT_EQ(medium->Tracks().size(), 3u);
  EXPECT_EQ(medium->Tracks()[1].state, virtualdrive::TrackState::Closed)
      << "the label session, holding the copies of the data's head and tail, is closed";
  // The same size as after a whole burn: cancelling drops the label but does not shorten the
  // session.
  EXPECT_EQ(medium->Tracks()[1].size, 544u);
  EXPECT_EQ(medium->Tracks()[2].state, virtualdrive::TrackState::Blank);
  EXPECT_EQ(medium->LastSessionState(), 0u) << "no session is left open";
  EXPECT_FALSE(medium->Finalized()) << "a DVD-R stays appendable";
  std::size_t rowsSent = 0;  // WRITE(12) of one block at address 0
  for (const auto& record : drive_->Log()) {
    // AAh is WRITE(12); bytes 2 to 5 hold the address and byte 9 is the low byte of the length.
    // Label rows are told from ordinary data by address 0 with a length of one block. The
    // comparison yields 0 or 1, which is added up.
    rowsSent += record.cdb[0] == 0xAA && record.cdb[2] == 0 && record.cdb[3] == 0 &&
                record.cdb[4] == 0 && record.cdb[5] == 0 && record.cdb[9] == 1;
  }
  // The interrupt comes before the first row, which still goes out, and the request to stop takes
  // effect before a second one.
  EXPECT_EQ(rowsSent, 1u) << "stopped after the row being sent";
  EXPECT_EQ(drive_->LabelRowsReceived(), 0u) << "label writing is off: the rows sent are dropped";
  // Rows were only being sent and the drive had not begun to burn, so the medium must have no
  // label at all, not a partly burned one.
  EXPECT_TRUE(drive_->GetMedium()->Labels().empty()) << "nothing was burned";
  EXPECT_EQ(drive_->CurrentActivity(), virtualdrive::Activity::Idle);
  EXPECT_TRUE(testing_support::HandlerIs(SIGINT, testing_support::MarkerHandler));
  EXPECT_FALSE(testing_support::Blocked(SIGINT));
}

// Checks the disc with an independent UDF tool after a cancelled burn and again after a whole one.
// Each label session must end in a usable allocation table, because a reader starts from the last
// session.
TEST_F(LabelBurnInterruptTest, CtrlCWhileTheRowsGoThenAWholeBurnLeaveAReadableLastSession) {
  // A DVD-R as packet writing leaves it: a UDF volume with its virtual
  // allocation table in the last of its 288 blocks. The disc is kept between
  // the two runs in an overlay file.
  if (!testing::HaveUdftools()) GTEST_SKIP() << "udftools (mkudffs, udfinfo) is not installed";
  const std::string image = testing::MakeUdfImage("vat.img", true);
  ASSERT_FALSE(image.empty());
  const std::string overlay = image + ".overlay";
  // An overlay from an earlier run would bring back its sessions, and the block numbers expected
  // below would no longer fit.
  fs::remove(overlay);
  const std::string disc =
      Disc("medium = dvd-r\nimage = " + image + "\noverlay = " + overlay + "\n");
  const BurnRun stopped = Burn(disc, {"0", "--text", "Hi", "--yes"}, false, {}, "Burning ...");
  ASSERT_TRUE(stopped.interrupted) << stopped.out;
  EXPECT_EQ(stopped.status, kExitLabelCancelled) << stopped.err;
  ASSERT_TRUE(drive_);
  testing::SessionInfo info = testing::LastSessionUdfInfo(*drive_->GetMedium(), "stopped");
  EXPECT_EQ(info.start, 288u);
  // The data fills blocks 0 to 287, so the label session starts at 288. With 544 blocks it ends at
  // 288 + 544 - 1 = 831, and the table must be in that last block.
  EXPECT_TRUE(info.Has("vatblock=831")) << info.text;
  EXPECT_TRUE(info.Has("integrity=closed")) << info.text;

  // The same description is used again, and the overlay brings back the session of the cancelled
  // run, so this burn has to be added after it.
  const BurnRun whole = Burn(disc, {"0", "--text", "Hi", "--yes"});
  ASSERT_EQ(whole.status, kExitOk) << whole.err;
  info = testing::LastSessionUdfInfo(*drive_->GetMedium(), "next");
  EXPECT_EQ(info.start, 832u);
  // The second label session follows at once: it starts at 832 and ends at 832 + 544 - 1 = 1375,
  // again with the table in its last block.
  EXPECT_TRUE(info.Has("vatblock=1375")) << info.text;
  EXPECT_TRUE(info.Has("integrity=closed")) << info.text;
  EXPECT_TRUE(info.Has("numdirs=1")) << info.text;
}

// An interrupt can come too late to stop anything. If the drive has burned every row by the time
// the request is seen, the result must be a success and not a cancelled burn.
TEST_F(LabelBurnInterruptTest, CtrlCWhenEveryRowIsBurnedIsAWholeLabel) {
  const std::string disc = Disc("medium = dvd-r\nsession = 600\n");
  // A whole burn first, for the number of rows of the label.
  const BurnRun whole = Burn(disc, {"0", "--text", "Hi", "--yes"}, true);
  ASSERT_EQ(whole.status, kExitOk) << whole.err;
  ASSERT_TRUE(drive_);
  // at() throws when the first burn left no label, which ends the test here instead of reading
  // past an empty list.
  const auto rows = static_cast<int>(drive_->GetMedium()->Labels().at(0).rows.size());
  // The drive burns 4 rows a second; the worker looks once a second and shows
  // the drive's progress (rows burned + 1 of rows + 1). Its last look while
  // the drive still burns is the last such progress before the end's rows + 1;
  // the Ctrl-C comes then, and when the worker looks again the drive has
  // burned every row. Virtual time makes the second run the same as the first.
  std::string lastLook;
  std::istringstream lines(whole.out);
  for (std::string line; std::getline(lines, line);) {
    const auto event = nlohmann::json::parse(line);
    // Other steps may report progress with a maximum of their own; events whose maximum is not the
    // row count plus one are passed over.
    if (event["event"] != "progress" || event["maximum"] != rows + 1) continue;
    if (event["position"] == rows + 1) break;
    // The trigger is spelled out in the order the command writes its keys, because printing the
    // parsed event would sort them. The commas end the numbers, so 4 cannot match 40. With 40 rows
    // it could read "position":37,"maximum":41, for example.
    lastLook = "\"position\":" + std::to_string(event["position"].get<int>()) +
               ",\"maximum\":" + std::to_string(rows + 1) + ",";
  }
  ASSERT_FALSE(lastLook.empty()) << whole.out;
  const BurnRun run = Burn(disc, {"0", "--text", "Hi", "--yes"}, true, {}, lastLook);
  ASSERT_TRUE(run.interrupted) << lastLook << "\n" << run.out;
  // All rows are on the disc, so neither the status nor the output may speak of a cancelled burn,
  // although the signal was taken.
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_FALSE(Has(run.out, "Burning was cancelled")) << run.out;
  EXPECT_FALSE(Has(run.out, "1098")) << run.out;
  const auto& labels = drive_->GetMedium()->Labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_FALSE(labels[0].stopped) << "the drive was not told to stop";
  // Together with the flag above this shows a complete label: all rows burned, and no command to
  // stop sent to the drive.
  EXPECT_EQ(labels[0].rowsBurned, static_cast<std::uint32_t>(rows));
  EXPECT_EQ(drive_->GetMedium()->Tracks()[1].state, virtualdrive::TrackState::Closed);
}

// The third moment for an interrupt: all rows are sent and the drive is burning them. Here the
// drive itself has to be stopped, and the session is then closed as in the other cases.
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
  // In JSON the cancelled burn shows in the last event, with result 1098 and the exit status 17
  // made from it.
  EXPECT_EQ(events.back()["exit"], 17);
  ASSERT_TRUE(drive_);
  EXPECT_FALSE(drive_->LabelEnabled());
  const auto* medium = drive_->GetMedium();
  // Unlike a cancel during the sending of rows, a label is on the medium here, since burning had
  // begun; it is marked as stopped.
  ASSERT_EQ(medium->Labels().size(), 1u);
  EXPECT_TRUE(medium->Labels()[0].stopped) << "the drive was told to stop burning";
  ASSERT_EQ(medium->Tracks().size(), 3u);
  // A partly burned label must not leave the disc open: the track is closed, and the third track
  // is the space for later sessions.
  EXPECT_EQ(medium->Tracks()[1].state, virtualdrive::TrackState::Closed) << "session closed";
  EXPECT_EQ(medium->LastSessionState(), 0u) << "a new empty session follows the closed one";
  EXPECT_TRUE(testing_support::HandlerIs(SIGINT, testing_support::MarkerHandler));
}

}  // namespace
}  // namespace corvantis::cli
