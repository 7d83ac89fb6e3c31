// corvantis-cli read-image, in-process on virtual drives and virtual time.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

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
#include "drive/default_drive_host.h"
#include "drive/virtual/virtual_drive_open.h"
#include "read_image_fixture.h"

namespace corvantis::cli {
namespace {

using namespace read_image_testing;
namespace fs = std::filesystem;
// These tests copy virtual discs to image files with the read-image command and check the bytes,
// the messages, the exit status and what is left on disk. The fixture writes a disc whose sectors
// are filled with the low byte of their own number, so a misplaced sector shows in the copy. A run
// may first hand the opened drive to a callback that injects faults. The data is expected to go
// through a .part file beside the target, so the tests check that this file is gone as well.
TEST_F(ReadImageTest, CopiesEverySessionIntoTheFile) {
  // A first session of 600 sectors from the image and a second of 100 written later.
  const std::string disc = Disc(600, "session = 100\n");
  const fs::path target = dir_ / "copy.iso";
  const CliRun run = ReadImage(disc, {"0", target.string()});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const auto bytes = Contents(target);
  ASSERT_EQ(bytes.size(), 700u * 2048u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[2048 * 1 + 7], 1);
  // The last byte of the first session: 599 & 0xFF = 87.
  EXPECT_EQ(bytes[2048 * 599 + 2047], static_cast<char>(599 & 0xFF));
  // Sector 650 lies in the second session, 600 to 699. The first session's pattern would put 138
  // here, so a zero shows that the pattern did not run on.
  EXPECT_EQ(bytes[2048 * 650], 0) << "the second session holds zeros here";
  EXPECT_FALSE(fs::exists(dir_ / "copy.iso.part"));
  EXPECT_TRUE(Has(run.out, "Reading 700 sectors (2 sessions)")) << run.out;
  EXPECT_TRUE(Has(run.out, "progress 100%")) << run.out;
  EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST_F(ReadImageTest, UnreadableSectorsAreZeroFilledAndListed) {
  const std::string disc = Disc(600);
  const fs::path target = dir_ / "copy.iso";
  // The callback runs while the drive is being opened, before the command sends it anything. The
  // false keeps the output as plain text.
  const CliRun run = ReadImage(disc, {"0", target.string()}, false, [](auto& drive) {
    virtualdrive::OverwrittenRange range;
    range.firstLba = 100;
    range.lbaCount = 5;
    drive.GetMedium()->MarkOverwritten(range);
  });
  EXPECT_EQ(run.status, kExitUnreadableSectors);
  EXPECT_TRUE(Has(run.err, "could not read sectors 100-104 (5); written as zeros in the image"))
      << run.err;
  EXPECT_TRUE(Has(run.out, "5 of them unreadable and zero-filled")) << run.out;
  const auto bytes = Contents(target);
  ASSERT_EQ(bytes.size(), 600u * 2048u);
  // The four bytes frame the gap: the neighbours 99 and 105 keep their data, while the first byte
  // of 100 and the last of 104 are zero. Filling the gap keeps later sectors at their own offsets.
  EXPECT_EQ(bytes[2048 * 99], 99);
  EXPECT_EQ(bytes[2048 * 100], 0);
  EXPECT_EQ(bytes[2048 * 104 + 2047], 0);
  EXPECT_EQ(bytes[2048 * 105], 105);
}

TEST_F(ReadImageTest, RefusalsLeaveNoFile) {
  const fs::path target = dir_ / "copy.iso";
  const CliRun empty = ReadImage("blank-dvdr", {"0", target.string()});
  EXPECT_EQ(empty.status, kExitRefused);
  EXPECT_TRUE(Has(empty.err, "the disc holds no recorded sectors")) << empty.err;

  const CliRun gone = ReadImage(Disc(600), {"0", target.string()}, false, [](auto& drive) {
    // The refusal is in force from the first read on, hence the stop at sector 0 below.
    drive.RefuseOpcode(0x28, SystemRefusal::NoDevice, 19);
  });
  EXPECT_EQ(gone.status, kExitNotFinished);
  EXPECT_TRUE(Has(gone.err, "the copy stopped at sector 0")) << gone.err;

  const CliRun nowhere = ReadImage(Disc(600), {"0", (dir_ / "no" / "such" / "x.iso").string()});
  EXPECT_EQ(nowhere.status, kExitFileError);

  const CliRun usage = ReadImage(Disc(600), {"0"});
  EXPECT_EQ(usage.status, kExitUsage);
  // The four runs share one target, so these two checks at the end cover them all.
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(dir_ / "copy.iso.part"));
}

TEST_F(ReadImageTest, ATargetThatIsAFolderIsRefusedBeforeTheDiscIsRead) {
  const fs::path target = dir_ / "images";
  fs::create_directories(target);
  const CliRun run = ReadImage(Disc(64), {"0", target.string()});
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_TRUE(Has(run.err, "images is a folder, not a file the image can replace")) << run.err;
  // The "Reading" line announces the copy, so its absence shows that the refusal came first.
  EXPECT_FALSE(Has(run.out, "Reading")) << run.out;
  EXPECT_FALSE(fs::exists(dir_ / "images.part"));
}

TEST_F(ReadImageTest, JsonEvents) {
  const fs::path target = dir_ / "copy.iso";
  const CliRun run = ReadImage(Disc(64), {"0", target.string()}, true);
  ASSERT_EQ(run.status, kExitOk) << run.err;
  std::vector<nlohmann::json> events;
  std::istringstream lines(run.out);
  // Each line must be a complete JSON object; parse throws on anything else.
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  // A start, at least one progress event and a result. Stopping here also protects front() and
  // back() from an empty list.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front()["event"], "start");
  EXPECT_EQ(events.front()["sectors"], 64);
  EXPECT_EQ(events.back()["event"], "result");
  EXPECT_EQ(events.back()["exit"], 0);
  EXPECT_EQ(events.back()["unreadable"], 0);
  bool full = false;
  // The event name is tested first because looking up a missing key in a const JSON object is
  // undefined, and only progress events are relied on to have a position and a maximum.
  for (const auto& e : events)
    full |= e["event"] == "progress" && e["position"] == 64 && e["maximum"] == 64;
  EXPECT_TRUE(full);
}

}  // namespace
}  // namespace corvantis::cli
