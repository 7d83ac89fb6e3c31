/*
 * Checks the free helper functions behind the device scan with literal values, so no device tree
 * or manager is needed. The text tests cover hexadecimal IDs, instance IDs and GUIDs, mostly at
 * the edge between accepted and rejected input. The range tests cover how address ranges are
 * sorted into blocks, how mode bits are reduced and named, and how a SCSI address becomes a sort
 * key.
 */
#include "hostdev/device_manager.h"

#include <gtest/gtest.h>

namespace corvantis {
namespace {

// One 0x or 0X may lead, and at least one hexadecimal digit must follow. An x further in, as in
// "10x2" or "0x0x1", or a space makes the text invalid.
TEST(DeviceManagerTextTest, IsHexTextTakesALeadingPrefixOnly) {
  const struct {
    const char* text;
    bool hex;
  } cases[] = {
      {"0x1F0", true}, {"1f0", true},    {"0X8086", true}, {"8086", true},
      {"0x", false},   {"", false},      {"10x2", false},  {"0xg1", false},
      {"x86", false},  {"0x0x1", false}, {"12 3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsHexText(c.text), c.hex);
  }
}

// Keys and digits match in either case. The bus name at the front decides which keys count, and
// one bad half clears the pair, so a caller never gets a vendor without its product.
TEST(DeviceManagerTextTest, VendorAndProductFromInstanceIds) {
  const struct {
    const char* id;
    VendorProduct ids;
  } cases[] = {
      {"PCI\\VEN_8086&DEV_7010&SUBSYS_11001AF4&REV_00\\3&13C0B0C5&0&09", {0x8086, 0x7010}},
      {"pci\\ven_1af4&dev_1004&subsys_00081af4", {0x1AF4, 0x1004}},
      {"USB\\VID_13FD&PID_0840\\5&2F7A1C0&0&4", {0x13FD, 0x0840}},
      // One of the two not hexadecimal: both 0.
      {"PCI\\VEN_80G6&DEV_7010", {0, 0}},
      {"USB\\VID_13FD&PID_08Z0", {0, 0}},
      // VID_/PID_ count only in a USB ID.
      {"HID\\VID_046D&PID_C52B", {0, 0}},
      {"IDE\\CDROMQEMU_DVD-ROM_____________________2.5+____", {0, 0}},
      {"PCIIDE\\IDECHANNEL\\4&2617AEAE&0&0", {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(ParseInstanceIdIds(c.id), c.ids);
  }
}

TEST(DeviceManagerTextTest, HexIdsAsSysfsWritesThem) {
  EXPECT_EQ(ParseHexId("0x8086"), 0x8086);
  EXPECT_EQ(ParseHexId("13fd"), 0x13FD);
  // Five digits do not fit a 16-bit ID; the result is empty rather than cut down to 0x2345. The
  // next text has a letter O in place of a zero.
  EXPECT_EQ(ParseHexId("0x12345"), std::nullopt);
  EXPECT_EQ(ParseHexId("8O86"), std::nullopt);
}

// The first three fields are stored with the low byte first, so 4D36E965 becomes 65 E9 36 4D and
// 11CE becomes CE 11, while the last eight bytes keep the order of the text. Braces are optional,
// but a missing digit or a wrong separator gives no value.
TEST(DeviceManagerTextTest, GuidTextInMemoryOrder) {
  const Guid cdrom{0x65, 0xE9, 0x36, 0x4D, 0x25, 0xE3, 0xCE, 0x11,
                   0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18};
  EXPECT_EQ(ParseGuidText("{4D36E965-E325-11CE-BFC1-08002BE10318}"), cdrom);
  EXPECT_EQ(ParseGuidText("4d36e965-e325-11ce-bfc1-08002be10318"), cdrom);
  EXPECT_EQ(ParseGuidText("{4D36E965-E325-11CE-BFC1-08002BE1031}"), std::nullopt);
  EXPECT_EQ(ParseGuidText("{4D36E965+E325-11CE-BFC1-08002BE10318}"), std::nullopt);
}

TEST(DeviceManagerRangeTest, CommandBlocksControlBlocksAndMemory) {
  // The same object collects all the calls below, so their order matters: a control block is
  // stored at the index of the command block added before it.
  tMyIOResource r;
  EXPECT_FALSE(AddAllocatedRange(r, false, 0x3F6, 0x3F6));  // a control block needs a command block
  EXPECT_TRUE(AddAllocatedRange(r, false, 0x1F0, 0x1F7));   // 8 bytes: command block
  EXPECT_TRUE(AddAllocatedRange(r, false, 0x3F6, 0x3F6));   // 1 byte: its control block
  EXPECT_TRUE(AddAllocatedRange(r, false, 0xC000, 0xC007));
  EXPECT_TRUE(AddAllocatedRange(r, false, 0xC008, 0xC00B));   // 4 bytes: control block
  EXPECT_FALSE(AddAllocatedRange(r, false, 0xC040, 0xC04F));  // 16 bytes (bus master): neither
  EXPECT_FALSE(AddAllocatedRange(r, false, 0, 0x7));          // zero base
  EXPECT_TRUE(AddAllocatedRange(r, true, 0xFEA1A000, 0xFEA1AFFF));
  ASSERT_EQ(r.PortCount, 2);
  EXPECT_EQ(r.IO_Addr[0].IOD_Alloc_Base, 0x1F0u);
  EXPECT_EQ(r.Control_Addr[0].IOD_Alloc_Base, 0x3F6u);
  EXPECT_EQ(r.IO_Addr[1].IOD_Alloc_End, 0xC007u);
  EXPECT_EQ(r.Control_Addr[1].IOD_Alloc_Base, 0xC008u);
  EXPECT_EQ(r.Control_Addr[1].IOD_Alloc_End, 0xC00Bu);
  ASSERT_EQ(r.MemCount, 1);
  EXPECT_EQ(r.Mem_Addr[0].IOD_Alloc_Base, 0xFEA1A000u);
  // Six of a kind at most.
  for (std::uint64_t i = 0; i < 6; ++i)
    AddAllocatedRange(r, true, 0x10000 * (i + 1), 0x10000 * (i + 1) + 0xFF);
  // One memory range was there already, so only five of the six new ones fit. Index 5 is the one
  // with i = 4, at 0x50000.
  EXPECT_EQ(r.MemCount, 6);
  EXPECT_EQ(r.Mem_Addr[5].IOD_Alloc_Base, 0x50000u);
}

TEST(DeviceManagerRangeTest, HighestSetBitValue) {
  EXPECT_EQ(HighestSetBitValue(0), 0u);
  EXPECT_EQ(HighestSetBitValue(1), 1u);
  // The highest bit of 0x0001C41F is bit 16; the lower ones are dropped.
  EXPECT_EQ(HighestSetBitValue(0x0001C41F), 0x00010000u);
  EXPECT_EQ(HighestSetBitValue(0x80000001), 0x80000000u);
  // All ones is passed through unchanged and not reduced to 0x80000000.
  EXPECT_EQ(HighestSetBitValue(0xFFFFFFFF), 0xFFFFFFFFu);
}

TEST(DeviceManagerRangeTest, TimingModeNames) {
  EXPECT_EQ(TimingModeName(0), "");
  EXPECT_EQ(TimingModeName(0x1), "PIO 0");
  EXPECT_EQ(TimingModeName(0x10), "PIO 4");
  EXPECT_EQ(TimingModeName(0x20), "SWDMA 0");
  EXPECT_EQ(TimingModeName(0x400), "MWDMA 2");
  EXPECT_EQ(TimingModeName(0x800), "UDMA 0");
  EXPECT_EQ(TimingModeName(0x40000), "UDMA 7");
  // Only a single known bit has a name. Bit 19 lies past UDMA 7, and 0x410 has two bits set, so
  // both come back as eight hexadecimal digits.
  EXPECT_EQ(TimingModeName(0x80000), "0x00080000");
  EXPECT_EQ(TimingModeName(0x410), "0x00000410");
}

TEST(DeviceManagerRangeTest, ScsiAddressKey) {
  // After the length, which does not enter the key, each field takes one hexadecimal digit: port
  // 1, path 2, target 3, LUN 4.
  EXPECT_EQ(ScsiAddressKey({8, 1, 2, 3, 4}), 0x1234u);
  // Target 16 overflows its digit: 16 x 16 = 256, the same as path 1 with target 0.
  EXPECT_EQ(ScsiAddressKey({8, 0, 0, 16, 0}), ScsiAddressKey({8, 0, 1, 0, 0}));
}

}  // namespace
}  // namespace corvantis
