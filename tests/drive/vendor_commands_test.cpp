#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "drive/atapi_device.h"
#include "support/media_device.h"

namespace corvantis {
namespace {

using Bytes = std::vector<std::uint8_t>;
using D = DataDirection;

class VendorCommandsTest : public MediaDeviceTest {};

struct BuilderCase {
  const char* name;
  std::function<bool(AtapiDevice&)> send;
  CommandBlock cdb;
  DataDirection direction;
  std::uint32_t length;
};

TEST_F(VendorCommandsTest, EveryBuilderSendsItsExactBlock) {
  const std::vector<BuilderCase> cases = {
      {"StartDiscErase quick",
       [](AtapiDevice& d) { return d.StartDiscErase(true, 1); },
       {0xDC, 0x01, 0x01},
       D::NoData,
       0},
      {"StartDiscErase type cut to 2 bits",
       [](AtapiDevice& d) { return d.StartDiscErase(false, 0xFE); },
       {0xDC, 0x00, 0x02},
       D::NoData,
       0},
      {"EraseRange flag A",
       [](AtapiDevice& d) { return d.EraseRange(0x20000, 0x10000, false, true); },
       {0xDF, 0x1A, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x80, 0x00},
       D::NoData,
       0},
      {"EraseRange both flags",
       [](AtapiDevice& d) { return d.EraseRange(0xFF010203, 0xA0B0C0D0, true, true); },
       {0xDF, 0x1A, 0xFF, 0x01, 0x02, 0x03, 0xA0, 0xB0, 0xC0, 0xD0, 0xA0, 0x00},
       D::NoData,
       0},
      {"EraseRangeMsf first track",
       [](AtapiDevice& d) { return d.EraseRangeMsf(0, 2256, true, 0); },
       {0xDF, 0x1A, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x08, 0xD0, 0x80, 0x00},
       D::NoData,
       0},
      {"EraseRangeMsf lead-out range",
       [](AtapiDevice& d) { return d.EraseRangeMsf(449999 - 450, 451, false, 0xFF); },
       {0xDF, 0x1A, 0xFF, 99, 55, 74, 0x00, 0x00, 0x01, 0xC3, 0x00, 0x00},
       D::NoData,
       0},
      {"ReadExtensionId",
       [](AtapiDevice& d) { return d.ReadExtensionId(); },
       {0xF3, 0x0E, 0x02},
       D::DataIn,
       16},
      {"ExternalSelectCommand",
       [](AtapiDevice& d) { return d.ExternalSelectCommand(); },
       {0xE0, 0x00, 0x01},
       D::NoData,
       0},
  };
  fake_.Answer(0xF3U << 24, Bytes(16, 'I'));
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(c.name);
    script_->ClearCommands();
    c.send(device_);
    ASSERT_EQ(script_->Commands().size(), 1U);
    EXPECT_EQ(OnlyCommand().cdb, c.cdb);
    EXPECT_EQ(OnlyCommand().direction, c.direction);
    EXPECT_EQ(OnlyCommand().length, c.length);
  }
}

TEST_F(VendorCommandsTest, EraseRangeSupportComesFromTheOutOfRangeProbe) {
  struct Case {
    const char* name;
    ScriptedReply answer;
    bool supported;
  };
  const std::vector<Case> cases = {
      {"address out of range", ScriptedReply::CheckCondition(5, 0x21, 0), true},
      {"unknown operation code", ScriptedReply::CheckCondition(5, 0x20, 0), false},
      {"out of range, other qualifier", ScriptedReply::CheckCondition(5, 0x21, 1), false},
      {"probe accepted", ScriptedReply::Good(), false},
      {"refused by the system", ScriptedReply::Refused(SystemRefusal::CommandFiltered), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_->ClearCommands();
    script_->Push(c.answer);
    EXPECT_EQ(device_.IsEraseRangeSupported(), c.supported);
    const CommandBlock probe = {0xDF, 0x1A, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(OnlyCommand().cdb, probe);
  }
}

TEST_F(VendorCommandsTest, ExtensionIdNeedsEightBytes) {
  ScriptedReply shortReply = ScriptedReply::Good(Bytes(16, 'A'));
  shortReply.transferred = 7;
  script_->Push(shortReply);
  EXPECT_FALSE(device_.ReadExtensionId());
  script_->Push(ScriptedReply::Good(Bytes{'E', 'X', 'T', '0', '0', '0', '0', '1'}));
  EXPECT_TRUE(device_.ReadExtensionId());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(device_.InBuffer()), 8), "EXT00001");
}

TEST_F(VendorCommandsTest, LabelCapableIsTheVendorFeature) {
  Bytes feature(12, 0);
  reply::PutBe(feature, 0, 8, 4);
  reply::PutBe(feature, 8, 0xFF22, 2);
  fake_.Answer(FakeMmcDrive::Configuration(2, 0xFF22), feature);
  EXPECT_TRUE(device_.IsLabelCapable());
  fake_.Answer(FakeMmcDrive::Configuration(2, 0xFF22), reply::Profile(0x0011));
  EXPECT_FALSE(device_.IsLabelCapable());
}

TEST_F(VendorCommandsTest, LabelRowLimitAndTrayStateReadTheirPages) {
  Bytes labelPage = reply::ModePage(0x35, 156);
  reply::PutBe(labelPage, 38, 0x0C80, 2);
  Bytes trayPage = reply::ModePage(0x3D, 32);
  trayPage[10] = 0xF3;

  fake_.Answer(FakeMmcDrive::ModeSense(0x35), labelPage)
      .Answer(FakeMmcDrive::ModeSense(0x3D), trayPage);
  EXPECT_EQ(device_.LabelRowLimit(), 0x0C80);
  EXPECT_EQ(device_.VendorTrayState(), 3);
  const RecordedCommand& sense = script_->Commands().front();
  EXPECT_EQ(sense.cdb, (CommandBlock{0x5A, 0, 0x35, 0, 0, 0, 0, 0x00, 0xFE, 0}));

  // Another page code in byte 8, a short answer, no page: the fall-backs.
  Bytes otherPage = labelPage;
  otherPage[8] = 0x36;
  fake_.Answer(FakeMmcDrive::ModeSense(0x35), otherPage);
  EXPECT_EQ(device_.LabelRowLimit(), 0);
  ScriptedReply cut = ScriptedReply::Good(labelPage);
  cut.transferred = 39;
  fake_.Answer(FakeMmcDrive::ModeSense(0x35), cut);
  EXPECT_EQ(device_.LabelRowLimit(), 0);
  fake_.Refuse(FakeMmcDrive::ModeSense(0x35));
  EXPECT_EQ(device_.LabelRowLimit(), 0);

  ScriptedReply shortTray = ScriptedReply::Good(trayPage);
  shortTray.transferred = 10;
  fake_.Answer(FakeMmcDrive::ModeSense(0x3D), shortTray);
  EXPECT_EQ(device_.VendorTrayState(), 127);
  fake_.Refuse(FakeMmcDrive::ModeSense(0x3D));
  EXPECT_EQ(device_.VendorTrayState(), 127);
}

TEST_F(VendorCommandsTest, LabelFlashProbeWalksPages20To3E) {
  // No page matches: 31 pages asked, in order, allocation 252.
  EXPECT_EQ(device_.FindLabelFlashPage(), 0);
  ASSERT_EQ(script_->Commands().size(), 31U);
  for (std::size_t i = 0; i < 31; ++i) {
    EXPECT_EQ(script_->Commands()[i].cdb[2], 0x20 + i);
    EXPECT_EQ(script_->Commands()[i].length, 252U);
  }

  // Pages that answer with another length or another page code do not count.
  Bytes mark(0xC8, 0);
  mark[1] = 0xC6;
  Bytes wrongCode = mark;
  wrongCode[8] = 0x21;
  Bytes wrongLength = reply::ModePage(0x24, 100);
  Bytes good = mark;
  good[8] = 0x80 | 0x2B;  // the parameters-saveable bit is not part of the code
  fake_.Answer(FakeMmcDrive::ModeSense(0x22), wrongCode)
      .Answer(FakeMmcDrive::ModeSense(0x24), wrongLength)
      .Answer(FakeMmcDrive::ModeSense(0x2B), good)
      .Answer(FakeMmcDrive::ModeSense(0x30), good);
  script_->ClearCommands();
  EXPECT_EQ(device_.FindLabelFlashPage(), 0x2B);
  EXPECT_EQ(script_->Commands().size(), 0x2BU - 0x20U + 1U);
}

}  // namespace
}  // namespace corvantis
