/*
 * Checks how a command travels through the Linux SG_IO pass-through, from building the kernel
 * request to interpreting the reply. The first tests call the building and interpreting functions
 * directly with tables of cases. The next ones put a lambda in the place of the kernel call and go
 * through AtapiDevice, to watch signals and errno. The last ones look up and open device nodes,
 * using a made-up sysfs tree, a missing path and /dev/null, so no drive is needed.
 */
#include "drive/sg_transport_linux.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/system_transport.h"

namespace corvantis {
namespace {

// One raw kernel reply and the outcome it must be turned into; transferred is worked out for a
// request of 96 bytes.
struct ReplyCase {
  const char* name;
  SgIoReply reply;
  bool ok;
  SystemRefusal refusal;
  std::uint32_t transferred;
};

// A reply carries an ioctl result, a SCSI status, a host status and a driver status, and a fault
// in one of them is enough to fail the command. The transferred count is the length asked for less
// resid: 96 - 60 = 36 for the short reply.
TEST(SgReplyTest, SuccessOnlyWhenEveryLayerAgrees) {
  const auto reply = [](int result, int error, std::uint8_t status, std::uint16_t host,
                        std::uint16_t driver, std::int32_t resid, std::uint8_t sense) {
    return SgIoReply{result, error, status, host, driver, resid, sense};
  };
  // The rows pin down some easily missed rules. Driver value 0x08 only says that sense data is
  // there, so with a status of 0 the command still succeeds. A check condition is the drive's own
  // answer, so its refusal is None although ok is false. A host or driver error counts as 0 bytes
  // moved even when resid is 0. A resid of 500 against a length of 96 gives 0 instead of wrapping
  // below zero.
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
  // Fixed-format sense data: key 2 (not ready) in byte 2, ten additional bytes announced in byte
  // 7, and code 0x3A (medium not present) in byte 12.
  std::uint8_t sense[kSenseLength] = {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandOutcome outcome = InterpretSgReply(c.reply, sense, 96);
    EXPECT_EQ(outcome.ok, c.ok);
    EXPECT_EQ(outcome.refusal, c.refusal);
    EXPECT_EQ(outcome.transferred, c.transferred);
    // When the ioctl itself failed, no SCSI status came back, so the outcome has to show 0.
    EXPECT_EQ(outcome.scsiStatus, c.reply.ioctlResult < 0 ? 0 : c.reply.status);
    // Byte 12 is present only if at least 13 sense bytes were written. With 18 written it comes
    // through as 0x3A; with 0 the outcome must not pick up what happens to lie in the buffer.
    EXPECT_EQ(outcome.sense[12], c.reply.senseWritten >= 13 ? 0x3A : 0);
    if (c.reply.ioctlResult < 0) {
      EXPECT_EQ(outcome.systemError, c.reply.error);
    }
  }
}

// The request handed to the kernel, field by field, for each kind of data phase.
TEST(SgRequestTest, DescribesTheDataPhaseTheSenseAndTheTimeOutInMilliseconds) {
  // The first group of fields goes into BuildSgRequest, the last four are what the kernel header
  // must then hold.
  struct Case {
    const char* name;
    DataDirection direction;
    bool withBuffer;
    std::uint32_t length;
    std::uint32_t timeoutSeconds;
    int dxferDirection;
    unsigned int dxferLength;
    bool pointsAtData;
    unsigned int timeoutMs;
  };
  // A data phase needs a direction, a buffer and a length above 0; if one is lacking, the request
  // becomes SG_DXFER_NONE with length 0 and a null pointer. Seconds become milliseconds, and 0
  // stays 0. 4,000,000,000 s would overflow the 32-bit field, so it is held at 4,294,967 whole
  // seconds, which is 4,294,967,000 ms.
  const std::vector<Case> cases = {
      {"data in", DataDirection::DataIn, true, 96, 60, SG_DXFER_FROM_DEV, 96, true, 60000},
      {"data out", DataDirection::DataOut, true, 2048, 5, SG_DXFER_TO_DEV, 2048, true, 5000},
      {"no data", DataDirection::NoData, false, 0, 1, SG_DXFER_NONE, 0, false, 1000},
      {"no data, buffer given", DataDirection::NoData, true, 16, 7, SG_DXFER_NONE, 0, false, 7000},
      {"data in of no bytes", DataDirection::DataIn, true, 0, 2, SG_DXFER_NONE, 0, false, 2000},
      {"data out without buffer", DataDirection::DataOut, false, 8, 3, SG_DXFER_NONE, 0, false,
       3000},
      {"system default time-out", DataDirection::DataIn, true, 8, 0, SG_DXFER_FROM_DEV, 8, true, 0},
      {"longest time-out", DataDirection::DataIn, true, 8, 4'000'000'000U, SG_DXFER_FROM_DEV, 8,
       true, 4'294'967'000U},
  };
  // Larger than the longest length in the table, 2048, and shared by the rows, as building a
  // request sends nothing.
  std::vector<std::uint8_t> data(4096);
  std::uint8_t sense[kSenseLength] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandBlock cdb = {0xAA, 0, 0, 0, 0, 0x10, 0, 0, 0, 1, 0, 0};
    const sg_io_hdr_t io = BuildSgRequest(cdb, c.direction, c.withBuffer ? data.data() : nullptr,
                                          c.length, c.timeoutSeconds, sense);
    EXPECT_EQ(io.interface_id, 'S');
    EXPECT_EQ(io.dxfer_direction, c.dxferDirection);
    EXPECT_EQ(io.dxfer_len, c.dxferLength);
    EXPECT_EQ(io.dxferp, c.pointsAtData ? data.data() : nullptr);
    EXPECT_EQ(io.timeout, c.timeoutMs);
    EXPECT_EQ(io.cmd_len, 12);
    // The header holds pointers to the caller's block and sense buffer, not copies, so both must
    // outlive the request.
    EXPECT_EQ(io.cmdp, cdb.data());
    EXPECT_EQ(io.mx_sb_len, 18);
    EXPECT_EQ(io.sbp, sense);
    EXPECT_EQ(io.iovec_count, 0);
    EXPECT_EQ(io.flags, 0U);
  }
}

// A signal during SG_IO: the kernel may have passed the command on already,
// so it is never sent a second time; the caller learns why it failed.
TEST(SgRequestTest, AnInterruptedCommandIsReportedAndNeverSentAgain) {
  int calls = 0;
  // The lambda receives the request in place of the kernel. Only its first call fails, so a
  // transport that tried again would succeed and the checks below would notice.
  auto transport = MakeSgTransport(-1, "/dev/sg4", "/dev/sg4", 0, [&calls](sg_io_hdr_t& io) {
    ++calls;
    if (calls == 1) {
      errno = EINTR;
      return -1;
    }
    io.status = 0;
    return 0;
  });
  AtapiDevice device;
  device.AttachTransport(std::move(transport));
  device.OutBuffer()[0] = 0x55;
  EXPECT_FALSE(device.Write12(false, 0x100, 1, false, false, 0, 2048));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(device.LastOutcome().refusal, SystemRefusal::TransportError);
  // The errno value has to survive whatever the transport does between the failed call and the
  // report.
  EXPECT_EQ(device.LastOutcome().systemError, EINTR);
  EXPECT_EQ(device.LastTransferred(), 0U);
  EXPECT_EQ(device.LastRefusalReason(),
            "command AAh failed: a signal interrupted the wait for the drive on /dev/sg4; the "
            "command was not sent again, as the drive may have carried it out already (check the "
            "disc before you repeat the operation)");

  // The next command goes out once and succeeds.
  EXPECT_TRUE(device.TestUnitReady());
  // One call for the write and one for this command: the interrupted write was not sent late
  // either.
  EXPECT_EQ(calls, 2);
}

// The program's handlers (SIGTERM and SIGINT in the window, SIGCHLD of Qt)
// never run on the thread while its command is with the kernel: the signals
// are held back for the call and the thread's mask is as before afterwards.
TEST(SgRequestTest, SignalsAreHeldBackOnlyWhileTheCommandIsWithTheKernel) {
  sigset_t duringCall;
  // Starts empty, so that the membership checks fail if the lambda is never called, instead of
  // reading an unset value.
  sigemptyset(&duringCall);
  auto transport = MakeSgTransport(-1, "/dev/sg4", "/dev/sg4", 0, [&](sg_io_hdr_t& io) {
    // With a null new set, pthread_sigmask changes nothing and only stores the thread's current
    // mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &duringCall);
    io.status = 0;
    return 0;
  });
  AtapiDevice device;
  device.AttachTransport(std::move(transport));
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  // If SIGTERM were blocked already, finding it blocked during the call would prove nothing, so
  // the test stops here.
  ASSERT_EQ(sigismember(&before, SIGTERM), 0);
  EXPECT_TRUE(device.TestUnitReady());
  for (int which : {SIGTERM, SIGINT, SIGCHLD, SIGUSR1}) {
    EXPECT_EQ(sigismember(&duringCall, which), 1) << which;
  }
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  // Compared with the mask from before and not with 0, because the process running the tests may
  // have blocked some of these signals itself.
  for (int which : {SIGTERM, SIGINT, SIGCHLD, SIGUSR1}) {
    EXPECT_EQ(sigismember(&after, which), sigismember(&before, which)) << which;
  }
}

TEST(SgNodeTest, FindsTheGenericNodeOfABlockNode) {
  // The process number keeps test runs going on at the same time out of each other's trees.
  const auto root =
      std::filesystem::temp_directory_path() / ("corvantis-sysfs-" + std::to_string(::getpid()));
  // The lookup follows the block node's device folder to scsi_generic, where the name of the entry
  // is the name of the generic node: sr1 leads to sg3.
  std::filesystem::create_directories(root / "class/block/sr1/device/scsi_generic/sg3");
  std::filesystem::create_directories(root / "class/block/sr2/device");
  EXPECT_EQ(GenericNodeFor("/dev/sr1", root.string()), "/dev/sg3");
  EXPECT_EQ(GenericNodeFor("/dev/sr2", root.string()), "");  // no sg module
  // No entry for sr9 exists in the tree, and sg3 below is not a block node; both give an empty
  // text, not an error.
  EXPECT_EQ(GenericNodeFor("/dev/sr9", root.string()), "");
  EXPECT_EQ(GenericNodeFor("/dev/sg3", root.string()), "");
  std::filesystem::remove_all(root);
}

// A failed open gives a null transport together with the refusal, the errno value and a message
// naming the path.
TEST(SgOpenTest, MissingNodeIsReportedInPlainWords) {
  const TransportOpenResult opened = OpenSystemTransport("/dev/corvantis-no-such-drive");
  EXPECT_EQ(opened.transport, nullptr);
  EXPECT_EQ(opened.refusal, SystemRefusal::NoDevice);
  EXPECT_EQ(opened.systemError, ENOENT);
  EXPECT_NE(opened.message.find("cannot open /dev/corvantis-no-such-drive"), std::string::npos);
}

// Opening /dev/null succeeds, so the refusal can come only with the first command, when the ioctl
// answers ENOTTY.
TEST(SgOpenTest, ANodeThatIsNoDriveRefusesCommandsWithoutThrowing) {
  TransportOpenResult opened = OpenSystemTransport("/dev/null");
  // Must hold before the transport is handed to the device, so a failure ends the test here.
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
