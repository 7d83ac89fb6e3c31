// Identity, capabilities, features, lock and tray of the virtual drive kinds.
#include <gtest/gtest.h>

#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

using testing::Host;

// The one-feature request a host uses to test for a feature: header first,
// then the whole answer; true when the descriptor names the feature.
bool HasFeature(Host& host, std::uint16_t feature) {
  // The length field does not count its own 4 bytes, so the full answer is that value plus 4. An
  // unknown feature reports 4, giving 8 bytes, which is the header alone; the final comparison at
  // byte 8, where a descriptor would start, then rejects it.
  if (!host.GetConfiguration(2, feature, 8)) return false;
  const std::uint32_t length = host.U32(0) + 4;
  if (length <= 4) return false;
  if (!host.GetConfiguration(2, feature, static_cast<std::uint16_t>(length))) return false;
  return host.in.size() >= 10 && host.U16(8) == feature;
}

// The drive type a host derives from INQUIRY, the features and page 2Ah.
int DriveTypeCode(Host& host) {
  // The order of the tests decides the result. A drive that refuses the standard INQUIRY but
  // answers the vendor one is settled first; then come the BD and HD DVD write features, and the
  // capability bits of page 2Ah are used only if neither is present.
  if (!host.Inquiry(0) && host.Inquiry(0xC0)) return 22;
  const bool bdWrite = HasFeature(host, 0x41);
  const bool hdWrite = HasFeature(host, 0x51);
  // Both features together must be tested before either one alone, or a drive with both would be
  // reported as 13.
  if (bdWrite && hdWrite) return 21;
  if (bdWrite) return 13;
  if (hdWrite) return 16;
  if (!host.ModeSense(0x2A, 42)) return 0;
  // Copied out because the HasFeature calls below refill host.in. Page 2Ah starts at byte 8, after
  // the mode header, so these are its read and write capability bytes.
  const std::uint8_t r = host.in[10];
  const std::uint8_t w = host.in[11];
  const bool bdRead = HasFeature(host, 0x40);
  const bool hdRead = HasFeature(host, 0x50);
  // Bit 3 of r stands for reading DVD-ROM; bits 0 and 1 of w stand for writing CD-R and CD-RW.
  // Neither CD-R writing nor DVD reading leaves a plain CD-ROM drive.
  if (!(w & 0x01) && !(r & 0x08)) return 1;
  if ((r & 0x08) && !(w & 0x02)) return hdRead ? 18 : bdRead ? 15 : 2;
  if ((w & 0x02) && !(r & 0x08)) return 3;
  // Needs the CD and DVD read bits and the write bits for CD-R, CD-RW, DVD-R and DVD-RAM all set.
  // The DVD-RAM bits, 20h in both masks, separate these drives from the writers below.
  if ((r & 0x3B) == 0x3B && (w & 0x33) == 0x33)
    return hdRead ? (bdRead ? 20 : 17) : (bdRead ? 14 : 12);
  if (!HasFeature(host, 0x2F)) return 4;
  // Here host.in no longer holds page 2Ah: HasFeature has just filled it with the DVD+RW
  // descriptor, whose byte 4 lies at offset 12 and has the write bit in bit 0. The left operand
  // must therefore run first.
  if (HasFeature(host, 0x2A) && (host.in[12] & 0x01))
    return hdRead ? (bdRead ? 20 : 17) : (bdRead ? 14 : 11);
  return 10;
}

TEST(VirtualDriveIdentity, EveryDriveKindIsClassifiedAsItsType) {
  const std::pair<DriveKind, int> cases[] = {
      {DriveKind::CdRom, 1},
      {DriveKind::DvdRom, 2},
      {DriveKind::CdRw, 3},
      {DriveKind::Combo, 4},
      {DriveKind::DvdWriter, 11},
      {DriveKind::DvdRamWriter, 12},
      {DriveKind::BdWriter, 13},
      {DriveKind::BdCombo, 14},
      {DriveKind::BdRom, 15},
      {DriveKind::HdDvdWriter, 16},
      {DriveKind::HdDvdRom, 18},
      {DriveKind::UniWriter, 21},
      {DriveKind::ExtendedInquiry, 22},
  };
  // Only the kind is set and the rest of the configuration keeps its defaults, so the
  // classification has to follow from the kind alone.
  for (const auto& [kind, code] : cases) {
    SCOPED_TRACE(std::string(DriveKindName(kind)));
    VirtualConfig config;
    config.drive.kind = kind;
    Host host(config);
    EXPECT_EQ(DriveTypeCode(host), code);
  }
}

// INQUIRY text fields have a fixed width and are padded with spaces, not ended by a zero: 8 bytes
// of vendor, 16 of product and 4 of revision, here followed by a 10-character date.
TEST(VirtualDriveIdentity, StandardInquiryCarriesTheIdentity) {
  Host host("dvdr");
  ASSERT_TRUE(host.Inquiry());
  EXPECT_EQ(host.last.transferred, 96u);
  EXPECT_EQ(host.in[0], 0x05) << "CD/DVD device";
  EXPECT_EQ(host.in[1] & 0x80, 0x80) << "removable";
  EXPECT_EQ(std::string(host.in.begin() + 8, host.in.begin() + 16), "CORVANT ");
  EXPECT_EQ(std::string(host.in.begin() + 16, host.in.begin() + 32), "DVR-V16 WRITER  ");
  EXPECT_EQ(std::string(host.in.begin() + 32, host.in.begin() + 36), "1.04");
  EXPECT_EQ(std::string(host.in.begin() + 36, host.in.begin() + 46), "2026/01/12");
  EXPECT_FALSE(host.Inquiry(0xC0)) << "the vendor INQUIRY belongs to the other drive";
}

TEST(VirtualDriveIdentity, ExtendedInquiryDriveAndItsVendorPages) {
  Host host("xdvd");
  EXPECT_FALSE(host.Inquiry(0));
  ASSERT_TRUE(host.Inquiry(0xC0));
  EXPECT_EQ(std::string(host.in.begin() + 16, host.in.begin() + 24), "XDVD-1  ");
  EXPECT_EQ(std::string(host.in.begin() + 24, host.in.begin() + 32), "A1B2C3D4");
  EXPECT_EQ(host.in[32], 0) << "byte 32 is not printable: the revision sits in 24-31";

  ASSERT_TRUE(host.ModeSense(0x3C, 128));
  // Byte 25 is the low byte of this word: 80h shifted right by 6 gives the 2 checked next.
  EXPECT_EQ(host.U16(24), 0x4080u);
  EXPECT_EQ(host.in[25] >> 6, 2) << "two layers";
  ASSERT_TRUE(host.ModeSense(0x3D, 32));
  EXPECT_EQ(host.in[10] & 0x0F, 0);
  // The page is read again after the tray opens because its low four bits follow the tray, going
  // from 0 to 1.
  ASSERT_TRUE(host.drive->OpenTray());
  ASSERT_TRUE(host.ModeSense(0x3D, 32));
  EXPECT_EQ(host.in[10] & 0x0F, 1);

  Host other("dvdr");
  EXPECT_FALSE(other.ModeSense(0x3C, 128));
  EXPECT_FALSE(other.ModeSense(0x3D, 32));
}

TEST(VirtualDriveIdentity, FeatureRequestsOfEachType) {
  Host host("dvdr");
  EXPECT_TRUE(HasFeature(host, 0xFF22));
  EXPECT_TRUE(HasFeature(host, 0x2F));
  // An unknown feature: the header alone, data length 4.
  ASSERT_TRUE(host.GetConfiguration(2, 0x41, 8));
  EXPECT_EQ(host.U32(0), 4u);
  EXPECT_EQ(host.last.transferred, 8u);
  EXPECT_FALSE(HasFeature(host, 0x41));

  // Request type 0 lists every feature from the start, in order, with the profiles.
  ASSERT_TRUE(host.GetConfiguration(0, 0, 0xFFFC));
  // Total size of the answer, with the 4 bytes of the length field added back.
  const std::uint32_t end = host.U32(0) + 4;
  std::vector<std::uint32_t> codes;
  // Descriptors begin after the 8-byte header. Each has 4 bytes of its own plus the additional
  // length in its fourth byte, so the step varies from one feature to the next.
  for (std::uint32_t at = 8; at + 4 <= end; at += 4 + host.in[at + 3])
    codes.push_back(host.U16(at));
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), 0x0000);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(codes.back(), 0xFF22);
  bool currentDvdR = false;
  // The first descriptor is the profile list: its additional length is in byte 11 and its entries
  // start at byte 12. An entry takes 4 bytes, the profile number and then a flag byte with
  // 'current' in bit 0. Profile 0011h is DVD-R.
  for (std::uint32_t at = 12; at < 12u + host.in[11]; at += 4)
    if (host.U16(at) == 0x0011) currentDvdR = host.in[at + 2] & 1;
  EXPECT_TRUE(currentDvdR) << "the profile list marks the loaded DVD-R current";

  // Request type 1 gives only current features: DVD+RW is not current on a DVD-R.
  ASSERT_TRUE(host.GetConfiguration(1, 0x2A, 0xFFFC));
  // The listing starts at the requested feature, so a current 2Ah would be the first descriptor,
  // at byte 8.
  EXPECT_NE(host.U16(8), 0x2Au);

  Host plain("plain-dvdr");
  EXPECT_FALSE(HasFeature(plain, 0xFF22));
  EXPECT_TRUE(HasFeature(plain, 0x2F));
}

TEST(VirtualDriveIdentity, PreventAllowChangesTheLockStateOfPage2A) {
  Host host("dvdr");
  // Reads page 2Ah afresh on each call. The mask drops the flag bits above the page code, and byte
  // 14 is byte 6 of the page, with the lock state in bit 1.
  auto lockBit = [&] {
    EXPECT_TRUE(host.ModeSense(0x2A, 240));
    EXPECT_EQ(host.in[8] & 0x3F, 0x2A);
    return (host.in[14] >> 1) & 1;
  };
  EXPECT_EQ(lockBit(), 0);
  ASSERT_TRUE(host.PreventAllow(true));
  EXPECT_EQ(lockBit(), 1);
  // An eject request: load/eject set, start clear. With the lock on it must fail and also leave
  // the tray closed.
  EXPECT_FALSE(host.StartStop(true, false));
  EXPECT_TRUE(host.SenseIs(5, 0x53, 0x02)) << "medium removal prevented";
  EXPECT_FALSE(host.drive->TrayOpen());
  ASSERT_TRUE(host.PreventAllow(false));
  EXPECT_EQ(lockBit(), 0);
  ASSERT_TRUE(host.PreventAllow(true, true));
  EXPECT_EQ(lockBit(), 1) << "the persistent prevent locks as well";
  ASSERT_TRUE(host.PreventAllow(false, true));
  EXPECT_EQ(lockBit(), 0);
  EXPECT_TRUE(host.StartStop(true, false));
  EXPECT_TRUE(host.drive->TrayOpen());
}

// The order of the polls matters. Reading the event does not use up the unit attention, which the
// next TEST UNIT READY reports once; the one after that already sees the drive spinning up.
TEST(VirtualDriveIdentity, TrayCycleReportsEventsSpinUpAndUnitAttention) {
  Host host("dvdr");
  ASSERT_TRUE(host.TestUnitReady());
  ASSERT_TRUE(host.StartStop(true, false));
  ASSERT_TRUE(host.EventStatus());
  EXPECT_EQ(host.in[2], 0x04);
  EXPECT_EQ(host.in[4], 3) << "media removal";
  EXPECT_EQ(host.in[5] & 0x01, 1) << "tray open";
  EXPECT_FALSE(host.TestUnitReady());
  EXPECT_TRUE(host.SenseIs(2, 0x3A, 0x02));

  ASSERT_TRUE(host.StartStop(true, true));
  ASSERT_TRUE(host.EventStatus());
  EXPECT_EQ(host.in[4], 2) << "new media";
  EXPECT_EQ(host.in[5] & 0x03, 2) << "closed, medium present";
  EXPECT_FALSE(host.TestUnitReady());
  EXPECT_TRUE(host.SenseIs(6, 0x28, 0x00));
  EXPECT_FALSE(host.TestUnitReady());
  EXPECT_TRUE(host.SenseIs(2, 0x04, 0x01)) << "becoming ready";
  // The manual clock stands still between calls, so the limit can be tested exactly: not ready at
  // 1900 ms, ready at 2000 ms.
  host.clock.Advance(std::chrono::milliseconds(1900));
  EXPECT_FALSE(host.TestUnitReady());
  host.clock.Advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(host.TestUnitReady()) << "spin-up of the description's 2 s";
}

TEST(VirtualDriveIdentity, InsertedMediumIsSeenAfterTheTrayCloses) {
  Host host("empty");
  // The medium is exchanged while the tray is open, and the drive has to spin up after closing
  // before it can be asked about the disc.
  ASSERT_TRUE(host.drive->OpenTray());
  host.drive->InsertMedium(testing::ReadyMadeConfig("dvdplusr").medium);
  host.drive->CloseTray();
  EXPECT_TRUE(host.WaitReady());
  ASSERT_TRUE(host.GetConfiguration(0, 0, 8));
  // Bytes 6 and 7 of the header hold the current profile; 001Bh is DVD+R.
  EXPECT_EQ(host.U16(6), 0x001Bu);
}

TEST(VirtualDriveIdentity, ExtensionIdAndExternalSelect) {
  Host host("dvdr");
  ASSERT_TRUE(host.ReadExtensionId());
  EXPECT_EQ(std::string(host.in.begin(), host.in.begin() + 8), "CVX16A01");
  EXPECT_TRUE(host.ExternalSelect());
  Host plain("plain-dvdr");
  EXPECT_FALSE(plain.ReadExtensionId());
  // Sense 5/20/00 means the command code itself is not supported, as opposed to a bad parameter.
  EXPECT_TRUE(plain.SenseIs(5, 0x20, 0x00));
  EXPECT_FALSE(plain.ExternalSelect());
  EXPECT_TRUE(plain.SenseIs(5, 0x20, 0x00));
}

}  // namespace
}  // namespace corvantis::virtualdrive
