// What the ready-made discs answer to the questions the media queries ask.
#include <gtest/gtest.h>

#include "drive/virtual/virtual_medium.h"
#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

using testing::Host;

struct DiscCase {
  const char* name;
  std::uint16_t profile;
  std::uint8_t discStatus;     // READ DISC INFORMATION byte 2 bits 0-1
  std::uint8_t sessionState;   // bits 2-3
  std::uint32_t lastTrack;     // byte 11 x 256 + byte 6
  std::uint32_t nextWritable;  // of the last (blank) track
  std::uint32_t freeBlocks;
  std::uint32_t dataTrackSize;  // track lastTrack - 1, starting at 0
};

TEST(VirtualMediumAnswers, ReadyMadeDiscsAnswerTheDiscAndTrackQueries) {
  const DiscCase cases[] = {
      {"dvdr", 0x0011, 1, 0, 2, 1048576, 2298496 - 1048576, 1048576},
      {"plain-dvdr", 0x0011, 1, 0, 2, 1048576, 2298496 - 1048576, 1048576},
      {"dvdplusr", 0x001B, 1, 0, 2, 1048576, 2298496 - 1048576, 1048576},
      {"cdr-dye1", 0x0009, 1, 0, 2, 204800, 359849 - 204800, 204800},
      {"cdr-dye2", 0x0009, 1, 0, 2, 204800, 359849 - 204800, 204800},
      {"bdr", 0x0041, 1, 0, 2, 2097152, 12219392 - 2097152, 2097152},
      {"bdr-dl", 0x0041, 1, 0, 2, 14000000, 24438784 - 14000000, 14000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host host(c.name);
    ASSERT_TRUE(host.TestUnitReady());
    ASSERT_TRUE(host.GetConfiguration(0, 0, 0xFFFC));
    EXPECT_EQ(host.U16(6), c.profile);

    ASSERT_TRUE(host.DiscInformation(32));
    EXPECT_EQ(host.in[2] & 0x03, c.discStatus);
    EXPECT_EQ((host.in[2] >> 2) & 0x03, c.sessionState);
    EXPECT_EQ(host.in[2] & 0x10, 0) << "write-once discs are not erasable";
    EXPECT_EQ(host.in[11] * 256u + host.in[6], c.lastTrack);

    ASSERT_TRUE(host.TrackInformation(1, c.lastTrack, 36));
    EXPECT_EQ(host.in[2], c.lastTrack);
    EXPECT_TRUE(host.in[6] & 0x40) << "the last track is blank";
    EXPECT_TRUE(host.in[7] & 0x01) << "its next writable address is valid";
    EXPECT_EQ(host.U32(12), c.nextWritable);
    EXPECT_EQ(host.U32(16), c.freeBlocks);
    EXPECT_EQ(host.U32(24), c.freeBlocks) << "a blank track's size is its free space";

    ASSERT_TRUE(host.TrackInformation(1, c.lastTrack - 1, 4096));
    EXPECT_EQ(host.U32(8), 0u);
    EXPECT_EQ(host.U32(24), c.dataTrackSize);
    EXPECT_FALSE(host.in[6] & 0x40);
    EXPECT_FALSE(host.in[7] & 0x01) << "a closed track has no next writable address";

    ASSERT_TRUE(host.ReadCapacity());
    EXPECT_EQ(host.U32(0), c.dataTrackSize - 1);
    EXPECT_EQ(host.U32(4), 2048u);
  }
}

TEST(VirtualMediumAnswers, CdRAtipCarriesSubTypeAndTimes) {
  struct Case {
    const char* name;
    std::uint8_t subType;
    std::uint8_t leadInFrame;
  };
  for (const Case c : {Case{"cdr-dye1", 1, 64}, Case{"cdr-dye2", 3, 66}}) {
    SCOPED_TRACE(c.name);
    Host host(c.name);
    ASSERT_TRUE(host.ReadToc(true, 4, 0, 256));
    EXPECT_GT(host.in[1], 4);
    EXPECT_EQ(host.U16(0), 26u);
    EXPECT_EQ(host.in[6] & 0x40, 0) << "CD-R, not CD-RW";
    EXPECT_EQ((host.in[6] >> 3) & 0x07, c.subType);
    EXPECT_EQ(host.in[8], 97);
    EXPECT_EQ(host.in[9], 26);
    EXPECT_EQ(host.in[10], c.leadInFrame);
    EXPECT_EQ(host.in[12], 79);
    EXPECT_EQ(host.in[13], 59);
    EXPECT_EQ(host.in[14], 74);
    // The disc information repeats both times at bytes 17-19 and 21-23.
    ASSERT_TRUE(host.DiscInformation(256));
    EXPECT_EQ(host.in[17], 97);
    EXPECT_EQ(host.in[19], c.leadInFrame);
    EXPECT_EQ(host.in[21], 79);
    // The TOC in MSF: track 1 at 00:02:00, lead-out after the session.
    ASSERT_TRUE(host.ReadToc(true, 0, 0, 4096));
    EXPECT_EQ(host.U16(0), 18u);
    EXPECT_EQ(host.in[6], 1);
    EXPECT_EQ(host.in[9], 0);
    EXPECT_EQ(host.in[10], 2);
    EXPECT_EQ(host.in[14], 0xAA);
    const std::uint32_t leadOut = host.in[17] * 4500u + host.in[18] * 75u + host.in[19] - 150u;
    EXPECT_EQ(leadOut, 204800u);
  }
}

TEST(VirtualMediumAnswers, DvdPhysicalFormatGivesBookTypeAndDataArea) {
  struct Case {
    const char* name;
    std::uint8_t book;
  };
  for (const Case c : {Case{"dvdr", 2}, Case{"dvdplusr", 10}}) {
    SCOPED_TRACE(c.name);
    Host host(c.name);
    ASSERT_TRUE(host.DiscStructure(0, 0, 2048));
    EXPECT_EQ(host.U16(0), 2050u);
    EXPECT_EQ(host.in[4] >> 4, c.book);
    EXPECT_LT(host.in[5], 16) << "120 mm";
    EXPECT_EQ(host.in[6] & 0x60, 0) << "one layer";
    EXPECT_EQ(host.in[9], 3);
    EXPECT_EQ(host.U24(9), 0x030000u);
    EXPECT_EQ(host.U24(13) - host.U24(9) + 1, 2298496u);
    EXPECT_FALSE(host.DiscStructure(1, 0, 4100)) << "no BD structure on a DVD";
  }
  Host minus("dvdr");
  EXPECT_TRUE(minus.DiscStructure(0, 0x10, 32768)) << "DVD-R has the lead-in copy";
  Host plus("dvdplusr");
  EXPECT_FALSE(plus.DiscStructure(0, 0x10, 32768));
}

TEST(VirtualMediumAnswers, DualLayerDvdUsesOppositeTrackPath) {
  auto config = testing::ReadyMadeConfig("dvdplusr");
  config.medium.kind = MediumKind::DvdPlusRDl;
  config.medium.sessions = {{{1000}}};
  Host host(config);
  ASSERT_TRUE(host.DiscStructure(0, 0, 36));
  EXPECT_EQ(host.in[4] >> 4, 14);
  EXPECT_EQ((host.in[6] >> 5) & 3, 1) << "two layers";
  EXPECT_EQ(host.U24(13), 0xFCFFFFu) << "layer 1 ends at the complement of the start";
  EXPECT_EQ(host.U24(17), 0x22D7FFu);
}

TEST(VirtualMediumAnswers, BdDiscInformationAndDefinitionStructure) {
  struct Case {
    const char* name;
    std::uint8_t layers;
  };
  for (const Case c : {Case{"bdr", 1}, Case{"bdr-dl", 2}}) {
    SCOPED_TRACE(c.name);
    Host host(c.name);
    EXPECT_FALSE(host.DiscStructure(0, 0, 2048)) << "no DVD structure on a BD";
    ASSERT_TRUE(host.DiscStructure(1, 0, 4100));
    EXPECT_GT(host.U16(0), 16u);
    EXPECT_EQ(std::string(host.in.begin() + 12, host.in.begin() + 15), "BDR");
    EXPECT_EQ(host.in[16] >> 4, c.layers);
    EXPECT_EQ(host.in[8], 0) << "unit 0 is layer 0";
    const std::uint32_t lastDataPsn = host.U32(32) * 8 + 15;
    EXPECT_EQ(host.U32(28) * 8, 0x100000u);
    const std::uint32_t layerCapacity = c.layers == 1 ? 12219392u : 12219392u;
    EXPECT_EQ(lastDataPsn, 0x100000u + layerCapacity - 1) << "no spare areas on this BD-R";
    if (c.layers == 2) {
      EXPECT_EQ(host.in[4 + 112 + 5], 1) << "unit 1 is layer 1";
      EXPECT_EQ(host.U32(140) * 8, 0x1FFFFFFu - lastDataPsn);
    }
    ASSERT_TRUE(host.DiscInformation(256));
    EXPECT_EQ(host.in[16] >> 4, c.layers);

    ASSERT_TRUE(host.DiscStructure(1, 8, 4096));
    EXPECT_EQ(host.in[4], 'D');
    EXPECT_EQ(host.in[5], 'S');
    EXPECT_EQ(host.U32(40), c.layers * 12219392u - 1) << "last logical block";
    EXPECT_EQ(host.U32(44) * 32 + 0x100000, host.U32(36)) << "user data starts after ISA0";
  }
}

TEST(VirtualMediumAnswers, EmptyTrayAndOpenTray) {
  Host host("empty");
  EXPECT_FALSE(host.TestUnitReady());
  EXPECT_TRUE(host.SenseIs(2, 0x3A, 0x01));
  ASSERT_TRUE(host.GetConfiguration(0, 0, 8));
  EXPECT_EQ(host.U16(6), 0u);
  ASSERT_TRUE(host.EventStatus());
  EXPECT_EQ(host.in[5] & 0x03, 0) << "tray closed, no medium";
  EXPECT_FALSE(host.DiscInformation());
  EXPECT_TRUE(host.SenseIs(2, 0x3A, 0x01));
}

// Every kind of medium loads into a drive that knows every profile and answers
// with its own profile and the structure its family carries.
TEST(VirtualMediumAnswers, EveryMediumKindLoads) {
  for (int k = 1; k <= static_cast<int>(MediumKind::LightScribeSide); ++k) {
    const auto kind = static_cast<MediumKind>(k);
    SCOPED_TRACE(std::string(MediumKindName(kind)));
    VirtualConfig config;
    config.drive.kind = DriveKind::UniWriter;
    config.medium.kind = kind;
    Host host(config);
    const auto& traits = TraitsOf(kind);
    ASSERT_TRUE(host.TestUnitReady());
    ASSERT_TRUE(host.GetConfiguration(0, 0, 0xFFFC));
    EXPECT_EQ(host.U16(6), traits.profile);
    switch (traits.family) {
      case MediumFamily::Dvd:
        ASSERT_TRUE(host.DiscStructure(0, 0, 2048));
        EXPECT_EQ(host.in[4] >> 4, traits.dvdBookType);
        EXPECT_EQ(((host.in[6] >> 5) & 3) + 1, traits.layers);
        break;
      case MediumFamily::Bd:
        ASSERT_TRUE(host.DiscStructure(1, 0, 4100));
        EXPECT_EQ(std::string(host.in.begin() + 12, host.in.begin() + 15), traits.bdTypeId);
        EXPECT_EQ(host.in[16] >> 4, traits.layers);
        break;
      case MediumFamily::Cd:
        EXPECT_EQ(host.ReadToc(false, 4, 0, 256), traits.recording != Recording::ReadOnly);
        if (traits.recording == Recording::Rewritable) {
          EXPECT_TRUE(host.in[6] & 0x40);
        }
        break;
      case MediumFamily::LabelSide:
        EXPECT_FALSE(host.DiscStructure(0, 0, 2048));
        EXPECT_FALSE(host.ReadToc(false, 4, 0, 256));
        break;
      default:
        break;
    }
    if (traits.family == MediumFamily::LabelSide) continue;
    ASSERT_TRUE(host.DiscInformation(32));
    EXPECT_EQ((host.in[2] & 0x10) != 0, traits.recording == Recording::Rewritable);
  }
}

TEST(VirtualMediumAnswers, DiscOfAnotherFamilyInAReadOnlyDriveGetsItsFamilyProfile) {
  VirtualConfig config;
  config.drive.kind = DriveKind::DvdRom;
  config.medium.kind = MediumKind::DvdPlusR;
  Host dvdRom(config);
  ASSERT_TRUE(dvdRom.GetConfiguration(0, 0, 0xFFFC));
  EXPECT_EQ(dvdRom.U16(6), 0x0010u);

  config.drive.kind = DriveKind::CdRom;
  Host cdRom(config);
  EXPECT_FALSE(cdRom.TestUnitReady());
  EXPECT_TRUE(cdRom.SenseIs(2, 0x30, 0x00)) << "a CD-ROM drive cannot read a DVD";
}

TEST(VirtualMediumAnswers, FormatCapacitiesOfWriteOnceAndRewritableDiscs) {
  Host dvdr("dvdr");
  ASSERT_TRUE(dvdr.ReadFormatCapacities());
  EXPECT_EQ(dvdr.in[3], 8);
  EXPECT_EQ(dvdr.U32(4), 2298496u);
  EXPECT_EQ(dvdr.in[8] & 0x03, 2);

  VirtualConfig config;
  config.drive.kind = DriveKind::DvdWriter;
  config.medium.kind = MediumKind::DvdPlusRw;
  Host plusRw(config);
  ASSERT_TRUE(plusRw.ReadFormatCapacities());
  EXPECT_EQ(plusRw.in[8] & 0x03, 2);
  EXPECT_GT(plusRw.in[8], 3);
  EXPECT_EQ(plusRw.in[3], 16);
  EXPECT_EQ(plusRw.in[12 + 4] >> 2, 0x26);
}

}  // namespace
}  // namespace corvantis::virtualdrive
