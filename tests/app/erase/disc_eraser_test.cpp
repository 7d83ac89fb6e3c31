// The erase flow and its routines on virtual drives, in virtual time: the
// exact overwrite commands per medium, the refusals, the question, the drive
// that erases by itself, and a fault at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/erase_rig.h"

namespace corvantis::testing {
namespace {

using virtualdrive::Track;

constexpr const char* kErased = "The disc has been erased successfully !";

const char* const kCdWriter =
    "drive = cd-rw\nextensions = erase-range\nmedium = cd-r\natip-lead-in = 97:26:64\n"
    "atip-lead-out = 79:59:74\n";
const char* const kDvdWriter = "drive = dvd-writer\nextensions = erase-range\n";
const char* const kBdWriter = "drive = bd-writer\nextensions = erase-range\n";

// What the routines read from the disc, asked through the drive layer before
// the erase starts.
struct DiscFacts {
  std::vector<Track> tracks;
  std::int64_t leadIn = 0;  // CD: first block of the lead-in
  std::uint32_t recordedEnd = 0;
  std::uint32_t dds = 0, lastData = 0, a40 = 0, a48 = 0, a52 = 0, m140 = 0;
};

DiscFacts Gather(EraseRig& rig) {
  DiscFacts facts;
  const auto* medium = rig.drive->GetMedium();
  facts.tracks = medium->Tracks();
  facts.recordedEnd = medium->RecordedEnd();
  facts.leadIn = virtualdrive::MsfToLba(medium->AtipLeadIn());
  AtapiDevice& device = rig.device;
  EXPECT_TRUE(device.SelectDrive());
  facts.dds = device.BdDdsAddress();
  facts.lastData = device.BdLastDataAddress();
  if (device.ReadDiscStructure(1, 0, 0, 8, 4096, 0)) {
    facts.a40 = device.GetBe32(40);
    facts.a48 = device.GetBe32(48) * 32;
    facts.a52 = device.GetBe32(52) * 32;
  }
  if (device.ReadDiscStructure(1, 0, 0, 0, 4096, 0)) facts.m140 = device.GetBe32(140);
  device.CloseDrive();
  rig.drive->ClearLog();
  return facts;
}

// Recorded tracks (closed), then every track the disc information counts.
std::vector<std::uint32_t> RecordedStarts(const DiscFacts& f) {
  std::vector<std::uint32_t> starts;
  for (const auto& t : f.tracks)
    if (t.state != virtualdrive::TrackState::Blank) starts.push_back(t.start);
  return starts;
}

// The progress positions of one erase: the first and the last ones and how
// many there are (a full erase sets one every second of its overwrites).
struct Bar {
  std::size_t size;
  std::vector<std::int64_t> head;
  std::vector<std::int64_t> tail;
};

struct RoutineCase {
  const char* name;
  std::string description;
  bool quick;
  std::int64_t range;  // the erase's progress range
  std::vector<std::string> expected;
  Bar bar;
};
void PrintTo(const RoutineCase& c, std::ostream* out) {
  *out << c.name;
}

std::string Cd(const char* sessions) {
  return std::string(kCdWriter) + sessions;
}

// The commands and positions below are worked out from the discs:
// - CD: the lead-in starts at 97:26:64, block 438364; its overwrite starts 1000
//   blocks earlier, at block 437364 = 97:13:39 (61 0D 27), for 450999 - 438364 =
//   12635 blocks (315Bh). Track starts 0, 10000 and 30000 are 00:02:00,
//   02:15:25 (02 0F 19) and 06:42:00 (06 2A 00); 2256 blocks = 8D0h.
// - DVD: the data area starts at 30000h; the one track starts at 0.
// - BD: U = 100000h, X = 13267967, A40 = 12219391 (one layer) or 24438783
//   (two), A48 = A52 = 0, M140 = 2535808, so D = X. One layer: P = U + A40 =
//   13267967, P + 1 = CA7400h. Two layers: A40 lies beyond layer 0 (D - U =
//   12219391), so P = (24438783 - 12219392) + not(13267967 - 2000000h) =
//   12219391 + 20286464 = 32505855, P + 1 = 1F00000h; the track at 14000000
//   likewise (14000000 - 12219392) + 20286464 = 22067072 = 150B780h; M140 x 8 -
//   7552 = 20278912 = 1356E80h. Full: X - 123519 = 13144448 = C89180h, and
//   A40 + 1211137 = 25649920 = 1876300h.
// - Positions: the drive overwrites 16384 blocks a second, at least half a
//   second per command, and the wait sets base + progress every second from
//   its first answer: 65536 blocks give base, +25, +50, +75, then the end.
const RoutineCase kRoutines[] = {
    {"CdrThreeTracksQuick",
     Cd("session = 10000 20000 30000\n"),
     true,
     400,
     {kProbe, "DF 1A 00 00 02 00 00 00 08 D0 80 00", "DF 1A 00 02 0F 19 00 00 08 D0 80 00",
      "DF 1A 00 06 2A 00 00 00 08 D0 80 00", "DF 1A FF 61 0D 27 00 00 31 5B 80 00"},
     {9, {0, 100, 100, 200, 200, 300, 300, 300, 400}, {}}},
    // 60000 blocks (EA60h) take 3.66 s: 0, 27, 54, 81.
    {"CdrThreeTracksFull",
     Cd("session = 10000 20000 30000\n"),
     false,
     200,
     {kProbe, "DF 1A 00 00 02 00 00 00 EA 60 80 00", "DF 1A FF 61 0D 27 00 00 31 5B 80 00"},
     {7, {0, 27, 54, 81, 100, 100, 200}, {}}},
    // Only the lead-in, from 1000 blocks before its start to block 449999.
    {"CdrNoTracksQuick",
     Cd(""),
     true,
     100,
     {kProbe, "DF 1A FF 61 0D 27 00 00 31 5B 80 00"},
     {3, {0, 0, 100}, {}}},
    {"DvdrQuick",
     std::string(kDvdWriter) + "medium = dvd-r\nsession = 1048576\n",
     true,
     200,
     {kProbe, "DF 1A 00 03 00 00 00 00 08 D0 80 00", "DF 1A 00 02 00 00 00 01 00 00 80 00"},
     {8, {0, 100, 100, 100, 125, 150, 175, 200}, {}}},
    // 1048576 blocks (100000h) take 64 s: positions k x 100 / 64 for k = 0 to 63.
    {"DvdrFull",
     std::string(kDvdWriter) + "medium = dvd-r\nsession = 1048576\n",
     false,
     200,
     {kProbe, "DF 1A 00 03 00 00 00 10 00 00 80 00", "DF 1A 00 02 00 00 00 01 00 00 80 00"},
     {70, {0, 1, 3, 4, 6, 7, 9, 10, 12, 14}, {96, 98, 100, 100, 125, 150, 175, 200}}},
    // The second layer's management area waits with base 0.
    {"DvdrDlQuick",
     std::string(kDvdWriter) + "medium = dvd-r-dl\nsession = 3000000\n",
     true,
     300,
     {kProbe, "DF 1A 00 03 00 00 00 00 08 D0 80 00", "DF 1A 00 02 00 00 00 01 00 00 80 00",
      "DF 1A FF FD A5 E0 00 00 0B C0 80 00"},
     {10, {0, 100, 100, 100, 125, 150, 175, 200, 0, 300}, {}}},
    // 3000000 blocks (2DC6C0h) take 183.1 s: 184 positions, then 100; 5 for the
    // management area and 2 for the second layer's.
    {"DvdrDlFull",
     std::string(kDvdWriter) + "medium = dvd-r-dl\nsession = 3000000\n",
     false,
     300,
     {kProbe, "DF 1A 00 03 00 00 00 2D C6 C0 80 00", "DF 1A 00 02 00 00 00 01 00 00 80 00",
      "DF 1A FF FD A5 E0 00 00 0B C0 80 00"},
     {192, {0, 0, 1, 1, 2, 2, 3, 3}, {99, 99, 100, 100, 125, 150, 175, 200, 200, 300}}},
    {"DvdPlusRQuick",
     std::string(kDvdWriter) + "medium = dvd+r\nsession = 1048576\n",
     true,
     200,
     {kProbe, "DF 1A 00 03 00 00 00 00 08 D0 80 00", "DF 1A 00 02 00 00 00 01 00 00 80 00"},
     {8, {0, 100, 100, 100, 125, 150, 175, 200}, {}}},
    {"DvdPlusRFull",
     std::string(kDvdWriter) + "medium = dvd+r\nsession = 1048576\n",
     false,
     200,
     {kProbe, "DF 1A 00 03 00 00 00 10 00 00 80 00", "DF 1A 00 02 00 00 00 01 00 00 80 00"},
     {70, {0, 1, 3, 4, 6, 7, 9, 10, 12, 14}, {96, 98, 100, 100, 125, 150, 175, 200}}},
    // The heads of the recorded track (at U) and of the open track after it
    // (U + 2097152 = 300000h); the inner area, E0000h blocks taking 56 s; the
    // outer area.
    {"BdrQuick",
     std::string(kBdWriter) + "medium = bd-r\nsession = 2097152\n",
     true,
     400,
     {kProbe, "DF 1A 00 10 00 00 00 00 10 00 80 00", "DF 1A 00 30 00 00 00 00 10 00 80 00",
      "DF 1A 00 02 00 00 00 0E 00 00 80 00", "DF 1A 00 CA 74 00 00 00 1D 80 80 00"},
     {64, {0, 100, 100, 200, 200, 200, 201, 203, 205}, {296, 298, 300, 300, 400}}},
    // 13144448 blocks take 802.3 s: 803 positions, then 100.
    {"BdrFull",
     std::string(kBdWriter) + "medium = bd-r\nsession = 2097152\n",
     false,
     100,
     {kProbe, "DF 1A 00 02 00 00 00 C8 91 80 80 00"},
     {804, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {99, 99, 100}}},
    {"BdrDlQuick",
     std::string(kBdWriter) + "medium = bd-r-dl\nsession = 14000000\n",
     true,
     600,
     {kProbe, "DF 1A 00 10 00 00 00 00 10 00 80 00", "DF 1A 01 50 B7 80 00 00 10 00 80 00",
      "DF 1A 00 02 00 00 00 0E 00 00 80 00", "DF 1A 00 CA 74 00 00 00 1D 80 80 00",
      "DF 1A 01 35 6E 80 00 00 1D 80 80 00", "DF 1A 01 F0 00 00 00 02 40 00 80 00"},
     {76,
      {0, 100, 100, 200, 200, 200, 201, 203},
      // The last area, 24000h blocks, takes 9 s: 500 + k x 100 / 9.
      {300, 300, 400, 400, 500, 500, 511, 522, 533, 544, 555, 566, 577, 588, 600}}},
    // 25649920 blocks take 1565.6 s: 1566 positions, then 100.
    {"BdrDlFull",
     std::string(kBdWriter) + "medium = bd-r-dl\nsession = 14000000\n",
     false,
     100,
     {kProbe, "DF 1A 00 02 00 00 01 87 63 00 80 00"},
     {1567, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {99, 99, 100}}},
};

class EraseRoutineTest : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(EraseRoutineTest, SendsTheRoutinesOverwritesAndReportsSuccess) {
  const RoutineCase& c = GetParam();
  EraseRig rig(Describe(c.description));

  EXPECT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(c.quick), EraseOutcome::Erased)
      << (rig.reporter.errors.empty() ? "" : rig.reporter.errors.back());
  EXPECT_EQ(rig.EraseCommands(), c.expected);
  ASSERT_EQ(rig.reporter.ranges.size(), 2U);
  EXPECT_EQ(rig.reporter.ranges[0], c.range);
  EXPECT_EQ(rig.reporter.ranges[1], 100);  // the finish resets the bar
  const std::vector<std::int64_t>& bar = rig.reporter.bars[0];
  EXPECT_EQ(bar.size(), c.bar.size);
  ASSERT_GE(bar.size(), c.bar.head.size() + c.bar.tail.size());
  EXPECT_EQ(std::vector<std::int64_t>(bar.begin(), bar.begin() + c.bar.head.size()), c.bar.head);
  EXPECT_EQ(std::vector<std::int64_t>(bar.end() - c.bar.tail.size(), bar.end()), c.bar.tail);
  EXPECT_TRUE(rig.reporter.bars[1].empty());  // the finish's range, at 0
  EXPECT_EQ(rig.reporter.information, std::vector<std::string>{kErased});
  EXPECT_TRUE(rig.reporter.errors.empty());
  EXPECT_EQ(rig.reporter.controls, (std::vector<bool>{false, true}));
  EXPECT_EQ(rig.reporter.statuses.front(), "Checking disc ...");
  EXPECT_NE(std::find(rig.reporter.statuses.begin(), rig.reporter.statuses.end(), "Erasing ..."),
            rig.reporter.statuses.end());
  EXPECT_EQ(rig.reporter.statuses.back(), "");
  EXPECT_FALSE(rig.device.HasTransport());
  EXPECT_TRUE(rig.drive->TrayOpen());  // ejected
}

TEST_P(EraseRoutineTest, OverwrittenBlocksNoLongerRead) {
  const RoutineCase& c = GetParam();
  EraseRig rig(Describe(c.description));
  const DiscFacts facts = Gather(rig);
  const auto recorded = RecordedStarts(facts);
  ASSERT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(c.quick), EraseOutcome::Erased)
      << (rig.reporter.errors.empty() ? "" : rig.reporter.errors.back());
  // The drive marked one range per overwrite it carried out.
  const auto& marked = rig.drive->GetMedium()->Overwritten();
  EXPECT_EQ(marked.size(), rig.EraseCommands().size() - 1);
  if (recorded.empty()) {
    // A blank CD: only the lead-in, the range ending at block 449999.
    ASSERT_EQ(marked.size(), 1U);
    EXPECT_EQ(marked[0].form, virtualdrive::AddressForm::MsfLeadIn);
    EXPECT_EQ(marked[0].address + marked[0].length, 449999U);
    return;
  }

  rig.drive->CloseTray();
  ASSERT_TRUE(rig.device.SelectDrive());
  ASSERT_TRUE(rig.device.WaitUntilReady(60, 300));
  const auto readable = [&](std::uint32_t lba) { return rig.device.Read10(false, lba, 1); };
  for (auto start : recorded) {
    EXPECT_FALSE(readable(start)) << "block " << start;
    EXPECT_TRUE(rig.device.SenseKeyIs(3)) << rig.device.SenseText();
  }
  const std::uint32_t last = facts.recordedEnd - 1;
  // A quick erase leaves the rest of a track; a full erase takes all of it.
  EXPECT_EQ(readable(last), c.quick) << "last recorded block " << last;
}

INSTANTIATE_TEST_SUITE_P(Media, EraseRoutineTest, ::testing::ValuesIn(kRoutines),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Refusals and the question

struct RefusalCase {
  const char* name;
  std::string description;
  EraseOutcome outcome;
  const char* message;
  std::vector<std::string> eraseCommands;
};
void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

const RefusalCase kRefusals[] = {
    {"CdRw",
     std::string(kDvdWriter) + "medium = cd-rw\n",
     EraseOutcome::NotRecordable,
     "Nullsweep is only for recordable disc.",
     {}},
    {"DvdPlusRw",
     std::string(kDvdWriter) + "medium = dvd+rw\n",
     EraseOutcome::NotRecordable,
     "Nullsweep is only for recordable disc.",
     {}},
    {"BdRe",
     std::string(kBdWriter) + "medium = bd-re\n",
     EraseOutcome::NotRecordable,
     "Nullsweep is only for recordable disc.",
     {}},
    {"Empty",
     std::string(kDvdWriter) + "medium = none\n",
     EraseOutcome::NoMedium,
     "Media not present.",
     {}},
    {"NoEraseCommands",
     "drive = dvd-writer\nextensions = none\nmedium = dvd-r\nsession = 1048576\n",
     EraseOutcome::NotSupported,
     "Your drive may not support this feature.",
     {kProbe, "DC 01 01 00 00 00 00 00 00 00 00 00"}},
};

class EraseRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EraseRefusalTest, ShowsTheRefusalAndLeavesTheDiscAlone) {
  const RefusalCase& c = GetParam();
  EraseRig rig(Describe(c.description));
  EXPECT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(true), c.outcome);
  EXPECT_EQ(rig.reporter.errors, std::vector<std::string>{c.message});
  EXPECT_EQ(rig.EraseCommands(), c.eraseCommands);
  EXPECT_TRUE(rig.reporter.information.empty());
  EXPECT_EQ(rig.reporter.controls, (std::vector<bool>{false, true}));
  EXPECT_EQ(rig.reporter.statuses.back(), "");
  EXPECT_FALSE(rig.device.HasTransport());
  if (rig.drive->GetMedium()) {
    EXPECT_TRUE(rig.drive->GetMedium()->Overwritten().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Discs, EraseRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(EraseQuestionTest, CancelSendsNothingMore) {
  EraseRig rig(Describe(std::string(kDvdWriter) + "medium = dvd-r\nsession = 1048576\n"));
  std::size_t sentAtQuestion = 0;
  rig.reporter.answer = false;
  rig.reporter.onQuestion = [&] { sentAtQuestion = rig.CommandsSent(); };
  EXPECT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(false), EraseOutcome::Cancelled);
  EXPECT_EQ(rig.reporter.questions,
            std::vector<std::string>{"Do you really want to erase your disc ?"});
  EXPECT_GT(sentAtQuestion, 0U);
  EXPECT_EQ(rig.CommandsSent(), sentAtQuestion);
  EXPECT_TRUE(rig.reporter.errors.empty());
  EXPECT_EQ(rig.reporter.controls, (std::vector<bool>{false, true}));
  EXPECT_FALSE(rig.device.HasTransport());
}

// ---------------------------------------------------------------------------
// The drive that erases by itself

struct SelfEraseCase {
  const char* name;
  bool quick;
  const char* seconds;  // quick and full duration of the drive's own erase
  std::int64_t limit;
  std::int64_t threshold;
};
void PrintTo(const SelfEraseCase& c, std::ostream* out) {
  *out << c.name;
}

const SelfEraseCase kSelfErases[] = {
    {"QuickWithinTheScale", true, "45 160", 240, 190},
    {"FullWithinTheScale", false, "45 160", 800, 650},
    {"QuickBeyondTheScale", true, "100 400", 240, 190},
    {"FullBeyondTheScale", false, "45 400", 800, 650},
};

class SelfEraseTest : public ::testing::TestWithParam<SelfEraseCase> {};

TEST_P(SelfEraseTest, TheBarFollowsTheTicksThenCreepsShortOfTheEnd) {
  const SelfEraseCase& c = GetParam();
  EraseRig rig(Describe(std::string("drive = dvd-writer\nextensions = disc-erase\n"
                                    "disc-erase-seconds = ") +
                        c.seconds + "\nmedium = dvd-r\nsession = 1048576\n"));
  const std::int64_t start = rig.clock.NowNanoseconds();
  EXPECT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(c.quick), EraseOutcome::Erased);
  const std::int64_t elapsedMs = (rig.clock.NowNanoseconds() - start) / 1'000'000;
  EXPECT_EQ(rig.EraseCommands(),
            (std::vector<std::string>{kProbe, std::string("DC 01 0") + (c.quick ? "1" : "0") +
                                                  " 00 00 00 00 00 00 00 00 00"}));
  ASSERT_EQ(rig.reporter.ranges.size(), 2U);
  EXPECT_EQ(rig.reporter.ranges[0], c.limit);
  EXPECT_EQ(rig.reporter.information, std::vector<std::string>{kErased});

  // The drive's own erase: every recorded block's track start is gone.
  EXPECT_TRUE(rig.drive->GetMedium()->IsOverwritten(0));

  const std::vector<std::int64_t>& bar = rig.reporter.bars[0];
  ASSERT_FALSE(bar.empty());
  // One step per tick of 250 ms up to the threshold, then one per tick until
  // about 5 short of the end, where the bar waits for the drive.
  for (std::size_t t = 0; t < bar.size(); ++t) ASSERT_EQ(bar[t], static_cast<std::int64_t>(t));
  const auto ticks = static_cast<std::int64_t>(elapsedMs / 250);
  if (ticks < c.limit - 5) {
    EXPECT_NEAR(static_cast<double>(bar.size()), static_cast<double>(ticks), 4.0);
  } else {
    // The creep ends when the tick count reaches 5 short of the end.
    EXPECT_EQ(bar.back(), c.limit - 6);
  }
  const auto& statuses = rig.reporter.statuses;
  EXPECT_EQ(std::find(statuses.begin(), statuses.end(), "Please wait ...") != statuses.end(),
            ticks > c.threshold + 2 || ticks > 362);
}

INSTANTIATE_TEST_SUITE_P(Durations, SelfEraseTest, ::testing::ValuesIn(kSelfErases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Answers whose arithmetic would wrap

struct ReplyPatch {
  std::uint8_t opcode;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
  int structureFormat = -1;
};

struct WrapCase {
  const char* name;
  std::string description;
  bool quick;
  std::vector<ReplyPatch> patches;
};
void PrintTo(const WrapCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<std::uint8_t> kAllOnes{0xFF, 0xFF, 0xFF, 0xFF};

const WrapCase kWraps[] = {
    // The first layer's spare area: 08000000h clusters x 32 is 2^32 blocks.
    {"BdrQuickSpareArea", std::string(kBdWriter) + "medium = bd-r\nsession = 2097152\n", true,
     {{0xAD, 48, {0x08, 0, 0, 0}, 8}}},
    {"BdrFullOuterSpareArea", std::string(kBdWriter) + "medium = bd-r\nsession = 2097152\n",
     false, {{0xAD, 52, {0x08, 0, 0, 0}, 8}}},
    // The middle area of a two-layer disc: 30000000h x 8 is beyond 32 bits.
    {"BdrDlQuickMiddleArea", std::string(kBdWriter) + "medium = bd-r-dl\nsession = 14000000\n",
     true, {{0xAD, 140, {0x30, 0, 0, 0}, 0}}},
    // Two layers: 2 x A48 + FFFFFFFFh + A52 + 1211137.
    {"BdrDlFullDataZone", std::string(kBdWriter) + "medium = bd-r-dl\nsession = 14000000\n",
     false, {{0xAD, 40, kAllOnes, 8}}},
    // No next writable address, and a last address of FFFFFFFFh: the recorded
    // end FFFFFFFFh + 1 would be a length of 0.
    {"DvdrFullRecordedEnd", std::string(kDvdWriter) + "medium = dvd-r\nsession = 1048576\n", false,
     {{0x52, 7, {0x00}}, {0x25, 0, kAllOnes}}},
    {"CdrFullRecordedEnd", Cd("session = 10000 20000 30000\n"), false,
     {{0x52, 7, {0x00}}, {0x25, 0, kAllOnes}}},
};

class EraseWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(EraseWrapTest, FailsBeforeOverwritingAWrappedRange) {
  const WrapCase& c = GetParam();
  EraseRig rig(Describe(c.description));
  for (const auto& patch : c.patches)
    rig.drive->OverrideReplyBytes(patch.opcode, patch.offset, patch.bytes, patch.structureFormat);
  EXPECT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(c.quick), EraseOutcome::Failed);
  ASSERT_EQ(rig.reporter.errors.size(), 1U);
  EXPECT_NE(rig.reporter.errors[0].find("which no block address can hold"), std::string::npos)
      << rig.reporter.errors[0];
  EXPECT_TRUE(rig.EraseCommands() == std::vector<std::string>{kProbe});
  EXPECT_TRUE(rig.reporter.information.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, EraseWrapTest, ::testing::ValuesIn(kWraps),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// A fault at every step

struct FaultCase {
  const char* name;
  std::string description;
  bool quick;
};
void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

const FaultCase kFaults[] = {
    {"CdrQuick", Cd("session = 10000 20000 30000\n"), true},
    {"CdrFull", Cd("session = 10000 20000 30000\n"), false},
    {"DvdrDlQuick", std::string(kDvdWriter) + "medium = dvd-r-dl\nsession = 3000000\n", true},
    {"DvdrDlFull", std::string(kDvdWriter) + "medium = dvd-r-dl\nsession = 3000000\n", false},
    {"BdrDlQuick", std::string(kBdWriter) + "medium = bd-r-dl\nsession = 14000000\n", true},
    {"BdrFull", std::string(kBdWriter) + "medium = bd-r\nsession = 2097152\n", false},
};

// The routine's own steps: its overwrites and the reads it depends on (the
// queries' fall-backs are part of the flow and not steps of their own).
bool IsStep(const std::vector<virtualdrive::CommandRecord>& log, std::size_t i) {
  const auto& r = log[i];
  const auto be16 = [&](std::size_t at) { return (r.cdb[at] << 8) | r.cdb[at + 1]; };
  switch (r.cdb[0]) {
    case 0xDF:
      return r.cdb[2] != 0xFF || r.cdb[3] != 0xFF;  // not the probe
    case 0x52:                                      // READ TRACK INFORMATION, 4096 bytes
      return be16(7) == 4096;
    case 0x43:  // the ATIP for the lead-in start
      return be16(7) == 65534;
    case 0x51:  // READ DISC INFORMATION, 256 bytes
      return be16(7) == 256;
    case 0xAD: {
      // The BD structures, 4096 bytes; not the one the address query reads
      // after its own look at the disc information (4100 bytes).
      const bool afterQuery = i > 0 && log[i - 1].cdb[0] == 0xAD &&
                              ((log[i - 1].cdb[8] << 8) | log[i - 1].cdb[9]) == 4100;
      return be16(8) == 4096 && !afterQuery;
    }
    default:
      return false;
  }
}

class EraseFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(EraseFaultTest, EveryStepThatFailsEndsInTheFailureMessage) {
  const FaultCase& c = GetParam();
  std::vector<std::size_t> steps;
  std::size_t atQuestion = 0;
  {
    EraseRig clean(Describe(c.description));
    clean.reporter.onQuestion = [&] { atQuestion = clean.CommandsSent(); };
    ASSERT_EQ(DiscEraser(clean.device, clean.reporter).EraseDisc(c.quick), EraseOutcome::Erased);
    const auto& log = clean.drive->Log();
    for (std::size_t i = atQuestion; i < log.size(); ++i)
      if (IsStep(log, i)) steps.push_back(i);
  }
  ASSERT_GE(steps.size(), 2U);
  for (std::size_t step : steps) {
    SCOPED_TRACE("command " + std::to_string(step));
    EraseRig rig(Describe(c.description));
    rig.reporter.onQuestion = [&] {
      rig.drive->FailNthCommand(static_cast<std::uint32_t>(step - atQuestion + 1), {3, 0x0C, 0x00});
    };
    EXPECT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(c.quick), EraseOutcome::Failed);
    ASSERT_EQ(rig.reporter.errors.size(), 1U);
    const std::string& message = rig.reporter.errors.front();
    EXPECT_EQ(message.rfind("The erase did not finish: ", 0), 0U) << message;
    EXPECT_NE(message.find("The disc may still be readable."), std::string::npos) << message;
    EXPECT_NE(message.find("03/0C/00"), std::string::npos) << message;
    EXPECT_TRUE(rig.reporter.information.empty());
    EXPECT_EQ(rig.reporter.controls, (std::vector<bool>{false, true}));
    EXPECT_EQ(rig.reporter.statuses.back(), "");
    EXPECT_FALSE(rig.device.HasTransport());
    EXPECT_FALSE(rig.drive->TrayOpen());  // no eject after a failure
  }
}

INSTANTIATE_TEST_SUITE_P(Routines, EraseFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& p) { return std::string(p.param.name); });

// The log of a clean run of the erase, and how many commands went before the
// question (fault counts start after it).
struct CleanRun {
  std::vector<virtualdrive::CommandRecord> log;
  std::size_t atQuestion = 0;
};
CleanRun RunClean(const std::string& description, bool quick) {
  CleanRun run;
  EraseRig clean(Describe(description));
  clean.reporter.onQuestion = [&] { run.atQuestion = clean.CommandsSent(); };
  EXPECT_EQ(DiscEraser(clean.device, clean.reporter).EraseDisc(quick), EraseOutcome::Erased);
  run.log = clean.drive->Log();
  return run;
}

bool IsOverwrite(const virtualdrive::CommandRecord& r) {
  return r.cdb[0] == 0xDF && (r.cdb[2] != 0xFF || r.cdb[3] != 0xFF);
}

// Between an overwrite and the drive's ready answer only TEST UNIT READY and
// REQUEST SENSE may go to the drive. Returns the first command that broke this.
std::string CommandSentWhileBusy(const std::vector<virtualdrive::CommandRecord>& log) {
  bool busy = false;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const auto& r = log[i];
    if (busy && r.cdb[0] != 0x00 && r.cdb[0] != 0x03) {
      return "command " + std::to_string(i) + ": " + EraseRig::Hex(r.cdb);
    }
    if (IsOverwrite(r) && r.ok) busy = true;
    if (r.cdb[0] == 0x00 && r.ok) busy = false;
  }
  return "";
}

const FaultCase kOverwriteEnds[] = {
    {"DvdrQuick", std::string(kDvdWriter) + "medium = dvd-r\nsession = 1048576\n", true},
    {"DvdrFull", std::string(kDvdWriter) + "medium = dvd-r\nsession = 1048576\n", false},
    {"CdrQuick", Cd("session = 10000 20000 30000\n"), true},
    {"CdrFull", Cd("session = 10000 20000 30000\n"), false},
    {"BdrQuick", std::string(kBdWriter) + "medium = bd-r\nsession = 2097152\n", true},
    {"BdrFull", std::string(kBdWriter) + "medium = bd-r\nsession = 2097152\n", false},
};

class OverwriteEndTest : public ::testing::TestWithParam<FaultCase> {};

// The drive ends an overwrite with an error of the medium: the answer that
// would have been "ready" is 3/0C/00 (write error). Every overwrite, the last
// one included, fails the erase with that reason and nothing more is sent.
TEST_P(OverwriteEndTest, AWriteErrorAtTheEndOfAnyOverwriteFailsTheErase) {
  const FaultCase& c = GetParam();
  const CleanRun clean = RunClean(c.description, c.quick);
  std::vector<std::size_t> ends;  // the ready answer after each overwrite
  for (std::size_t i = clean.atQuestion; i < clean.log.size(); ++i) {
    if (!IsOverwrite(clean.log[i])) continue;
    std::size_t j = i + 1;
    while (j < clean.log.size() && !(clean.log[j].cdb[0] == 0x00 && clean.log[j].ok)) ++j;
    ASSERT_LT(j, clean.log.size());
    ends.push_back(j);
  }
  ASSERT_FALSE(ends.empty());
  for (std::size_t end : ends) {
    SCOPED_TRACE("ready answer " + std::to_string(end) + " of " + std::to_string(ends.back()));
    EraseRig rig(Describe(c.description));
    rig.reporter.onQuestion = [&] {
      rig.drive->FailNthCommand(static_cast<std::uint32_t>(end - clean.atQuestion + 1),
                                {3, 0x0C, 0x00});
    };
    EXPECT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(c.quick), EraseOutcome::Failed);
    ASSERT_EQ(rig.reporter.errors.size(), 1U);
    EXPECT_NE(rig.reporter.errors[0].find("error while overwriting (sense 03/0C/00)"),
              std::string::npos)
        << rig.reporter.errors[0];
    EXPECT_TRUE(rig.reporter.information.empty());
    EXPECT_EQ(rig.CommandsSent(), end + 1);  // the faulty answer was the last command
    EXPECT_FALSE(rig.drive->TrayOpen());
  }
}

// A wait that ends early, on an answer that is neither ready nor busy (here the
// unit attention 6/29/00 right after each overwrite): the drive is asked again
// and gets no other command until it answers ready.
TEST_P(OverwriteEndTest, AnotherAnswerDuringTheOverwriteIsAskedAgain) {
  const FaultCase& c = GetParam();
  const CleanRun clean = RunClean(c.description, c.quick);
  ASSERT_EQ(CommandSentWhileBusy(clean.log), "");
  std::vector<std::size_t> firstAnswers;
  for (std::size_t i = clean.atQuestion; i + 1 < clean.log.size(); ++i) {
    if (IsOverwrite(clean.log[i])) {
      ASSERT_EQ(clean.log[i + 1].cdb[0], 0x00);
      ASSERT_FALSE(clean.log[i + 1].ok);  // still busy
      firstAnswers.push_back(i + 1);
    }
  }
  ASSERT_FALSE(firstAnswers.empty());
  for (std::size_t at : firstAnswers) {
    SCOPED_TRACE("first answer " + std::to_string(at));
    EraseRig rig(Describe(c.description));
    rig.reporter.onQuestion = [&] {
      rig.drive->FailNthCommand(static_cast<std::uint32_t>(at - clean.atQuestion + 1),
                                {6, 0x29, 0x00});
    };
    EXPECT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(c.quick), EraseOutcome::Erased)
        << (rig.reporter.errors.empty() ? "" : rig.reporter.errors.back());
    EXPECT_EQ(CommandSentWhileBusy(rig.drive->Log()), "");
    EXPECT_EQ(rig.reporter.information, std::vector<std::string>{kErased});
    EXPECT_TRUE(rig.drive->TrayOpen());  // the eject came after the overwrite
  }
}

INSTANTIATE_TEST_SUITE_P(Routines, OverwriteEndTest, ::testing::ValuesIn(kOverwriteEnds),
                         [](const auto& p) { return std::string(p.param.name); });

// The first READ DISC INFORMATION of the track count fails: the count reads 0
// as on a blank disc, but the disc is recorded. The erase stops with the
// drive's reason before any overwrite.
TEST(EraseFaultTest, ARecordedDiscWhoseTracksCannotBeCountedIsNotErased) {
  const FaultCase cases[] = {
      // As the ready-made drives cdr-dye1 and dvdr hold them.
      {"cdr-dye1 quick", Cd("atip-subtype = 1\nsession = 204800\n"), true},
      {"dvdr quick", std::string(kDvdWriter) + "medium = dvd-r\nsession = 1048576\n", true},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CleanRun clean = RunClean(c.description, c.quick);
    std::size_t count = 0;  // the track count's disc information (24 bytes)
    for (std::size_t i = clean.atQuestion; i < clean.log.size() && count == 0; ++i) {
      const auto& r = clean.log[i];
      if (r.cdb[0] == 0x51 && r.cdb[7] == 0 && r.cdb[8] == 24) count = i;
    }
    ASSERT_NE(count, 0U);
    EraseRig rig(Describe(c.description));
    rig.reporter.onQuestion = [&] {
      rig.drive->FailNthCommand(static_cast<std::uint32_t>(count - clean.atQuestion + 1),
                                {4, 0x44, 0x00});
    };
    EXPECT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(c.quick), EraseOutcome::Failed);
    ASSERT_EQ(rig.reporter.errors.size(), 1U);
    EXPECT_NE(rig.reporter.errors[0].find(
                  "the drive did not tell how many tracks the disc holds (sense 04/44/00)"),
              std::string::npos)
        << rig.reporter.errors[0];
    EXPECT_EQ(rig.EraseCommands(), std::vector<std::string>{kProbe});
    EXPECT_TRUE(rig.reporter.information.empty());
  }
}

TEST(EraseFaultTest, ADriveThatStaysBusyAfterTheQuestionDoesNotFinish) {
  EraseRig rig(Describe(std::string(kDvdWriter) + "medium = dvd-r\nsession = 1048576\n"));
  // After the question: the probe and the second classification answer, then
  // the drive stays busy for good.
  rig.reporter.onQuestion = [&] { rig.drive->FailOpcode(0x00, {2, 0x04, 0x01}); };
  EXPECT_EQ(DiscEraser(rig.device, rig.reporter).EraseDisc(true), EraseOutcome::Failed);
  ASSERT_EQ(rig.reporter.errors.size(), 1U);
  EXPECT_NE(rig.reporter.errors[0].find("The erase did not finish"), std::string::npos);
  EXPECT_TRUE(rig.EraseCommands() == std::vector<std::string>{kProbe});
  EXPECT_EQ(rig.reporter.controls, (std::vector<bool>{false, true}));
  EXPECT_FALSE(rig.device.HasTransport());
}

}  // namespace
}  // namespace corvantis::testing
