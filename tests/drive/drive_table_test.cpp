/*
 * Checks the drive table that AtapiDevice builds from a fake host. DiscoverDrives opens the listed
 * drives, reads their identity, classifies them and sorts them by address; those it cannot use go
 * to a second list with a reason. Tests describe drives with a FakeDriveSpec, run discovery and
 * then read the slots or the commands the fake recorded. Later tests select drives, copy a device
 * or attach a scripted transport, all of which build on a finished discovery.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "support/fake_drive_host.h"

namespace corvantis {
namespace {

using testing::FakeDrive;
using testing::FakeDriveHost;
using testing::FakeDriveSpec;

// Holds what the plain and the parameterized tests share: one clock, one fake host and one device
// under test.
class DriveTableTest : public ::testing::Test {
 protected:
  std::vector<std::string> Roots() const {
    std::vector<std::string> roots;
    for (int i = 0; i < device_.DriveCount(); ++i)
      roots.push_back(device_.GetDriveSlot(i)->RootPath);
    return roots;
  }
  std::vector<std::string> UnusableRoots() const {
    std::vector<std::string> roots;
    for (const auto& u : device_.UnusableDrives()) roots.push_back(u.RootPath);
    return roots;
  }

  // Declared before device_, which is constructed with this clock. Members are destroyed in
  // reverse order, so the clock and the host outlive the device.
  ManualClock clock_;
  FakeDriveHost host_;
  AtapiDevice device_{clock_};
};

TEST_F(DriveTableTest, SortsByAddressAndNumbersUnaddressedDrivesAfterTheOthers) {
  host_.Add("/dev/sr0", {1, 0, 0, 0});
  host_.Add("/dev/sr1", {0, 0, 0, 0});
  host_.Add("/dev/sr2", {-1, 0, 0, 0});
  host_.Add("/dev/sr3", {0, 0, 1, 0});
  device_.DiscoverDrives(host_);

  // The sort keys are 0 for sr1, 16 for sr3, 4096 for sr0 and 8192 for sr2 on its assigned port 2.
  EXPECT_EQ(Roots(), (std::vector<std::string>{"/dev/sr1", "/dev/sr3", "/dev/sr0", "/dev/sr2"}));
  EXPECT_EQ(device_.GetDriveSlot(3)->Port, 2);  // the largest port, 1, plus 1
  EXPECT_EQ(device_.GetDriveSlot(1)->SortKey(), 16);
  // Discovery opens drives to identify them but leaves none selected and no transport attached;
  // Port is then -1.
  EXPECT_EQ(device_.SelectedIndex(), -1);
  EXPECT_FALSE(device_.HasTransport());
  EXPECT_EQ(device_.Port(), -1);
}

TEST_F(DriveTableTest, UsbDriveSortsByControllerHubAndPort) {
  host_.Add("/dev/sr0", {3, 0, 0, 0}, {}, StorageBusType::Usb);
  host_.Last().listing.usbLocation = 0x02030400;  // controller 2, hub 3, port 4
  // Its key is 2 * 4096 + 4 * 256 = 9216, just above the USB drive's 9024. By its SCSI address {3,
  // 0, 0, 0} the USB drive would have 12288 and come second, so the order shows that the USB
  // position replaces the address.
  host_.Add("/dev/sr1", {2, 4, 0, 0});
  device_.DiscoverDrives(host_);

  ASSERT_EQ(device_.DriveCount(), 2);
  const DriveSlot* usb = device_.GetDriveSlot(0);
  EXPECT_EQ(usb->RootPath, "/dev/sr0");
  EXPECT_EQ(usb->Port, 2);
  EXPECT_EQ(usb->Path, 3);
  EXPECT_EQ(usb->Target, 4);
  EXPECT_EQ(usb->Lun, 0);
  EXPECT_EQ(usb->SortKey(), 2 * 4096 + 3 * 256 + 4 * 16);  // 9024
  EXPECT_EQ(device_.GetDriveSlot(1)->SortKey(), 9216);
}

TEST_F(DriveTableTest, DriveOnAHighHostNumberStaysInTheTable) {
  // Linux numbers SCSI hosts on: a drive re-plugged often sits on host 20.
  host_.Add("/dev/sr0", {20, 0, 0, 0});
  host_.Add("/dev/sr1", {1, 0, 0, 0});
  device_.DiscoverDrives(host_);
  // Host 20 gives the key 20 * 4096 = 81920, which does not fit in 16 bits. The drive must be kept
  // and sorted last.
  EXPECT_EQ(Roots(), (std::vector<std::string>{"/dev/sr1", "/dev/sr0"}));
}

TEST_F(DriveTableTest, IdentityRetriesKeepADriveAndTenFailuresDropIt) {
  FakeDriveSpec slow;
  // A count of 3 fails the first three inquiries, so the fourth succeeds; -1 fails every one.
  slow.failedInquiries = 3;
  FakeDriveSpec silent;
  silent.failedInquiries = -1;
  FakeDrive& slowDrive = host_.Add("/dev/sr0", {0, 0, 0, 0}, slow);
  FakeDrive& silentDrive = host_.Add("/dev/sr1", {0, 0, 1, 0}, silent);
  host_.Add("/dev/sr2", {0, 0, 2, 0});
  device_.DiscoverDrives(host_);

  EXPECT_EQ(Roots(), (std::vector<std::string>{"/dev/sr0", "/dev/sr2"}));
  EXPECT_EQ(device_.GetDriveSlot(0)->Vendor, "CORVANT ");
  // Four identity reads, then the drive type asks once more.
  EXPECT_EQ(slowDrive.inquiriesSeen, 5);
  // A silent drive gets exactly the allowed number of identity reads and no drive type query after
  // them.
  EXPECT_EQ(silentDrive.inquiriesSeen, AtapiDevice::kIdentityAttempts);
  ASSERT_EQ(UnusableRoots(), std::vector<std::string>{"/dev/sr1"});
  EXPECT_NE(device_.UnusableDrives()[0].Problem.reason.find("INQUIRY"), std::string::npos);
  EXPECT_EQ(device_.GetDriveSlot(2), nullptr);
}

TEST_F(DriveTableTest, StandardIdentityFillsTheSlot) {
  FakeDriveSpec spec;
  // Vendor and product are shorter than their INQUIRY fields of 8 and 16 characters. The slot
  // keeps the padding spaces, so VendorProduct always splits at position 8, while the
  // vendor-specific text is expected without padding.
  spec.vendor = "QEMU";
  spec.product = "QEMU CD-ROM";
  spec.revision = "2.5+";
  spec.vendorSpecific = "SERIAL 12345";
  host_.Add("/dev/sr0", {0, 0, 0, 0}, spec);
  device_.DiscoverDrives(host_);

  const DriveSlot* slot = device_.GetDriveSlot(0);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->Vendor, "QEMU    ");
  EXPECT_EQ(slot->Product, "QEMU CD-ROM     ");
  EXPECT_EQ(slot->Revision, "2.5+");
  EXPECT_EQ(slot->VendorProduct, "QEMU    QEMU CD-ROM     ");
  EXPECT_EQ(slot->VendorSpecific, "SERIAL 12345");
  EXPECT_FALSE(slot->ExtendedIdentity);
  EXPECT_EQ(slot->ExtensionId, "");
}

// Builds a 96-byte reply with the vendor at byte 8 and the given text from byte 16. Bytes the text
// does not reach stay zero, and the layout rules tested below depend on where it ends.
std::vector<std::uint8_t> ExtendedReply(const std::string& bytes16to37) {
  std::vector<std::uint8_t> reply(96, 0);
  const std::string vendor = "CORVANT ";
  std::copy(vendor.begin(), vendor.end(), reply.begin() + 8);
  std::copy(bytes16to37.begin(), bytes16to37.end(), reply.begin() + 16);
  return reply;
}

struct ExtendedCase {
  std::string bytes;  // reply bytes 16 onwards
  std::string revision;
};

// GoogleTest finds this by argument-dependent lookup and uses it in messages in place of a raw
// byte dump. It must stay in the namespace of the type.
void PrintTo(const ExtendedCase& c, std::ostream* out) {
  *out << c.revision;
}

class ExtendedIdentityTest : public DriveTableTest,
                             public ::testing::WithParamInterface<ExtendedCase> {};

TEST_P(ExtendedIdentityTest, ListsAnEightCharacterProductAndDriveType22) {
  FakeDriveSpec spec;
  // Makes the fake answer with the extended reply built above, so the identity has to come from
  // that layout.
  spec.extendedOnly = true;
  spec.extendedReply = ExtendedReply(GetParam().bytes);
  host_.Add("/dev/sr0", {0, 0, 0, 0}, spec);
  device_.DiscoverDrives(host_);

  const DriveSlot* slot = device_.GetDriveSlot(0);
  ASSERT_NE(slot, nullptr);
  // The product here is bytes 16 to 23 alone, not the 16 characters of a standard identity.
  EXPECT_EQ(slot->Product, "XGD3DRV ");
  EXPECT_EQ(slot->Revision, GetParam().revision);
  EXPECT_TRUE(slot->ExtendedIdentity);
  EXPECT_EQ(slot->DriveType, kDriveExtendedIdentity);
  EXPECT_EQ(DriveTypeName(slot->DriveType), "XBOX-DVD");
}

// Index i of the text is reply byte 16 + i, so index 16 is byte 32 and index 20 is byte 36. The
// first text has 16 characters and needs a zero at byte 32; it is appended as a separate string
// because a plain literal would end there. In the second, "1.22" fills bytes 32 to 35 and the
// space falls on byte 36. In the third, byte 36 is "A", so the revision runs on to byte 37.
INSTANTIATE_TEST_SUITE_P(RevisionLayouts, ExtendedIdentityTest,
                         ::testing::Values(
                             // Byte 32 not printable: the revision is bytes 24 to 31.
                             ExtendedCase{std::string("XGD3DRV 0800.0A1") + std::string(1, '\0'),
                                          "0800.0A1"},
                             // Byte 36 a space: bytes 32 to 35.
                             ExtendedCase{"XGD3DRV ........1.22 XX", "1.22"},
                             // Otherwise bytes 32 to 37.
                             ExtendedCase{"XGD3DRV ........1.22AB", "1.22AB"}));

struct TypeCase {
  const char* name;
  std::uint8_t read;
  std::uint8_t write;
  std::set<std::uint16_t> features;
  std::uint8_t expected;
  // The two flags come last with defaults, so a row names them only when it departs from the usual
  // drive.
  bool dvdPlusRwWrite = true;
  bool page = true;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
  *out << c.name;
}

class DriveTypeTest : public DriveTableTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(DriveTypeTest, Classifies) {
  FakeDriveSpec spec;
  spec.readCaps = GetParam().read;
  spec.writeCaps = GetParam().write;
  spec.features = GetParam().features;
  spec.dvdPlusRwWrite = GetParam().dvdPlusRwWrite;
  // Without this page the capability bytes do not count: the last row has the same bytes as "every
  // dvd format" but must be unknown.
  spec.capabilitiesPage = GetParam().page;
  host_.Add("/dev/sr0", {0, 0, 0, 0}, spec);
  device_.DiscoverDrives(host_);
  ASSERT_EQ(device_.DriveCount(), 1);
  EXPECT_EQ(device_.GetDriveSlot(0)->DriveType, GetParam().expected) << GetParam().name;
}

// Neighbouring rows differ in little, to show which input decides. With read 0x3B and write 0x00,
// no feature means dvd-rom, 0x40 makes it bd-rom, and 0x40 with 0x50 makes it hd-rom. With write
// 0x33 the same pair gives uni combo, and adding 0x41 to 0x40 turns the bd combo into a bd writer.
// For 0x1B and 0x13, feature 0x2A makes a dual drive only if its write flag is set, and 0x40
// outranks that result.
INSTANTIATE_TEST_SUITE_P(
    Table, DriveTypeTest,
    ::testing::Values(
        TypeCase{"cd-rom", 0x03, 0x00, {}, kDriveCdRom},
        TypeCase{"dvd-rom", 0x3B, 0x00, {}, kDriveDvdRom},
        TypeCase{"bd-rom", 0x3B, 0x00, {0x40}, kDriveBdRom},
        TypeCase{"hd-rom", 0x3B, 0x00, {0x40, 0x50}, kDriveHdRom},
        TypeCase{"cd-rw", 0x03, 0x03, {}, kDriveCdRw},
        TypeCase{"every dvd format", 0x3B, 0x33, {}, kDriveDvdAll},
        TypeCase{"bd combo", 0x3B, 0x33, {0x40}, kDriveBdCombo},
        TypeCase{"hd combo", 0x3B, 0x33, {0x50}, kDriveHdCombo},
        TypeCase{"uni combo", 0x3B, 0x33, {0x40, 0x50}, kDriveUniCombo},
        TypeCase{"bd writer", 0x3B, 0x33, {0x40, 0x41}, kDriveBd},
        TypeCase{"hd writer", 0x3B, 0x33, {0x51}, kDriveHd},
        TypeCase{"uni writer", 0x3B, 0x33, {0x41, 0x51}, kDriveUniWriter},
        TypeCase{"combo", 0x0B, 0x03, {}, kDriveCombo},
        TypeCase{"dvd-r/-rw", 0x1B, 0x13, {0x2F}, kDriveDvdMinusRMinusRw},
        TypeCase{"dvd dual", 0x1B, 0x13, {0x2F, 0x2A}, kDriveDvdDual},
        TypeCase{"dvd+rw read only", 0x1B, 0x13, {0x2F, 0x2A}, kDriveDvdMinusRMinusRw, false},
        TypeCase{"dual with bd read", 0x1B, 0x13, {0x2F, 0x2A, 0x40}, kDriveBdCombo},
        TypeCase{"no capabilities page", 0x3B, 0x33, {}, kDriveUnknown, true, false}),
    [](const ::testing::TestParamInfo<TypeCase>& param) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "dvd-r/-rw"
      // becomes "dvd_r__rw". Names must still differ after the replacement.
      std::string name = param.param.name;
      for (char& c : name) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST_F(DriveTableTest, UnitAttentionRepeatsAreBounded) {
  FakeDriveSpec stuck;
  stuck.unitAttentions = -1;
  FakeDriveSpec once;
  // Two unit attentions and then a good status make three TEST UNIT READY commands.
  once.unitAttentions = 2;
  FakeDrive& stuckDrive = host_.Add("/dev/sr0", {0, 0, 0, 0}, stuck);
  FakeDrive& onceDrive = host_.Add("/dev/sr1", {0, 0, 1, 0}, once);
  device_.DiscoverDrives(host_);

  EXPECT_EQ(stuckDrive.testUnitReadys, AtapiDevice::kUnitAttentionSends);
  EXPECT_EQ(onceDrive.testUnitReadys, 3);
  // Running out of repeats does not drop the drive: the one that keeps reporting unit attention is
  // still listed.
  EXPECT_EQ(device_.DriveCount(), 2);
}

TEST_F(DriveTableTest, GetDriveSlotOutsideTheTableIsNothing) {
  host_.Add("/dev/sr0");
  device_.DiscoverDrives(host_);
  EXPECT_NE(device_.GetDriveSlot(0), nullptr);
  EXPECT_EQ(device_.GetDriveSlot(device_.DriveCount()), nullptr);
  EXPECT_EQ(device_.GetDriveSlot(-1), nullptr);
  EXPECT_FALSE(device_.SelectDrive(1));
  EXPECT_FALSE(device_.SelectDrive(-1));  // nothing selected yet
}

TEST_F(DriveTableTest, CopyTakesTheTableButOpensOnItsOwn) {
  host_.Add("/dev/sr0", {0, 0, 0, 0});
  host_.Add("/dev/sr1", {0, 0, 1, 0});
  device_.DiscoverDrives(host_);
  // A timeout and a selection are set first, so the copy has values of its own to prove besides
  // the table.
  device_.SetCommandTimeout(180.0F);
  ASSERT_TRUE(device_.SelectDrive(1));

  AtapiDevice copy(clock_);
  copy.CopyFrom(device_);
  EXPECT_EQ(copy.DriveCount(), 2);
  EXPECT_EQ(copy.SelectedIndex(), 1);
  EXPECT_EQ(copy.CommandTimeout(), 180.0F);
  EXPECT_EQ(copy.Identity().Product, device_.Identity().Product);
  // The open transport stays with the source and is neither shared nor moved.
  EXPECT_FALSE(copy.HasTransport());
  EXPECT_TRUE(device_.HasTransport());

  const int opens = host_.Opens();
  // Index -1 means the drive already selected, here 1. The open counter shows that the copy opens
  // it anew through the host used for discovery, so that host must outlive the copy as well.
  ASSERT_TRUE(copy.SelectDrive(-1));
  EXPECT_EQ(host_.Opens(), opens + 1);
  EXPECT_EQ(copy.TransportName(), "/dev/sr1");
  copy.CloseDrive();
  // Port needs an open transport and falls back to -1, while the selection survives the close.
  EXPECT_EQ(copy.Port(), -1);
  EXPECT_EQ(copy.SelectedIndex(), 1);
  EXPECT_TRUE(device_.HasTransport());
}

TEST_F(DriveTableTest, KeepsSixteenDrivesAndNamesTheRest) {
  for (int i = 0; i < 18; ++i) {
    host_.Add("/dev/sr" + std::to_string(i), {0, 0, static_cast<std::int16_t>(i), 0});
  }
  device_.DiscoverDrives(host_);
  EXPECT_EQ(device_.DriveCount(), AtapiDevice::kMaxDrives);
  // The targets rise with the names, so the cut falls after the sixteenth drive in sorted order.
  EXPECT_EQ(device_.GetDriveSlot(15)->RootPath, "/dev/sr15");
  EXPECT_EQ(UnusableRoots(), (std::vector<std::string>{"/dev/sr16", "/dev/sr17"}));
}

TEST_F(DriveTableTest, DrivesThatCannotBeOpenedStayOutWithReasonAndFix) {
  host_.Add("/dev/sr0", {0, 0, 0, 0});
  // Two ways to fail: sr0 is already marked unusable in the listing, while sr1 looks usable and
  // fails when it is opened. Both must arrive in UnusableDrives with the host's own text.
  host_.Last().listing.access = HostAccess::Unavailable;
  host_.Last().listing.problem = {"no permission to open /dev/sg0 or /dev/sr0",
                                  "add your user to the group cdrom"};
  host_.Add("/dev/sr1", {0, 0, 1, 0});
  host_.Last().openFailure = {"/dev/sr1 is in use by another program", "close it"};
  host_.Add("/dev/sr2", {0, 0, 2, 0});
  device_.DiscoverDrives(host_);

  EXPECT_EQ(Roots(), std::vector<std::string>{"/dev/sr2"});
  ASSERT_EQ(device_.UnusableDrives().size(), 2U);
  EXPECT_EQ(device_.UnusableDrives()[0].Problem.fix, "add your user to the group cdrom");
  EXPECT_EQ(device_.UnusableDrives()[1].RootPath, "/dev/sr1");
  EXPECT_EQ(device_.UnusableDrives()[1].Problem.reason, "/dev/sr1 is in use by another program");
}

TEST_F(DriveTableTest, SelectingAnExternalDriveWakesItsBridge) {
  FakeDrive& usb = host_.Add("/dev/sr0", {0, 0, 0, 0}, {}, StorageBusType::Usb);
  FakeDrive& sata = host_.Add("/dev/sr1", {0, 0, 1, 0}, {}, StorageBusType::Sata);
  FakeDrive& firewire = host_.Add("/dev/sr2", {0, 0, 2, 0}, {}, StorageBusType::Ieee1394);
  device_.DiscoverDrives(host_);
  // Discovery has sent commands of its own. Clearing them leaves only what SelectDrive sends.
  for (FakeDrive* d : {&usb, &sata, &firewire}) d->commands.clear();
  for (std::int16_t i = 0; i < 3; ++i) ASSERT_TRUE(device_.SelectDrive(i));

  const CommandBlock wakeUp{0xE0, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Exactly one wake-up command is expected for USB and for FireWire. The SATA drive has no bridge
  // to wake and must receive nothing.
  EXPECT_EQ(usb.commands, std::vector<CommandBlock>{wakeUp});
  EXPECT_EQ(firewire.commands, std::vector<CommandBlock>{wakeUp});
  EXPECT_TRUE(sata.commands.empty());
}

TEST_F(DriveTableTest, IdentityReadsOnlyWhatTheDriveSent) {
  host_.Add("/dev/sr0");
  device_.DiscoverDrives(host_);
  ASSERT_TRUE(device_.SelectDrive(0));
  auto transport = std::make_unique<ScriptedTransport>("short");
  // The drive claims the whole allocation, but its own length field says 36.
  std::vector<std::uint8_t> reply(96, 'Z');
  // The first 36 bytes are spaces and the rest keep 'Z', so any read past the valid part shows up
  // in the text fields.
  std::fill_n(reply.begin(), 36, std::uint8_t{' '});
  reply[0] = 0x05;
  // The length byte counts what follows the first five bytes: 5 + 31 = 36 valid bytes.
  reply[4] = 31;
  transport->Push(ScriptedReply::Good(reply));
  device_.AttachTransport(std::move(transport));
  EXPECT_TRUE(device_.ReadIdentity());
  // Vendor-specific data starts at byte 36, just past the valid length, so it is empty. The
  // revision, bytes 32 to 35, lies inside and keeps its four spaces.
  EXPECT_EQ(device_.Identity().VendorSpecific, "");
  EXPECT_EQ(device_.Identity().Revision, "    ");
}

TEST(DriveTypeNames, PadsTheFirstTwelveToNineCharacters) {
  for (std::uint8_t code = 0; code < 12; ++code) EXPECT_EQ(DriveTypeName(code).size(), 9U);
  EXPECT_EQ(DriveTypeName(kDriveCdRom), "CD-ROM   ");
  EXPECT_EQ(DriveTypeName(kDriveDvdAll), "TRIVANTEX");
  // Ten characters long, so this code lies outside the padded first twelve.
  EXPECT_EQ(DriveTypeName(kDriveUniWriter), "UNI-WRITER");
  // A code without a name gives a padded fallback of nine characters.
  EXPECT_EQ(DriveTypeName(200), "UNKNOWN  ");
}

}  // namespace
}  // namespace corvantis
