#include "drive/sg_transport_linux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/system_transport.h"

namespace corvantis {
namespace {

struct ReplyCase {
  const char* name;
  SgIoReply reply;
  bool ok;
  SystemRefusal refusal;
  std::uint32_t transferred;
};

TEST(SgReplyTest, SuccessOnlyWhenEveryLayerAgrees) {
  const auto reply = [](int result, int error, std::uint8_t status, std::uint16_t host,
                        std::uint16_t driver, std::int32_t resid, std::uint8_t sense) {
    return SgIoReply{result, error, status, host, driver, resid, sense};
  };
  const std::vector<ReplyCase> cases = {
      {"good", reply(0, 0, 0, 0, 0, 0, 0), true, SystemRefusal::None, 96},
      {"short reply", reply(0, 0, 0, 0, 0, 60, 0), true, SystemRefusal::None, 36},
      {"good with sense flag", reply(0, 0, 0, 0, 0x08, 0, 18), true, SystemRefusal::None, 96},
      {"check condition", reply(0, 0, 0x02, 0, 0x08, 0, 18), false, SystemRefusal::None, 96},
      {"busy", reply(0, 0, 0x08, 0, 0, 96, 0), false, SystemRefusal::None, 0},
      {"host time-out", reply(0, 0, 0, 0x03, 0, 96, 0), false, SystemRefusal::TimedOut, 0},
      {"driver time-out", reply(0, 0, 0, 0, 0x06, 96, 0), false, SystemRefusal::TimedOut, 0},
      {"host gone", reply(0, 0, 0, 0x01, 0, 96, 0), false, SystemRefusal::NoDevice, 0},
      {"host error", reply(0, 0, 0, 0x07, 0, 0, 0), false, SystemRefusal::TransportError, 0},
      {"driver error with sense", reply(0, 0, 0, 0, 0x0C, 0, 18), false,
       SystemRefusal::TransportError, 0},
      {"resid beyond length", reply(0, 0, 0, 0, 0, 500, 0), true, SystemRefusal::None, 0},
      {"filtered", reply(-1, EPERM, 0, 0, 0, 0, 0), false, SystemRefusal::CommandFiltered, 0},
      {"filtered, old kernel", reply(-1, EFAULT, 0, 0, 0, 0, 0), false,
       SystemRefusal::CommandFiltered, 0},
      {"no permission", reply(-1, EACCES, 0, 0, 0, 0, 0), false, SystemRefusal::NoPermission, 0},
      {"unplugged", reply(-1, ENODEV, 0, 0, 0, 0, 0), false, SystemRefusal::NoDevice, 0},
      {"no such node", reply(-1, ENOENT, 0, 0, 0, 0, 0), false, SystemRefusal::NoDevice, 0},
      {"no such address", reply(-1, ENXIO, 0, 0, 0, 0, 0), false, SystemRefusal::NoDevice, 0},
      {"not a pass-through node", reply(-1, ENOTTY, 0, 0, 0, 0, 0), false,
       SystemRefusal::Unsupported, 0},
      {"i/o error", reply(-1, EIO, 0, 0, 0, 0, 0), false, SystemRefusal::TransportError, 0},
  };
  std::uint8_t sense[kSenseLength] = {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandOutcome outcome = InterpretSgReply(c.reply, sense, 96);
    EXPECT_EQ(outcome.ok, c.ok);
    EXPECT_EQ(outcome.refusal, c.refusal);
    EXPECT_EQ(outcome.transferred, c.transferred);
    EXPECT_EQ(outcome.scsiStatus, c.reply.ioctlResult < 0 ? 0 : c.reply.status);
    EXPECT_EQ(outcome.sense[12], c.reply.senseWritten >= 13 ? 0x3A : 0);
    if (c.reply.ioctlResult < 0) {
      EXPECT_EQ(outcome.systemError, c.reply.error);
    }
  }
}

TEST(SgNodeTest, FindsTheGenericNodeOfABlockNode) {
  const auto root =
      std::filesystem::temp_directory_path() / ("corvantis-sysfs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "class/block/sr1/device/scsi_generic/sg3");
  std::filesystem::create_directories(root / "class/block/sr2/device");
  EXPECT_EQ(GenericNodeFor("/dev/sr1", root.string()), "/dev/sg3");
  EXPECT_EQ(GenericNodeFor("/dev/sr2", root.string()), "");  // no sg module
  EXPECT_EQ(GenericNodeFor("/dev/sr9", root.string()), "");
  EXPECT_EQ(GenericNodeFor("/dev/sg3", root.string()), "");
  std::filesystem::remove_all(root);
}

TEST(SgOpenTest, MissingNodeIsReportedInPlainWords) {
  const TransportOpenResult opened = OpenSystemTransport("/dev/corvantis-no-such-drive");
  EXPECT_EQ(opened.transport, nullptr);
  EXPECT_EQ(opened.refusal, SystemRefusal::NoDevice);
  EXPECT_EQ(opened.systemError, ENOENT);
  EXPECT_NE(opened.message.find("cannot open /dev/corvantis-no-such-drive"), std::string::npos);
}

TEST(SgOpenTest, ANodeThatIsNoDriveRefusesCommandsWithoutThrowing) {
  TransportOpenResult opened = OpenSystemTransport("/dev/null");
  ASSERT_NE(opened.transport, nullptr);
  AtapiDevice device;
  device.AttachTransport(std::move(opened.transport));
  EXPECT_FALSE(device.Inquiry(false, false, 0, 96));
  EXPECT_EQ(device.LastOutcome().refusal, SystemRefusal::Unsupported);
  EXPECT_EQ(device.LastOutcome().systemError, ENOTTY);
  EXPECT_NE(device.LastRefusalReason().find("the system refused command 12h: the SG_IO interface "
                                            "of /dev/null cannot carry command 12h"),
            std::string::npos);
  EXPECT_FALSE(device.WaitUntilReady(1, 300));
}

}  // namespace
}  // namespace corvantis
