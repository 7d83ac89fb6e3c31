/*
 * Checks the device's standard command methods byte by byte against a scripted transport, and the
 * helpers that read replies and convert disc addresses. In the command tests a reply is pushed,
 * the method is called, and the recorded block, direction and length are compared with the
 * expected ones. Methods that derive a length, ask twice or refuse a request have tests of their
 * own. The address conversions are static and are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "drive/atapi_device.h"
#include "scripted_device.h"

namespace corvantis {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One method call and the command it must produce. Bytes left out at the end of cdb are 0, so a
// bit set in the wrong place shows up as a difference.
struct BuilderCase {
  const char* name;
  std::function<bool(AtapiDevice&)> send;
  CommandBlock cdb;
  DataDirection direction;
  // Data bytes, not blocks: Read10 of 2 blocks gives 2 * 2048 = 4096.
  std::uint32_t length;
};

class StandardCommandsTest : public ScriptedDeviceTest {};

// Flags that share a byte are tried together and then mostly one at a time, as swapped bits cannot
// be seen while both are set.
TEST_F(StandardCommandsTest, EveryBuilderSendsItsExactBlock) {
  using D = DataDirection;
  // Several rows pass values too wide for their field, to show that they are cut and do not spill
  // into neighbouring bits. StartStopUnit keeps the low four bits of 0x13, giving 0x30, and adds
  // 0x02 and 0x01 for 0x33. ModeSense10 keeps two bits of 7 and six of 0x7A: 0xC0 | 0x3A = 0xFA.
  // For Inquiry, 0x1FF is cut to 0xFF in the block and the transfer length is 255 too, so both
  // agree.
  const std::vector<BuilderCase> cases = {
      {"TestUnitReady", [](AtapiDevice& d) { return d.TestUnitReady(); }, {0x00}, D::NoData, 0},
      {"RequestSense",
       [](AtapiDevice& d) { return d.RequestSense(18, 0x40); },
       {0x03, 0, 0, 0, 18, 0x40},
       D::DataIn,
       18},
      {"Inquiry extended",
       [](AtapiDevice& d) { return d.Inquiry(false, false, 0, 96, 0xC0); },
       {0x12, 0, 0, 0, 0x60, 0xC0},
       D::DataIn,
       96},
      {"Inquiry EVPD page, length cut to 8 bits",
       [](AtapiDevice& d) { return d.Inquiry(true, true, 0x80, 0x1FF); },
       {0x12, 0x03, 0x80, 0, 0xFF, 0},
       D::DataIn,
       255},
      {"Inquiry CmdDt alone",
       [](AtapiDevice& d) { return d.Inquiry(true, false, 0x5A, 36); },
       {0x12, 0x02, 0x5A, 0, 36, 0},
       D::DataIn,
       36},
      {"Inquiry EVPD alone",
       [](AtapiDevice& d) { return d.Inquiry(false, true, 0x83, 36); },
       {0x12, 0x01, 0x83, 0, 36, 0},
       D::DataIn,
       36},
      {"StartStopUnit",
       [](AtapiDevice& d) { return d.StartStopUnit(true, 0x13, true, true); },
       {0x1B, 0x01, 0, 0, 0x33},
       D::NoData,
       0},
      {"StartStopUnit immediate alone",
       [](AtapiDevice& d) { return d.StartStopUnit(true, 0, false, false); },
       {0x1B, 0x01, 0, 0, 0x00},
       D::NoData,
       0},
      {"StartStopUnit start alone",
       [](AtapiDevice& d) { return d.StartStopUnit(false, 0, false, true); },
       {0x1B, 0, 0, 0, 0x01},
       D::NoData,
       0},
      {"Eject", [](AtapiDevice& d) { return d.Eject(false); }, {0x1B, 0, 0, 0, 0x02}, D::NoData, 0},
      {"PreventAllow",
       [](AtapiDevice& d) { return d.PreventAllowMediumRemoval(true, true, 7); },
       {0x1E, 0, 0, 0, 0x03, 7},
       D::NoData,
       0},
      {"PreventAllow prevent alone",
       [](AtapiDevice& d) { return d.PreventAllowMediumRemoval(true, false); },
       {0x1E, 0, 0, 0, 0x01, 0},
       D::NoData,
       0},
      {"PreventAllow persistent alone",
       [](AtapiDevice& d) { return d.PreventAllowMediumRemoval(false, true); },
       {0x1E, 0, 0, 0, 0x02, 0},
       D::NoData,
       0},
      {"ReadFormatCapacities",
       [](AtapiDevice& d) { return d.ReadFormatCapacities(0x0102, 9); },
       {0x23, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 9},
       D::DataIn,
       0x0102},
      {"ReadCapacity", [](AtapiDevice& d) { return d.ReadCapacity(); }, {0x25}, D::DataIn, 8},
      {"Read10 FUA",
       [](AtapiDevice& d) { return d.Read10(true, 0xA1B2C3D4, 2, 5); },
       {0x28, 0x08, 0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 2, 5},
       D::DataIn,
       4096},
      {"SynchronizeCache",
       [](AtapiDevice& d) { return d.SynchronizeCache(true, 0x10203, 9, 0x40); },
       {0x35, 0x02, 0, 0x01, 0x02, 0x03, 0, 0, 9, 0x40},
       D::NoData,
       0},
      {"ReadTocPmaAtip",
       [](AtapiDevice& d) { return d.ReadTocPmaAtip(true, 0x14, 0xAA, 0xFF00); },
       {0x43, 0x02, 0x04, 0, 0, 0, 0xAA, 0xFF, 0x00, 0},
       D::DataIn,
       0xFF00},
      {"ReadTocPmaAtip LBA form",
       [](AtapiDevice& d) { return d.ReadTocPmaAtip(false, 4, 0, 256); },
       {0x43, 0, 0x04, 0, 0, 0, 0, 0x01, 0x00, 0},
       D::DataIn,
       256},
      {"GetConfiguration",
       [](AtapiDevice& d) { return d.GetConfiguration(6, 0xFF22, 8); },
       {0x46, 0x02, 0xFF, 0x22, 0, 0, 0, 0, 8, 0},
       D::DataIn,
       8},
      {"GetEventStatusNotification",
       [](AtapiDevice& d) { return d.GetEventStatusNotification(true, 0x10, 8); },
       {0x4A, 0x01, 0, 0, 0x10, 0, 0, 0, 8, 0},
       D::DataIn,
       8},
      {"GetEventStatusNotification not polled",
       [](AtapiDevice& d) { return d.GetEventStatusNotification(false, 0x04, 8); },
       {0x4A, 0x00, 0, 0, 0x04, 0, 0, 0, 8, 0},
       D::DataIn,
       8},
      {"ReadDiscInformation",
       [](AtapiDevice& d) { return d.ReadDiscInformation(512); },
       {0x51, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0},
       D::DataIn,
       512},
      {"ReadTrackInformation",
       [](AtapiDevice& d) { return d.ReadTrackInformation(5, 0x01020304, 36); },
       {0x52, 0x01, 0x01, 0x02, 0x03, 0x04, 0, 0, 36, 0},
       D::DataIn,
       36},
      {"ModeSelect10 saved",
       [](AtapiDevice& d) { return d.ModeSelect10(true, 0x104, 3); },
       {0x55, 0x11, 0, 0, 0, 0, 0, 0x01, 0x04, 3},
       D::DataOut,
       0x104},
      {"ModeSelect10 not saved",
       [](AtapiDevice& d) { return d.ModeSelect10(false, 8); },
       {0x55, 0x10, 0, 0, 0, 0, 0, 0, 8, 0},
       D::DataOut,
       8},
      {"ModeSense10",
       [](AtapiDevice& d) { return d.ModeSense10(true, 0x7, 0x7A, 240); },
       {0x5A, 0x08, 0xFA, 0, 0, 0, 0, 0, 240, 0},
       D::DataIn,
       240},
      {"ModeSense10 with block descriptors",
       [](AtapiDevice& d) { return d.ModeSense10(false, 0, 0x2A, 42); },
       {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 42, 0},
       D::DataIn,
       42},
      {"CloseTrackSession",
       [](AtapiDevice& d) { return d.CloseTrackSession(true, 0xA, 0x1234); },
       {0x5B, 0x01, 0x02, 0, 0x12, 0x34},
       D::NoData,
       0},
      {"CloseTrackSessionBits",
       [](AtapiDevice& d) { return d.CloseTrackSessionBits(false, true, true, 3, 1); },
       {0x5B, 0, 0x03, 0, 0, 3, 0, 0, 0, 1},
       D::NoData,
       0},
      {"CloseTrackSessionBits track alone",
       [](AtapiDevice& d) { return d.CloseTrackSessionBits(true, true, false, 2); },
       {0x5B, 0x01, 0x01, 0, 0, 2},
       D::NoData,
       0},
      {"CloseTrackSessionBits session alone",
       [](AtapiDevice& d) { return d.CloseTrackSessionBits(false, false, true, 2); },
       {0x5B, 0, 0x02, 0, 0, 2},
       D::NoData,
       0},
      {"Write12",
       [](AtapiDevice& d) { return d.Write12(true, 0x11223344, 3, true, false, 2, 2048); },
       {0xAA, 0x08, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 3, 0x80, 2},
       D::DataOut,
       6144},
      {"Write12 reserved bit alone",
       [](AtapiDevice& d) { return d.Write12(false, 7, 1, false, true, 0, 2048); },
       {0xAA, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0x40, 0},
       D::DataOut,
       2048},
      {"ReadDiscStructure",
       [](AtapiDevice& d) { return d.ReadDiscStructure(0x11, 0xDEADBEEF, 1, 0x10, 2048, 7, 9); },
       {0xAD, 0x01, 0xDE, 0xAD, 0xBE, 0xEF, 1, 0x10, 0x08, 0x00, 0xC0, 9},
       D::DataIn,
       2048},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one device, and OnlyCommand expects exactly one recorded command, so those of
    // the row before must go.
    script_->ClearCommands();
    script_->Push(ScriptedReply::Good());
    EXPECT_TRUE(c.send(device_));
    const RecordedCommand& sent = OnlyCommand();
    EXPECT_EQ(sent.cdb, c.cdb);
    EXPECT_EQ(sent.direction, c.direction);
    EXPECT_EQ(sent.length, c.length);
  }
}

// The block count lands in bytes 7 and 8 with the high byte first, and the length is 16 * 2048 =
// 32768.
TEST_F(StandardCommandsTest, Read10OfSixteenBlocks) {
  script_->Push(ScriptedReply::Good());
  EXPECT_TRUE(device_.Read10(false, 0x12345, 16));
  const CommandBlock expected{0x28, 0x00, 0x00, 0x01, 0x23, 0x45,
                              0x00, 0x00, 0x10, 0x00, 0x00, 0x00};
  EXPECT_EQ(OnlyCommand().cdb, expected);
  EXPECT_EQ(OnlyCommand().length, 32768U);
}

// A transfer larger than the buffer makes it grow to exactly the size needed: 100 * 2048 = 204800
// bytes in, 70 * 2048 = 143360 bytes out. Pointers from InBuffer or OutBuffer should be fetched
// again after such a call.
TEST_F(StandardCommandsTest, LargeReadAndWriteGrowTheirBuffers) {
  script_->Push(ScriptedReply::Good()).Push(ScriptedReply::Good());
  EXPECT_TRUE(device_.Read10(false, 0, 100));  // 204800 bytes, more than the initial buffer
  EXPECT_EQ(device_.InBufferCapacity(), 204800U);
  EXPECT_TRUE(device_.Write12(false, 0, 70, false, false, 0, 2048));
  EXPECT_EQ(device_.OutBufferCapacity(), 143360U);
  // Index 1 is the write, as the read was recorded first; the whole grown buffer must reach the
  // transport.
  EXPECT_EQ(script_->Commands()[1].dataOut.size(), 143360U);
}

// A length of -1 means that it is taken from the list in the output buffer. The first two bytes
// hold the number of bytes after them, so 0x001A = 26 gives 26 + 2 = 28, used for the block, the
// transfer and the data sent alike.
TEST_F(StandardCommandsTest, ModeSelectTakesItsLengthFromTheParameterList) {
  device_.OutBuffer()[0] = 0x00;
  device_.OutBuffer()[1] = 0x1A;
  script_->Push(ScriptedReply::Good());
  EXPECT_TRUE(device_.ModeSelect10(false, -1));
  EXPECT_EQ(OnlyCommand().length, 28U);
  EXPECT_EQ(OnlyCommand().cdb[1], 0x10);
  EXPECT_EQ(OnlyCommand().cdb[8], 28);
  EXPECT_EQ(OnlyCommand().dataOut.size(), 28U);
}

// A length that does not fit its field must be refused before anything reaches the drive, as a cut
// value would describe a different transfer.
TEST_F(StandardCommandsTest, RequestsThatCannotBeDescribedAreNotSent) {
  device_.OutBuffer()[0] = 0xFF;
  device_.OutBuffer()[1] = 0xFF;  // 65537 bytes: longer than the 16-bit length field
  EXPECT_FALSE(device_.ModeSelect10(false, -1));
  // Only -1 asks for the length from the list; another negative number is refused.
  EXPECT_FALSE(device_.ModeSelect10(false, -5));
  // 0x10000 * 0x10000 is 2^32, which would wrap to 0 in a 32-bit length.
  EXPECT_FALSE(device_.Write12(false, 0, 0x10000, false, false, 0, 0x10000));  // 4 GiB
  // No replies were pushed, since none of the three calls may get as far as the transport.
  EXPECT_TRUE(script_->Commands().empty());
  EXPECT_NE(device_.LastRefusalReason().find("command AAh was not sent"), std::string::npos);
}

// lengthsAsked lists the transfer length of each request in order, so it also fixes how many are
// sent.
struct FeatureCase {
  const char* name;
  std::vector<ScriptedReply> replies;
  std::uint16_t feature;
  bool expected;
  std::vector<std::uint32_t> lengthsAsked;
};

// HasFeature asks twice: first for the 8-byte header, then for the full length the header
// announces. The announced number leaves out its own four bytes, so 12 leads to a second request
// of 12 + 4 = 16, and 4 to one of 8.
TEST_F(StandardCommandsTest, HasFeature) {
  const Bytes headerOnly{0, 0, 0, 4, 0, 0, 0, 0};
  const Bytes withDescriptor{0, 0, 0, 12, 0, 0, 0, 0x10, 0xFF, 0x22, 0x01, 0x04, 1, 2, 3, 4};
  // Well formed, but its descriptor carries code 0x002F; the code has to be compared, as getting a
  // descriptor is not enough.
  const Bytes otherFeature{0, 0, 0, 12, 0, 0, 0, 0x10, 0x00, 0x2F, 0x01, 0x04, 1, 2, 3, 4};
  // A data length of 0 or a failed first request ends the query after one command. Feature 0 with
  // a bare header must give false, although zeros would match its code. An announced 0xFFFFFFFF
  // would wrap when 4 is added, so the second request is held at 0xFFFF, the most the 16-bit field
  // can carry.
  const std::vector<FeatureCase> cases = {
      {"descriptor present",
       {ScriptedReply::Good(withDescriptor), ScriptedReply::Good(withDescriptor)},
       0xFF22,
       true,
       {8, 16}},
      {"header only",
       {ScriptedReply::Good(headerOnly), ScriptedReply::Good(headerOnly)},
       0xFF22,
       false,
       {8, 8}},
      {"header only, feature 0",
       {ScriptedReply::Good(headerOnly), ScriptedReply::Good(headerOnly)},
       0x0000,
       false,
       {8, 8}},
      {"data length 0", {ScriptedReply::Good(Bytes(8, 0))}, 0xFF22, false, {8}},
      {"next feature reported instead",
       {ScriptedReply::Good(otherFeature), ScriptedReply::Good(otherFeature)},
       0x002A,
       false,
       {8, 16}},
      {"first request fails", {ScriptedReply::CheckCondition(5, 0x20, 0)}, 0xFF22, false, {8}},
      {"second request fails",
       {ScriptedReply::Good(withDescriptor), ScriptedReply::CheckCondition(5, 0x24, 0)},
       0xFF22,
       false,
       {8, 16}},
      {"announced length beyond the field",
       {ScriptedReply::Good({0xFF, 0xFF, 0xFF, 0xFF}), ScriptedReply::Good(withDescriptor)},
       0xFF22,
       true,
       {8, 0xFFFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    script_->ClearCommands();
    // The filler makes sure that an answer comes from the reply itself and not from zeros or from
    // a descriptor left by the row before.
    std::fill_n(device_.InBuffer(), 16, std::uint8_t{0xEE});  // stale bytes of an earlier reply
    for (const auto& reply : c.replies) script_->Push(reply);
    EXPECT_EQ(device_.HasFeature(c.feature), c.expected);
    std::vector<std::uint32_t> asked;
    for (const auto& command : script_->Commands()) {
      EXPECT_EQ(command.cdb[0], 0x46);
      EXPECT_EQ(command.cdb[1], 0x02);
      EXPECT_EQ(command.cdb[2] << 8 | command.cdb[3], c.feature);
      asked.push_back(command.length);
    }
    EXPECT_EQ(asked, c.lengthsAsked);
    // A reply left over would be handed to the next row's first request and upset its result.
    EXPECT_EQ(script_->PendingReplies(), 0U);
  }
}

// The readers take a byte offset into the input buffer and put the high byte first. A field must
// lie wholly inside the buffer: the last valid offset is size - 4 for four bytes, size - 3 for
// three and size - 2 for two. One step further gives 0, not a value made of the bytes still
// inside.
TEST_F(StandardCommandsTest, ReadersStayInsideTheBuffer) {
  const std::uint32_t size = device_.InBufferCapacity();
  std::uint8_t* in = device_.InBuffer();
  // Different values at both ends, so that a wrong offset or byte order changes the result.
  in[0] = 0x12;
  in[1] = 0x34;
  in[2] = 0x56;
  in[3] = 0x78;
  in[size - 4] = 0xA1;
  in[size - 3] = 0xB2;
  in[size - 2] = 0xC3;
  in[size - 1] = 0xD4;
  EXPECT_EQ(device_.GetBe32(0), 0x12345678U);
  EXPECT_EQ(device_.GetBe24(1), 0x345678U);
  EXPECT_EQ(device_.GetBe16(2), 0x5678U);
  EXPECT_EQ(device_.GetBe32(size - 4), 0xA1B2C3D4U);
  EXPECT_EQ(device_.GetBe24(size - 3), 0xB2C3D4U);
  EXPECT_EQ(device_.GetBe16(size - 2), 0xC3D4U);
  EXPECT_EQ(device_.GetByte(size - 1), 0xD4U);
  // Fields that reach past the end read as 0.
  EXPECT_EQ(device_.GetBe32(size - 3), 0U);
  EXPECT_EQ(device_.GetBe24(size - 2), 0U);
  EXPECT_EQ(device_.GetBe16(size - 1), 0U);
  EXPECT_EQ(device_.GetByte(size), 0U);
  // Adding the field's width to the largest offset wraps round to a small number, 3 for four
  // bytes, so a bounds check written as a plain sum would let it through.
  EXPECT_EQ(device_.GetBe32(static_cast<std::size_t>(-1)), 0U);
  EXPECT_EQ(device_.GetBe16(static_cast<std::size_t>(-1)), 0U);
}

// There are 75 frames to a second, and address 0 lies two seconds, or 150 frames, after 0:00:00.
// So 100:01:74 is (100 * 60 + 1) * 75 + 74 - 150 = 449999, and 0:00:00 is -150.
TEST(MsfTest, KnownAddresses) {
  EXPECT_EQ(AtapiDevice::MsfToLba(0, 2, 0), 0);
  EXPECT_EQ(AtapiDevice::MsfToLba(0, 0, 0), -150);
  EXPECT_EQ(AtapiDevice::MsfToLba(100, 1, 74), 449999);
  const Msf start = AtapiDevice::LbaToMsf(0);
  EXPECT_EQ(start.Minute, 0);
  EXPECT_EQ(start.Second, 2);
  EXPECT_EQ(start.Frame, 0);
  const Msf end = AtapiDevice::LbaToMsf(449999);
  EXPECT_EQ(end.Minute, 100);
  EXPECT_EQ(end.Second, 1);
  EXPECT_EQ(end.Frame, 74);
}

// Starts at the lowest address, -150 for 0:00:00, and ends at 255:59:74, which is (255 * 60 + 59)
// * 75 + 74 - 150 = 1151849.
TEST(MsfTest, RoundTripOverTheWholeRange) {
  const std::int32_t last = AtapiDevice::MsfToLba(255, 59, 74);
  ASSERT_EQ(last, 1151849);
  std::int32_t failures = 0;
  for (std::int32_t lba = -150; lba <= last; ++lba) {
    const Msf msf = AtapiDevice::LbaToMsf(lba);
    // The ranges are checked as well, because a time such as 0:00:150 would convert back to the
    // right address without being a valid one.
    if (AtapiDevice::MsfToLba(msf.Minute, msf.Second, msf.Frame) != lba || msf.Second > 59 ||
        msf.Frame > 74) {
      // Names only the first four bad addresses, as a broken formula could fail more than a
      // million times; the total is checked after the loop.
      if (++failures < 5) ADD_FAILURE() << "address " << lba;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace corvantis
