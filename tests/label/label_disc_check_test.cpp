// The disc checks before a label is designed, on virtual discs.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/virtual/virtual_drive.h"
#include "drive/virtual/virtual_drive_open.h"
#include "label/label_disc_check.h"
#include "support/recorded_disc.h"

namespace corvantis {
namespace {

using virtualdrive::MediumConfig;
using virtualdrive::MediumKind;

constexpr std::int32_t kDvdBlocks = 2298496;
// The data area of a single-layer DVD: PSN 030000h to 030000h + 2298496 - 1 =
// 26127Fh; end minus start = 23127Fh.
constexpr std::int32_t kDvdDataArea = 2298495;
// 79:59:74, the last possible lead-out start of the ready-made CD-R.
constexpr std::int32_t kCdLeadOut = 359849;

MediumConfig Dvd(MediumKind kind, std::vector<std::uint32_t> sessions, bool finalized = false) {
  return testing::RecordedDisc(kind, std::move(sessions), finalized);
}

// A virtual drive (the ready-made DVD writer with the label extension) with
// the medium a test puts in, on virtual time.
class LabelDiscCheckTest : public ::testing::Test {
 protected:
  void Load(const std::string& readyMade) {
    auto opened = virtualdrive::OpenVirtualDrive(readyMade, clock_);
    ASSERT_TRUE(opened) << opened.error;
    drive_ = opened.drive.get();
    device_.AttachTransport(std::move(opened.drive));
  }
  void Insert(const MediumConfig& medium) {
    Load("dvdr");
    drive_->InsertMedium(medium);
    drive_->CloseTray();
  }
  LabelDiscCheck Check() {
    LabelDiscInfo drives;
    drives.Drive = &device_;
    drives.PollDrive = &other_;
    return CheckLabelDisc(device_, drives);
  }
  // The command blocks of one opcode the drive saw, in order.
  std::vector<CommandBlock> Sent(std::uint8_t opcode) const {
    std::vector<CommandBlock> blocks;
    for (const auto& record : drive_->Log()) {
      if (record.cdb[0] == opcode) blocks.push_back(record.cdb);
    }
    return blocks;
  }

  ManualClock clock_;
  AtapiDevice device_{clock_};
  AtapiDevice other_{clock_};
  virtualdrive::VirtualDrive* drive_ = nullptr;
};

struct RefusalCase {
  const char* name;
  MediumConfig medium;
  LabelDiscVerdict verdict;
  const char* text;
  std::int32_t mediaType;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class LabelDiscRefusalTest : public LabelDiscCheckTest,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LabelDiscRefusalTest, RefusesWithThePagesText) {
  const RefusalCase& c = GetParam();
  Insert(c.medium);
  const LabelDiscCheck check = Check();
  EXPECT_EQ(check.verdict, c.verdict);
  EXPECT_EQ(check.errorText, c.text);
  EXPECT_FALSE(check.Accepted());
  EXPECT_EQ(check.record.MediaType, c.mediaType);
}

// A DVD-R whose 2200000 recorded sectors (plus 544) end the data at sqrt(2200544
// / 2298495 x (58^2 - 576) + 576) = 56.97 mm: 1.03 mm free, below 2.5.
const RefusalCase kRefusals[] = {
    {"DvdPlusRw", Dvd(MediumKind::DvdPlusRw, {1000}), LabelDiscVerdict::NotLabelMedia,
     "Glyphring is only for DVD+R/DVD-R disc.", 24},
    {"DvdMinusRw", Dvd(MediumKind::DvdMinusRw, {1000}), LabelDiscVerdict::NotLabelMedia,
     "Glyphring is only for DVD+R/DVD-R disc.", 20},
    {"Empty", MediumConfig{}, LabelDiscVerdict::NoMedium, "Media not present.", 0},
    {"FinalizedDvdMinusR", Dvd(MediumKind::DvdMinusR, {1048576}, true),
     LabelDiscVerdict::Finalized, "Writing is impossible for a finalized disc !", 19},
    {"TooFullDvdMinusR", Dvd(MediumKind::DvdMinusR, {2200000}), LabelDiscVerdict::NotEnoughRoom,
     "Not enough free size to add Glyphring !", 19},
    {"TooFullDvdPlusR", Dvd(MediumKind::DvdPlusR, {1100000, 1100000}),
     LabelDiscVerdict::NotEnoughRoom, "Not enough free size to add Glyphring !", 23},
};

INSTANTIATE_TEST_SUITE_P(Discs, LabelDiscRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LabelDiscCheckTest, BdRIsRefusedAsNotForLabels) {
  Load("bdr");
  const LabelDiscCheck check = Check();
  EXPECT_EQ(check.verdict, LabelDiscVerdict::NotLabelMedia);
  EXPECT_EQ(check.errorText, "Glyphring is only for DVD+R/DVD-R disc.");
  EXPECT_EQ(check.record.MediaType, 28);
}

TEST_F(LabelDiscCheckTest, DvdMinusRWithRoomIsAcceptedWithItsRecord) {
  Load("dvdr");
  const LabelDiscCheck check = Check();
  ASSERT_TRUE(check.Accepted()) << check.errorText;
  EXPECT_EQ(check.errorText, "");
  EXPECT_EQ(check.record.MediaType, 19);
  EXPECT_EQ(check.record.Capacity, kDvdDataArea);
  // One closed session of 1048576 sectors, then the blank track.
  EXPECT_EQ(check.record.NextWritable, 1048576);
  EXPECT_TRUE(check.record.Is120mm);
  EXPECT_EQ(check.record.DyeClass, 0);
  EXPECT_EQ(check.record.MaxLabelRows, 480);
  EXPECT_EQ(check.record.Drive, &device_);
  EXPECT_EQ(check.record.PollDrive, &other_);
  // 58 - sqrt(1049120 / 2298495 x 2788 + 576) = 58 - 42.995 = 15.005 mm.
  EXPECT_NEAR(check.freeBand, 15.005, 0.001);
  EXPECT_EQ(check.minimumBand, 2.5);
}

TEST_F(LabelDiscCheckTest, ReadDiscInfoSendsThePageAndStructureRequestsAsSpecified) {
  Load("dvdr");
  LabelDiscInfo record;
  ASSERT_EQ(ReadDiscInfo(record, device_), DiscInfoRead::Complete);
  // What follows the media type's GET CONFIGURATION (allocation FFFCh).
  std::vector<std::vector<int>> after;
  bool seen = false;
  for (const auto& sent : drive_->Log()) {
    if (seen) after.push_back(std::vector<int>(sent.cdb.begin(), sent.cdb.begin() + 10));
    seen = seen || (sent.cdb[0] == 0x46 && sent.cdb[7] == 0xFF && sent.cdb[8] == 0xFC);
  }
  const std::vector<std::vector<int>> expected = {
      {0x5A, 0, 0x35, 0, 0, 0, 0, 0x00, 0xFE, 0},  // label page 35h, allocation 254
      {0xAD, 0, 0, 0, 0, 0, 0, 0x00, 0x80, 0},     // disc size: format 00h, 32768
      {0xAD, 0, 0, 0, 0, 0, 0, 0x10, 0x80, 0},     // data area: format 10h, 32768
  };
  ASSERT_GE(after.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(after[i], expected[i]) << i;
  // Then the next writable address: disc information and track information only.
  for (std::size_t i = expected.size(); i < after.size(); ++i) {
    EXPECT_TRUE(after[i][0] == 0x51 || after[i][0] == 0x52) << i;
  }
  EXPECT_EQ(after.back()[0], 0x52);
}

TEST_F(LabelDiscCheckTest, DvdPlusRFallsBackToThePhysicalFormat) {
  Load("dvdplusr");
  drive_->ClearLog();
  LabelDiscInfo record;
  ASSERT_EQ(ReadDiscInfo(record, device_), DiscInfoRead::Complete);
  // The plus family has no format 10h: the drive refuses it and format 00h follows.
  const auto structure = Sent(0xAD);
  ASSERT_GE(structure.size(), 2U);
  EXPECT_EQ(structure[structure.size() - 2][7], 0x10);
  EXPECT_EQ(structure.back()[7], 0x00);
  EXPECT_EQ(record.MediaType, 23);
  EXPECT_EQ(record.Capacity, kDvdDataArea);
  EXPECT_EQ(record.NextWritable, 1048576);
}

TEST_F(LabelDiscCheckTest, DataAreaWithoutEndTakesTheDiscCapacity) {
  Load("dvdr");
  // Bytes 13-15 of the format 10h reply (the end address) read 0.
  drive_->OverrideReplyBytes(0xAD, 13, {0, 0, 0}, 0x10);
  LabelDiscInfo record;
  ASSERT_EQ(ReadDiscInfo(record, device_), DiscInfoRead::Complete);
  EXPECT_EQ(record.Capacity, kDvdBlocks) << "the disc's capacity, not 0 - start";
}

TEST_F(LabelDiscCheckTest, DvdWhoseStructureCannotBeReadGivesTheSenseCode) {
  Load("dvdr");
  drive_->FailOpcode(0xAD, {5, 0x24, 0x00});
  const LabelDiscCheck check = Check();
  EXPECT_EQ(check.verdict, LabelDiscVerdict::StructureUnreadable);
  EXPECT_EQ(check.errorText, "Cannot read disc information (Code : 052400)");
  // The profile still names the DVD-R; capacity and next writable address stay 0.
  EXPECT_EQ(check.record.MediaType, 19);
  EXPECT_EQ(check.record.Capacity, 0);
  EXPECT_EQ(check.record.NextWritable, 0);
  EXPECT_EQ(check.record.MaxLabelRows, 480);
  EXPECT_TRUE(check.record.Is120mm) << "an unreadable size is taken for 120 mm";

  LabelDiscInfo record;
  drive_->ClearLog();
  EXPECT_EQ(ReadDiscInfo(record, device_), DiscInfoRead::StructureUnreadable);
  EXPECT_EQ(Sent(0x52).size(), 0U) << "no track information after the failed reads";
}

TEST_F(LabelDiscCheckTest, CdRIsAcceptedWithItsDyeClassAndLeadOut) {
  Load("cdr-dye2");
  const LabelDiscCheck check = Check();
  ASSERT_TRUE(check.Accepted()) << check.errorText;
  EXPECT_EQ(check.record.MediaType, 7);
  EXPECT_EQ(check.record.DyeClass, 2);
  EXPECT_EQ(check.record.Capacity, kCdLeadOut);
  EXPECT_EQ(check.record.NextWritable, 204800);
  EXPECT_TRUE(check.record.Is120mm) << "a lead-out beyond 204800 sectors";
  EXPECT_EQ(check.minimumBand, 4.0);
}

TEST_F(LabelDiscCheckTest, ReadDiscInfoStopsAtAMediumThatTakesNoLabel) {
  Load("bdr");
  LabelDiscInfo record;
  record.Capacity = 7;
  record.NextWritable = 9;
  record.MaxLabelRows = 3;
  record.Drive = &other_;
  drive_->ClearLog();
  EXPECT_EQ(ReadDiscInfo(record, device_), DiscInfoRead::NotLabelMedia);
  EXPECT_EQ(record.MediaType, 28);
  EXPECT_EQ(record.Capacity, 0);
  EXPECT_EQ(record.NextWritable, 0);
  EXPECT_EQ(record.MaxLabelRows, 0);
  EXPECT_EQ(record.Drive, &other_) << "the drive references stay";
  EXPECT_EQ(Sent(0x5A).size(), 0U) << "no label page for a BD";
}

TEST(QualifyDiscTest, RulesInOrder) {
  LabelDiscInfo disc;
  disc.MediaType = 24;
  EXPECT_EQ(QualifyDisc(disc), DiscQualification::NotLabelMedia);
  disc.MediaType = 19;
  disc.Capacity = kDvdDataArea;
  disc.Is120mm = true;
  disc.NextWritable = -1;
  EXPECT_EQ(QualifyDisc(disc), DiscQualification::Finalized);
  disc.NextWritable = 2200000;
  EXPECT_EQ(QualifyDisc(disc), DiscQualification::NotEnoughRoom);
  disc.NextWritable = 1048576;
  EXPECT_EQ(QualifyDisc(disc), DiscQualification::Qualifies);
  // A DVD whose structure could not be read: capacity 0 puts the data end at
  // 24 mm, so the disc passes.
  disc.Capacity = 0;
  disc.NextWritable = 0;
  EXPECT_EQ(QualifyDisc(disc), DiscQualification::Qualifies);
  // A CD-R of dye class 2 needs 4 mm: 1400 sectors short of 359849 leave
  // 58 - sqrt(358993 / 359849 x 2788 + 576) = 0.06 mm.
  disc.MediaType = 7;
  disc.DyeClass = 2;
  disc.Capacity = kCdLeadOut;
  disc.NextWritable = kCdLeadOut - 1400;
  EXPECT_EQ(QualifyDisc(disc), DiscQualification::NotEnoughRoom);
}

TEST(DiscStyleRulesTest, OnlyDyeClass2PressesBoldAndReverse) {
  struct Case {
    std::int32_t mediaType;
    std::int32_t dyeClass;
    bool forced;
  };
  const Case cases[] = {{19, 0, false}, {23, 0, false}, {7, 1, false}, {7, 2, true}, {12, 3, false}};
  for (const auto& c : cases) {
    LabelDiscInfo disc;
    disc.MediaType = c.mediaType;
    disc.DyeClass = c.dyeClass;
    const DiscStyleRules rules = StyleRulesFor(disc);
    EXPECT_EQ(rules.bold, c.forced) << c.dyeClass;
    EXPECT_EQ(rules.reverse, c.forced) << c.dyeClass;
    EXPECT_EQ(StyleRulesText(disc).empty(), !c.forced) << c.dyeClass;
  }
}

TEST(LabelMediaNameTest, ShortNames) {
  EXPECT_STREQ(LabelMediaName(0), "EMPTY");
  EXPECT_STREQ(LabelMediaName(5), "CDR");
  EXPECT_STREQ(LabelMediaName(11), "CDR");
  EXPECT_STREQ(LabelMediaName(19), "DVD-R");
  EXPECT_STREQ(LabelMediaName(23), "DVD+R");
  EXPECT_STREQ(LabelMediaName(32), "BDRE DL");
  EXPECT_STREQ(LabelMediaName(33), "UNKNOWN");
  EXPECT_STREQ(LabelMediaName(255), "UNKNOWN");
  EXPECT_STREQ(LabelMediaName(-1), "UNKNOWN");
}

}  // namespace
}  // namespace corvantis
