// Faults on demand and the command log.
#include <gtest/gtest.h>

#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

using testing::Host;

TEST(VirtualFaults, FailAnOpcodeAGivenNumberOfTimes) {
  Host host("dvdr");
  host.drive->FailOpcode(0x51, {3, 0x11, 0x00}, 2);
  EXPECT_FALSE(host.DiscInformation());
  EXPECT_TRUE(host.SenseIs(3, 0x11, 0x00));
  EXPECT_EQ(host.last.scsiStatus, 2);
  EXPECT_FALSE(host.DiscInformation());
  EXPECT_TRUE(host.DiscInformation());
  EXPECT_TRUE(host.TestUnitReady()) << "other opcodes are untouched";
}

TEST(VirtualFaults, FailTheNthCommand) {
  Host host("dvdr");
  host.drive->FailNthCommand(3, {4, 0x44, 0x00});
  EXPECT_TRUE(host.TestUnitReady());
  EXPECT_TRUE(host.Inquiry());
  EXPECT_FALSE(host.TestUnitReady());
  EXPECT_TRUE(host.SenseIs(4, 0x44, 0x00));
  EXPECT_TRUE(host.TestUnitReady());
}

TEST(VirtualFaults, RefuseTheStandardInquiryKTimes) {
  Host host("dvdr");
  host.drive->RefuseStandardInquiry(3);
  int attempts = 0;
  while (!host.Inquiry()) {
    EXPECT_TRUE(host.SenseIs(2, 0x04, 0x01));
    ASSERT_LT(++attempts, 10);
  }
  EXPECT_EQ(attempts, 3) << "the fourth attempt succeeds";
}

TEST(VirtualFaults, ShortAndOversizedLengthFields) {
  Host host("dvdr");
  host.drive->OverrideLengthField(0x46, 0, 1);
  ASSERT_TRUE(host.GetConfiguration(2, 0xFF22, 8));
  EXPECT_EQ(host.U32(0), 0u) << "data length 0";
  ASSERT_TRUE(host.GetConfiguration(2, 0xFF22, 8));
  EXPECT_EQ(host.U32(0), 12u) << "only once: header and one 8-byte descriptor";

  host.drive->OverrideLengthField(0x51, 0xFFFF);
  ASSERT_TRUE(host.DiscInformation(34));
  EXPECT_EQ(host.U16(0), 0xFFFFu);
  EXPECT_EQ(host.last.transferred, 34u) << "the data itself does not grow";
  EXPECT_EQ(host.in[2] & 3, 1) << "the rest of the reply is intact";
}

TEST(VirtualFaults, OperatingSystemRefusal) {
  Host host("dvdr");
  host.drive->RefuseOpcode(0xDF);
  EXPECT_FALSE(host.EraseRange(0xFFFFFFFF, 0, false));
  EXPECT_EQ(host.last.refusal, SystemRefusal::CommandFiltered);
  EXPECT_EQ(host.last.systemError, EPERM);
  EXPECT_EQ(host.last.scsiStatus, 0) << "the drive never saw it";
  EXPECT_EQ(host.last.sense[2], 0);
  host.drive->ClearFaults();
  EXPECT_FALSE(host.EraseRange(0xFFFFFFFF, 0, false));
  EXPECT_TRUE(host.SenseIs(5, 0x21, 0x00));
}

TEST(VirtualFaults, LogHoldsBlockDirectionLengthDataAndOutcome) {
  Host host("dvdr");
  ASSERT_TRUE(host.Inquiry());
  host.out.assign(2048, 0xAB);
  EXPECT_FALSE(host.Write12(0, 1));
  host.drive->RefuseOpcode(0xF3);
  EXPECT_FALSE(host.ReadExtensionId());
  const auto& log = host.drive->Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].cdb[0], 0x12);
  EXPECT_EQ(log[0].cdb[4], 96);
  EXPECT_EQ(log[0].direction, DataDirection::DataIn);
  EXPECT_EQ(log[0].length, 96u);
  EXPECT_TRUE(log[0].ok);
  EXPECT_TRUE(log[0].dataOut.empty());
  EXPECT_EQ(log[1].cdb[0], 0xAA);
  EXPECT_EQ(log[1].direction, DataDirection::DataOut);
  ASSERT_EQ(log[1].dataOut.size(), 2048u);
  EXPECT_EQ(log[1].dataOut[100], 0xAB);
  EXPECT_FALSE(log[1].ok);
  EXPECT_EQ(log[1].sense, (SenseCode{5, 0x21, 0x02}));
  EXPECT_EQ(log[2].refusal, SystemRefusal::CommandFiltered);
  host.drive->ClearLog();
  host.drive->SetLogging(false);
  EXPECT_TRUE(host.TestUnitReady());
  EXPECT_TRUE(host.drive->Log().empty());
}

}  // namespace
}  // namespace corvantis::virtualdrive
