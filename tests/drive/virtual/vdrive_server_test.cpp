// The server side of a served virtual drive: opens, frame checks, and command
// frames turned into reply frames (status, sense, data, residue, refusals).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "drive/virtual/vdrive_server.h"
#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

using testing::Host;

cvd_command_frame Frame(std::initializer_list<std::uint8_t> cdb, std::uint32_t direction,
                        std::uint32_t length) {
  cvd_command_frame frame{};
  frame.magic = CVD_MAGIC_COMMAND;
  for (auto b : cdb) frame.cdb[frame.cdb_length++] = b;
  frame.direction = direction;
  if (direction == CVD_DIR_IN) frame.allocation_length = length;
  if (direction == CVD_DIR_OUT) frame.data_out_length = length;
  frame.timeout_ms = 30000;
  return frame;
}

TEST(VirtualDriveServer, DataInReplyCarriesWhatArrivedAndTheResidue) {
  Host host("dvdr");
  DriveServer server(*host.drive);
  std::vector<std::uint8_t> in;
  // INQUIRY with room for 128 bytes: the drive answers 96.
  const auto reply = server.Run(Frame({0x12, 0, 0, 0, 0x80, 0}, CVD_DIR_IN, 128), nullptr, in);
  EXPECT_EQ(reply.magic, CVD_MAGIC_REPLY);
  EXPECT_EQ(reply.system_error, 0);
  EXPECT_EQ(reply.scsi_status, 0u);
  EXPECT_EQ(reply.sense_length, 0u);
  EXPECT_EQ(reply.data_in_length, 96u);
  EXPECT_EQ(reply.resid, 32u);
  ASSERT_EQ(in.size(), 96u);
  EXPECT_EQ(in[0], 0x05) << "peripheral type: CD/DVD";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&in[8]), 8), "CORVANT ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&in[16]), 14), "DVR-V16 WRITER");
}

TEST(VirtualDriveServer, CheckConditionCarriesTheSenseAndNoData) {
  Host host("dvdr");
  DriveServer server(*host.drive);
  std::vector<std::uint8_t> in;
  // READ(10) of one block far past the 2 GiB session.
  const auto reply = server.Run(
      Frame({0x28, 0, 0x7F, 0xFF, 0xFF, 0x00, 0, 0, 1, 0}, CVD_DIR_IN, 2048), nullptr, in);
  EXPECT_EQ(reply.system_error, 0);
  EXPECT_EQ(reply.scsi_status, 2u);
  EXPECT_EQ(reply.host_status, 0u);
  ASSERT_EQ(reply.sense_length, 18u);
  EXPECT_EQ(reply.sense[0], 0x70);
  EXPECT_EQ(reply.sense[2], 0x05);
  EXPECT_EQ(reply.sense[12], 0x21);
  EXPECT_EQ(reply.sense[13], 0x00);
  EXPECT_EQ(reply.data_in_length, 0u);
  EXPECT_EQ(reply.resid, 2048u);
  EXPECT_TRUE(in.empty());
}

TEST(VirtualDriveServer, DataOutReachesTheMedium) {
  Host host("blank-dvdr");
  DriveServer server(*host.drive);
  std::vector<std::uint8_t> block(2048);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::vector<std::uint8_t> in;
  // WRITE(12) of one block at LBA 0, then READ(10) of it.
  auto reply = server.Run(Frame({0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, CVD_DIR_OUT, 2048),
                          block.data(), in);
  ASSERT_EQ(reply.scsi_status, 0u) << std::hex << int{reply.sense[12]};
  EXPECT_EQ(reply.resid, 0u);
  EXPECT_TRUE(in.empty());
  reply = server.Run(Frame({0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, CVD_DIR_IN, 2048), nullptr, in);
  ASSERT_EQ(reply.scsi_status, 0u);
  ASSERT_EQ(in.size(), 2048u);
  EXPECT_EQ(in[0], 3);
  EXPECT_EQ(in[1], 10);
  EXPECT_EQ(in[2047], static_cast<std::uint8_t>(2047 * 7 + 3));
}

TEST(VirtualDriveServer, LongCommandBlockIsAnUnknownCommand) {
  Host host("dvdr");
  DriveServer server(*host.drive);
  std::vector<std::uint8_t> in;
  // A 16-byte READ(16): the drive takes 12-byte blocks at most.
  const auto reply = server.Run(
      Frame({0x88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, CVD_DIR_IN, 2048), nullptr, in);
  EXPECT_EQ(reply.scsi_status, 2u);
  EXPECT_EQ(reply.sense[2], 0x05);
  EXPECT_EQ(reply.sense[12], 0x20);
  EXPECT_EQ(reply.resid, 2048u);
  EXPECT_TRUE(host.drive->Log().empty()) << "nothing reached the drive";
}

TEST(VirtualDriveServer, SystemRefusalsBecomeErrnoValues) {
  Host host("dvdr");
  DriveServer server(*host.drive);
  std::vector<std::uint8_t> in;
  host.drive->RefuseOpcode(0xDF);  // filtered, EPERM
  host.drive->RefuseOpcode(0x51, SystemRefusal::NoDevice, ENXIO);
  host.drive->RefuseOpcode(0x25, SystemRefusal::TimedOut, 0);
  auto reply =
      server.Run(Frame({0xDF, 0x1A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, CVD_DIR_NONE, 0), nullptr, in);
  EXPECT_EQ(reply.system_error, EPERM);
  reply = server.Run(Frame({0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, CVD_DIR_IN, 34), nullptr, in);
  EXPECT_EQ(reply.system_error, ENODEV);
  reply = server.Run(Frame({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, CVD_DIR_IN, 8), nullptr, in);
  EXPECT_EQ(reply.system_error, 0);
  EXPECT_EQ(reply.host_status, CVD_HOST_TIME_OUT);
  EXPECT_EQ(reply.scsi_status, 0u);
  EXPECT_EQ(reply.resid, 8u);
}

TEST(VirtualDriveServer, ExclusiveOpensExcludeEachOtherUntilClosed) {
  Host host("dvdr");
  DriveServer server(*host.drive);
  const cvd_open_frame exclusive{CVD_MAGIC_OPEN, CVD_OPEN_EXCLUSIVE};
  const cvd_open_frame shared{CVD_MAGIC_OPEN, 0};
  const cvd_open_frame inherited{CVD_MAGIC_OPEN, CVD_OPEN_INHERITED | CVD_OPEN_EXCLUSIVE};
  EXPECT_EQ(server.Open(1, exclusive), 0);
  EXPECT_EQ(server.Open(2, exclusive), EBUSY);
  EXPECT_EQ(server.Open(3, shared), 0);
  EXPECT_EQ(server.Open(4, inherited), 0) << "a forked child shares its parent's hold";
  server.Close(4);
  EXPECT_EQ(server.Open(2, exclusive), EBUSY) << "the child leaving does not end the hold";
  server.Close(1);
  EXPECT_EQ(server.Open(2, exclusive), 0);
  EXPECT_EQ(server.Open(5, cvd_open_frame{CVD_MAGIC_COMMAND, 0}), EINVAL);
  EXPECT_EQ(server.Open(5, cvd_open_frame{CVD_MAGIC_OPEN, 0x10}), EINVAL);
}

TEST(VirtualDriveServer, MalformedCommandFramesAreRefused) {
  struct Case {
    const char* what;
    cvd_command_frame frame;
    int error;
  };
  auto with = [](auto change) {
    cvd_command_frame f = Frame({0x12, 0, 0, 0, 36, 0}, CVD_DIR_IN, 36);
    change(f);
    return f;
  };
  const Case cases[] = {
      {"well formed", with([](cvd_command_frame&) {}), 0},
      {"wrong magic", with([](cvd_command_frame& f) { f.magic = CVD_MAGIC_REPLY; }), EINVAL},
      {"no command", with([](cvd_command_frame& f) { f.cdb_length = 0; }), EINVAL},
      {"command too long", with([](cvd_command_frame& f) { f.cdb_length = 17; }), EINVAL},
      {"unknown direction", with([](cvd_command_frame& f) { f.direction = 3; }), EINVAL},
      {"data out on a data-in command", with([](cvd_command_frame& f) { f.data_out_length = 4; }),
       EINVAL},
      {"room for data on a data-out command",
       with([](cvd_command_frame& f) { f.direction = CVD_DIR_OUT; }), EINVAL},
      {"data phase over 16 MiB",
       with([](cvd_command_frame& f) { f.allocation_length = 16 * 1024 * 1024 + 1; }), ENOMEM},
  };
  for (const auto& c : cases) EXPECT_EQ(DriveServer::Validate(c.frame), c.error) << c.what;
}

TEST(VirtualDriveServer, LogNamesUnknownCommandsAndShowsParameterLists) {
  Host host("dvdr");
  std::ostringstream log;
  DriveServer server(*host.drive, &log);
  std::vector<std::uint8_t> in;
  server.Run(Frame({0x07, 0, 0, 0, 0, 0}, CVD_DIR_NONE, 0), nullptr, in);
  server.Run(Frame({0x00, 0, 0, 0, 0, 0}, CVD_DIR_NONE, 0), nullptr, in);
  const std::uint8_t parameters[4] = {0x01, 0x02, 0xA0, 0xFF};
  server.Run(Frame({0x3B, 0, 0, 0, 0, 0, 0, 0, 4, 0}, CVD_DIR_OUT, 4), parameters, in);
  EXPECT_EQ(log.str(),
            "07 00 00 00 00 00 -> check condition 5/20/00 (unknown command)\n"
            "00 00 00 00 00 00 -> good\n"
            "3B 00 00 00 00 00 00 00 04 00 -> check condition 5/20/00 (unknown command) "
            "[01 02 A0 FF]\n");
}

}  // namespace
}  // namespace corvantis::virtualdrive
