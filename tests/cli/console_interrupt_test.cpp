// Ctrl-C (SIGINT) and SIGTERM during corvantis-cli's long drive work: the
// console interrupt facility, read-image and erase, in-process on virtual
// drives. The signals are real; they go to this process.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/console_interrupt.h"
#include "cli/exit_codes.h"
#include "drive/default_drive_host.h"
#include "drive/virtual/virtual_drive_open.h"
#include "interrupt_trigger.h"
#include "quiet_terminal.h"
#include "virtual_drive_factory.h"

namespace corvantis::cli {
namespace {

namespace fs = std::filesystem;
using testing_support::Blocked;
using testing_support::HandlerIs;
using testing_support::InterruptingBuffer;
using testing_support::InterruptNow;
using testing_support::MarkerHandler;

// What one run of the command leaves for a test to judge. The status starts at -1, so a run that
// never set it cannot pass for a success.
struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
  std::string stderrText;  // the notices, written straight to standard error
  // True when the trigger text appeared and every signal sent for it was taken in time. Tests
  // assert this first, since otherwise the remaining checks would describe an undisturbed run.
  bool interrupted = false;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class InterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A signal no facility takes must not end the test binary.
    struct sigaction marker {};
    marker.sa_handler = MarkerHandler;
    // The previous actions are kept for TearDown. The marker serves a second purpose: tests look
    // for it after a command to see that the command put back the handler it found.
    sigaction(SIGINT, &marker, &oldInt_);
    sigaction(SIGTERM, &marker, &oldTerm_);
    dir_ = fs::path(::testing::TempDir()) /
           (std::string("interrupt-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run go first; an old copy.iso would make the checks that no file was
    // left fail.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }

  // A DVD-R with one session of `sectors` sectors from an image.
  std::string Disc(std::uint32_t sectors) {
    // Every sector is 2048 bytes, so 3000 sectors make an image of 6,144,000 bytes. The stream
    // closes when the function returns, so the image is complete before the caller can use the
    // description.
    const fs::path image = dir_ / "first.img";
    std::ofstream data(image, std::ios::binary);
    const std::vector<char> sector(2048, 7);
    for (std::uint32_t s = 0; s < sectors; ++s) data.write(sector.data(), 2048);
    const fs::path description = dir_ / "disc.vdrive";
    std::ofstream(description) << "drive = dvd-writer\nmedium = dvd-r\nsession = " << sectors
                               << "\nimage = " << image.string() << "\n";
    return description.string();
  }

  // Runs corvantis-cli on the disc; its output interrupts `times` times
  // when `trigger` first appears in it (`signal`).
  CliRun Run(const std::string& disc, std::vector<std::string> args, const std::string& trigger,
             int times = 1, int signal = SIGINT, bool json = false) {
    // The factory is given drive_, through which a test can look at the drive and its medium after
    // the command has ended.
    HostFactory factory = testing_support::VirtualDriveFactory(drive_);
    CliApp app(factory, clock_, std::make_shared<QuietTerminal>());
    std::vector<std::string> all{"--virtual-drive", disc};
    if (json) all.push_back("--json");
    all.insert(all.end(), args.begin(), args.end());
    // The signal is sent from inside the command's own write, which does not return until the
    // signal was taken or five seconds passed. This ties the interrupt to a known point of the
    // work, and a second signal follows only after the wait for the first.
    InterruptingBuffer outBuffer(trigger, times, signal);
    std::ostream out(&outBuffer);
    std::ostringstream err;
    CliRun run;
    ::testing::internal::CaptureStderr();
    // The notices bypass `err` and go to the process's standard error, so the run has to sit
    // between starting and ending gtest's capture.
    run.status = app.Run(all, out, err, std::nullopt);
    run.stderrText = ::testing::internal::GetCapturedStderr();
    run.out = outBuffer.str();
    run.err = err.str();
    run.interrupted = outBuffer.Fired() && outBuffer.Taken();
    return run;
  }

  ManualClock clock_;
  fs::path dir_;
  std::shared_ptr<virtualdrive::VirtualDrive> drive_;
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

// Walks one facility through its life: signals taken while it exists, a signal still pending when
// it goes, and the handlers and signal mask it must put back.
TEST_F(InterruptTest, FacilityCountsHandsOnAndRestores) {
  std::vector<int> numbers;
  {
    // The callback gets the running number of the interrupt, not the signal's number: SIGINT,
    // SIGTERM, SIGINT give 1, 2, 3. Both signals share one count. The vector is read only after
    // the facility is gone.
    ConsoleInterrupt interrupt([&numbers](int number) { numbers.push_back(number); });
    EXPECT_TRUE(Blocked(SIGINT)) << "the working thread holds the signal back";
    EXPECT_FALSE(interrupt.Requested());
    ASSERT_TRUE(InterruptNow(SIGINT));
    EXPECT_EQ(interrupt.Count(), 1);
    ASSERT_TRUE(InterruptNow(SIGTERM));
    EXPECT_EQ(interrupt.Count(), 2);
    // Held back on this thread: taken when the facility goes, not by the old handler.
    ::raise(SIGINT);
  }
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(HandlerIs(SIGINT, MarkerHandler));
  EXPECT_TRUE(HandlerIs(SIGTERM, MarkerHandler));
  EXPECT_FALSE(Blocked(SIGINT));
  EXPECT_FALSE(Blocked(SIGTERM));
  // With no facility the marker handler takes the signal again.
  const int taken = ConsoleInterrupt::TakenInProcess();
  ::raise(SIGINT);
  // The marker handler does nothing, so an unchanged count is the sign that the signal went to it
  // and not to a facility.
  EXPECT_EQ(ConsoleInterrupt::TakenInProcess(), taken);
}

// The interrupt comes at 10%, about sector 300 of 3000. The command must stop early, remove its
// partial file, and tell the user in both the final error and the immediate notice.
TEST_F(InterruptTest, ReadImageStopsAndLeavesNoFile) {
  const fs::path target = dir_ / "copy.iso";
  const CliRun run = Run(Disc(3000), {"read-image", "0", target.string()}, "progress 10%");
  ASSERT_TRUE(run.interrupted) << run.out;
  EXPECT_EQ(run.status, kExitInterrupted) << run.err;
  // The bare number is checked besides the constant because scripts see it: 128 plus 2, the number
  // of SIGINT, as shells report it.
  EXPECT_EQ(run.status, 130);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(dir_ / "copy.iso.part"));
  EXPECT_FALSE(Has(run.out, "progress 20%")) << "the copy stopped at the next read: " << run.out;
  EXPECT_TRUE(Has(run.err, "stopped by the user at sector ")) << run.err;
  EXPECT_TRUE(Has(run.err, "nothing was written")) << run.err;
  EXPECT_TRUE(Has(run.stderrText, "Stop asked (Ctrl-C): the copy stops")) << run.stderrText;
  EXPECT_TRUE(HandlerIs(SIGINT, MarkerHandler));
  EXPECT_TRUE(HandlerIs(SIGTERM, MarkerHandler));
  EXPECT_FALSE(Blocked(SIGINT));
}

// Two SIGTERMs instead of one Ctrl-C, with JSON output. The status stays 130 for SIGTERM too, not
// 128 + 15 = 143, and the second signal brings its own notice without cutting the cleanup short.
TEST_F(InterruptTest, ReadImageSecondInterruptAndSigtermAndJson) {
  const fs::path target = dir_ / "copy.iso";
  const CliRun run = Run(Disc(3000), {"read-image", "0", target.string()}, "\"progress\"", 2,
                         SIGTERM, true);
  ASSERT_TRUE(run.interrupted) << run.out;
  EXPECT_EQ(run.status, kExitInterrupted);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(dir_ / "copy.iso.part"));
  EXPECT_TRUE(Has(run.stderrText, "Still stopping")) << run.stderrText;
  std::istringstream lines(run.out);
  nlohmann::json last;
  // Parsing throws on a line that is not JSON, so this loop also proves that no notice or plain
  // text got into standard output. What remains in `last` is the final event.
  for (std::string line; std::getline(lines, line);) last = nlohmann::json::parse(line);
  EXPECT_EQ(last["event"], "result");
  EXPECT_EQ(last["exit"], 130);
}

// The opposite rule to read-image: interrupts are answered with notices, but the erase runs to its
// end and the exit status is that of a success.
TEST_F(InterruptTest, EraseGoesOnToTheDrivesEndAndReportsIt) {
  const CliRun run = Run("dvdr", {"erase", "--quick", "--yes", "0"}, "progress ", 2);
  ASSERT_TRUE(run.interrupted) << run.out;
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_TRUE(Has(run.out, "The disc has been erased successfully !")) << run.out;
  EXPECT_TRUE(Has(run.stderrText, "an erase cannot be stopped or taken back once started"))
      << run.stderrText;
  EXPECT_TRUE(Has(run.stderrText, "Still waiting for the drive to finish the erase"))
      << run.stderrText;
  ASSERT_TRUE(drive_);
  // Looks at the medium itself, so the success message is backed by sectors that were really
  // overwritten.
  EXPECT_FALSE(drive_->GetMedium()->Overwritten().empty());
  EXPECT_TRUE(HandlerIs(SIGINT, MarkerHandler));
  EXPECT_FALSE(Blocked(SIGINT));
}

}  // namespace
}  // namespace corvantis::cli
