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
#include "quiet_terminal.h"
#include "virtual_drive_factory.h"

namespace corvantis::cli {
namespace {

namespace fs = std::filesystem;

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ReadImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs the cases of this file side by side.
    dir_ = fs::path(::testing::TempDir()) /
           (std::string("read-image-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // A DVD-R whose first session is an image of `sectors` sectors, each filled
  // with its number's low byte; `more` adds lines to the description.
  std::string Disc(std::uint32_t sectors, const std::string& more = "") {
    const fs::path image = dir_ / "first.img";
    std::ofstream data(image, std::ios::binary);
    std::vector<char> sector(2048);
    for (std::uint32_t s = 0; s < sectors; ++s) {
      std::fill(sector.begin(), sector.end(), static_cast<char>(s));
      data.write(sector.data(), 2048);
    }
    const fs::path description = dir_ / "disc.vdrive";
    std::ofstream(description) << "drive = dvd-writer\nmedium = dvd-r\nsession = " << sectors
                               << "\nimage = " << image.string() << "\n"
                               << more;
    return description.string();
  }

  CliRun ReadImage(const std::string& disc, std::vector<std::string> args, bool json = false,
                const std::function<void(virtualdrive::VirtualDrive&)>& prepare = {}) {
    std::shared_ptr<virtualdrive::VirtualDrive> drive;
    HostFactory factory = testing_support::VirtualDriveFactory(drive, prepare);
    CliApp app(factory, clock_, std::make_shared<QuietTerminal>());
    std::vector<std::string> all{"--virtual-drive", disc};
    if (json) all.push_back("--json");
    all.push_back("read-image");
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out, err;
    CliRun run;
    run.status = app.Run(all, out, err, std::nullopt);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  static std::vector<char> Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }

  ManualClock clock_;
  fs::path dir_;
};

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
  EXPECT_EQ(bytes[2048 * 599 + 2047], static_cast<char>(599 & 0xFF));
  EXPECT_EQ(bytes[2048 * 650], 0) << "the second session holds zeros here";
  EXPECT_FALSE(fs::exists(dir_ / "copy.iso.part"));
  EXPECT_TRUE(Has(run.out, "Reading 700 sectors (2 sessions)")) << run.out;
  EXPECT_TRUE(Has(run.out, "progress 100%")) << run.out;
  EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST_F(ReadImageTest, UnreadableSectorsAreZeroFilledAndListed) {
  const std::string disc = Disc(600);
  const fs::path target = dir_ / "copy.iso";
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
    drive.RefuseOpcode(0x28, SystemRefusal::NoDevice, 19);
  });
  EXPECT_EQ(gone.status, kExitNotFinished);
  EXPECT_TRUE(Has(gone.err, "the copy stopped at sector 0")) << gone.err;

  const CliRun nowhere = ReadImage(Disc(600), {"0", (dir_ / "no" / "such" / "x.iso").string()});
  EXPECT_EQ(nowhere.status, kExitFileError);

  const CliRun usage = ReadImage(Disc(600), {"0"});
  EXPECT_EQ(usage.status, kExitUsage);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(dir_ / "copy.iso.part"));
}

// What another program put at FILE.part is never written into nor waited on.
TEST_F(ReadImageTest, ThePartialFileIsMadeNewBesideTheTarget) {
  const fs::path target = dir_ / "copy.iso";
  const fs::path part = dir_ / "copy.iso.part";
  const fs::path thesis = dir_ / "thesis.txt";
  std::ofstream(thesis) << "my thesis";

  fs::create_symlink(thesis, part);
  const CliRun linked = ReadImage(Disc(64), {"0", target.string()});
  EXPECT_EQ(linked.status, kExitFileError);
  EXPECT_TRUE(Has(linked.err, "is already there and is a symbolic link")) << linked.err;
  const auto kept = Contents(thesis);
  EXPECT_TRUE(std::string(kept.begin(), kept.end()) == "my thesis")
      << "the link's target was written: " << kept.size() << " bytes";
  EXPECT_TRUE(fs::is_symlink(part));
  EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  fs::remove(part);

  ASSERT_EQ(::mkfifo(part.c_str(), 0600), 0);
  const CliRun fifo = ReadImage(Disc(64), {"0", target.string()});  // returns: nothing waits
  EXPECT_EQ(fifo.status, kExitFileError);
  EXPECT_TRUE(Has(fifo.err, "is already there and is a FIFO")) << fifo.err;
  fs::remove(part);

  // A partial file an earlier copy left behind is replaced.
  std::ofstream(part) << "stale";
  const CliRun stale = ReadImage(Disc(64), {"0", target.string()});
  EXPECT_EQ(stale.status, kExitOk) << stale.err;
  EXPECT_EQ(Contents(target).size(), 64u * 2048u);
  EXPECT_FALSE(fs::exists(part));
}

TEST_F(ReadImageTest, ATargetThatIsAFolderIsRefusedBeforeTheDiscIsRead) {
  const fs::path target = dir_ / "images";
  fs::create_directories(target);
  const CliRun run = ReadImage(Disc(64), {"0", target.string()});
  EXPECT_EQ(run.status, kExitFileError);
  EXPECT_TRUE(Has(run.err, "images is a folder, not a file the image can replace")) << run.err;
  EXPECT_FALSE(Has(run.out, "Reading")) << run.out;
  EXPECT_FALSE(fs::exists(dir_ / "images.part"));
}

TEST_F(ReadImageTest, JsonEvents) {
  const fs::path target = dir_ / "copy.iso";
  const CliRun run = ReadImage(Disc(64), {"0", target.string()}, true);
  ASSERT_EQ(run.status, kExitOk) << run.err;
  std::vector<nlohmann::json> events;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front()["event"], "start");
  EXPECT_EQ(events.front()["sectors"], 64);
  EXPECT_EQ(events.back()["event"], "result");
  EXPECT_EQ(events.back()["exit"], 0);
  EXPECT_EQ(events.back()["unreadable"], 0);
  bool full = false;
  for (const auto& e : events)
    full |= e["event"] == "progress" && e["position"] == 64 && e["maximum"] == 64;
  EXPECT_TRUE(full);
}

}  // namespace
}  // namespace corvantis::cli
