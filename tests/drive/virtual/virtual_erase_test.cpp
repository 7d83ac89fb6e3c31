// The overwrite commands: probe, timed overwrite with progress, marks, self-erase.
#include <gtest/gtest.h>

#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

using testing::Host;

// Tells support from the sense alone, without overwriting anything. A drive that knows the command
// objects to the address (5/21/00), while one that lacks it rejects the command code (5/20/00).
// Either way the drive must stay idle.
TEST(VirtualErase, OutOfRangeProbeTellsWhichDrivesOverwriteByRange) {
  struct Case {
    const char* name;
    SenseCode expected;
  };
  const Case cases[] = {
      {"dvdr", {5, 0x21, 0x00}},       {"cdr-dye1", {5, 0x21, 0x00}},   {"bdr", {5, 0x21, 0x00}},
      {"plain-dvdr", {5, 0x20, 0x00}}, {"disc-erase", {5, 0x20, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host host(c.name);
    EXPECT_FALSE(host.EraseRange(0xFFFFFFFF, 0, false));
    EXPECT_TRUE(host.SenseIs(c.expected.key, c.expected.asc, c.expected.ascq));
    EXPECT_EQ(host.drive->CurrentActivity(), Activity::Idle);
  }
}

// Sequence of senses while an overwrite runs: 2/04/07 with rising progress in
// bytes 16-17, then ready; the range is marked and reads back as overwritten.
TEST(VirtualErase, RangeOverwriteTakesTimeAndMarksTheRange) {
  Host host("dvdr");
  // The start of track 1, physical sector 30000h; 2256 blocks at 16384 blocks/s.
  ASSERT_TRUE(host.EraseRange(0x30000, 2256));
  std::vector<std::uint16_t> progress;
  int polls = 0;
  while (!host.TestUnitReady()) {
    ASSERT_TRUE(host.SenseIs(2, 0x04, 0x07));
    EXPECT_EQ(host.last.sense[15] & 0x80, 0x80) << "progress field valid";
    progress.push_back(host.Progress());
    host.clock.Advance(std::chrono::milliseconds(50));
    // The bound turns a drive that stays busy into a failure instead of an endless loop.
    ASSERT_LT(++polls, 100);
  }
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GT(progress.back(), 32768) << "near the end";

  ASSERT_EQ(host.drive->GetMedium()->Overwritten().size(), 1u);
  const auto& range = host.drive->GetMedium()->Overwritten()[0];
  EXPECT_EQ(range.address, 0x30000u);
  // Physical sector 30000h is logical block 0, so the 2256 blocks cover 0 to 2255. The reads below
  // test the first, the last and the one just past the end.
  EXPECT_EQ(range.firstLba, 0u);
  EXPECT_EQ(range.lbaCount, 2256u);
  EXPECT_FALSE(host.Read10(0, 1));
  EXPECT_TRUE(host.SenseIs(3, 0x11, 0x00));
  EXPECT_FALSE(host.Read10(2255, 1));
  EXPECT_TRUE(host.Read10(2256, 1)) << "the rest of the track still reads";
}

TEST(VirtualErase, BusyDriveRefusesMediumCommandsAndReportsProgressInRequestSense) {
  Host host("bdr");
  // E0000h blocks, 917504, at 16384 per second give the 56 s mentioned below; after 30 s the
  // progress is about 54 percent, inside the window of 40 to 60.
  ASSERT_TRUE(host.EraseRange(0x20000, 0x100000 - 0x20000));
  host.clock.Advance(std::chrono::seconds(30));
  EXPECT_FALSE(host.Read10(0, 1));
  EXPECT_TRUE(host.SenseIs(2, 0x04, 0x07));
  // The command itself succeeds and returns the busy state as data, with the same layout as sense
  // bytes: key in byte 2, code in byte 12, progress from byte 16.
  ASSERT_TRUE(host.RequestSense(32));
  EXPECT_EQ(host.in[2] & 0x0F, 2);
  EXPECT_EQ(host.in[12], 0x04);
  const std::uint32_t p = host.U16(16);
  EXPECT_GT(p, 65536u * 40 / 100);
  EXPECT_LT(p, 65536u * 60 / 100) << "30 s of about 56 s";
  EXPECT_TRUE(host.Inquiry()) << "identity still answers";
  EXPECT_FALSE(host.drive->OpenTray()) << "no eject while overwriting";
  EXPECT_TRUE(host.WaitReady());
  EXPECT_EQ(host.drive->GetMedium()->Overwritten()[0].lbaCount, 0u)
      << "the lead-in lies before the user data";
}

TEST(VirtualErase, CdRangesAreMinuteSecondFrame) {
  Host host("cdr-dye2");
  // Selector 0 at track 1 (00:02:00), 2256 blocks.
  ASSERT_TRUE(host.EraseRangeMsf(0x00, 0, 2, 0, 2256));
  ASSERT_TRUE(host.WaitReady());
  // Selector FFh from 1000 blocks before the lead-in start to block 449999.
  const std::uint32_t leadIn = 97 * 4500 + 26 * 75 + 66 - 150;
  // The 150 is added back because the command takes disc time: 437516 frames, sent as 97:13:41.
  // The length is 450999 - 438366 = 12633 blocks, and 437366 + 12633 gives the end of 449999
  // checked below.
  const std::uint32_t start = leadIn - 1000 + 150;
  ASSERT_TRUE(host.EraseRangeMsf(0xFF, static_cast<std::uint8_t>(start / 4500),
                                 static_cast<std::uint8_t>(start / 75 % 60),
                                 static_cast<std::uint8_t>(start % 75), 450999 - leadIn));
  ASSERT_TRUE(host.WaitReady());
  const auto& ranges = host.drive->GetMedium()->Overwritten();
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].form, AddressForm::Msf);
  EXPECT_EQ(ranges[0].lbaCount, 2256u);
  EXPECT_EQ(ranges[1].form, AddressForm::MsfLeadIn);
  EXPECT_EQ(ranges[1].address, leadIn - 1000);
  EXPECT_EQ(ranges[1].address + ranges[1].length, 449999u);
  // Past the 100th minute is out of range.
  EXPECT_FALSE(host.EraseRangeMsf(0x00, 99, 59, 74, 2256));
  EXPECT_TRUE(host.SenseIs(5, 0x21, 0x00));
}

TEST(VirtualErase, SecondLayerAddressesOnlyOnDualLayerDiscs) {
  // Both drives come from the same description and get the same request, so the disc kind alone
  // decides between acceptance and an address error.
  auto config = testing::ReadyMadeConfig("dvdr");
  config.medium.kind = MediumKind::DvdMinusRDl;
  Host dual(config);
  EXPECT_TRUE(dual.EraseRange(0xFFFDA5E0, 3008));
  Host single("dvdr");
  EXPECT_FALSE(single.EraseRange(0xFFFDA5E0, 3008));
  EXPECT_TRUE(single.SenseIs(5, 0x21, 0x00));
}

TEST(VirtualErase, RewritableAndPressedDiscsAreNotOverwritten) {
  VirtualConfig config;
  config.medium.kind = MediumKind::DvdPlusRw;
  Host host(config);
  EXPECT_FALSE(host.EraseRange(0x30000, 16));
  // The start address is one that a DVD-R accepts. Sense 30h/05h therefore refuses the medium, not
  // the range.
  EXPECT_TRUE(host.SenseIs(5, 0x30, 0x05));
}

// A new Host on each pass gives an unmarked disc, so exactly one range is expected whichever mode
// ran before.
TEST(VirtualErase, DriveSideEraseRunsInTheBackground) {
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "quick" : "full");
    Host host("disc-erase");
    ASSERT_TRUE(host.StartDiscErase(true, quick ? 1 : 0));
    int ticks = 0;
    while (!host.TestUnitReady()) {
      ASSERT_TRUE(host.SenseIs(2, 0x04, 0x07));
      host.clock.Advance(std::chrono::milliseconds(250));
      ASSERT_LT(++ticks, 1000);
    }
    // Ticks of 250 ms make 4 per second: 180 for the 45 s quick erase and 640 for the 160 s full
    // one, both below the loop bound. Equality also shows that the drive turns ready on the very
    // tick the time is up.
    EXPECT_EQ(ticks, quick ? 45 * 4 : 160 * 4);
    const auto& ranges = host.drive->GetMedium()->Overwritten();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].form, AddressForm::DriveSide);
    EXPECT_EQ(ranges[0].lbaCount, quick ? 2256u : 1048576u);
  }
  Host other("dvdr");
  EXPECT_FALSE(other.StartDiscErase(true, 1)) << "drives with range overwrite lack self-erase";
  EXPECT_TRUE(other.SenseIs(5, 0x20, 0x00));
}

TEST(VirtualErase, TimeScaleShortensTheWait) {
  auto config = testing::ReadyMadeConfig("disc-erase");
  config.timeScale = 0.1;
  Host host(config);
  ASSERT_TRUE(host.StartDiscErase(true, 0));
  // The scaled time is 160 * 0.1 = 16 s, so the drive is still busy at 15 s and ready one second
  // later.
  host.clock.Advance(std::chrono::seconds(15));
  EXPECT_FALSE(host.TestUnitReady());
  host.clock.Advance(std::chrono::seconds(1));
  EXPECT_TRUE(host.TestUnitReady()) << "160 s scaled by 0.1";
}

}  // namespace
}  // namespace corvantis::virtualdrive
