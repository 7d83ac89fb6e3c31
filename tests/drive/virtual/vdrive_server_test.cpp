// The server side of a served virtual drive: opens, frame checks, and command
// frames turned into reply frames (status, sense, data, residue, refusals).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <linux/sockios.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "drive/virtual/vdrive_server.h"
#include "drive/virtual/vdrive_socket.h"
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

// A server of the ready-made "dvdr" in a child process, on a socket of its
// own; stopped with SIGTERM. What it notes goes to a file read afterwards.
class ServedDrive {
 public:
  // `extraAddressSpace`: when not 0, the child's address space is limited to
  // what it uses once ready plus this many bytes.
  explicit ServedDrive(const char* name, std::size_t extraAddressSpace = 0) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path_ = (dir / "s").string();
    notes_ = (dir / "notes").string();
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      Host host("dvdr");
      DriveServer server(*host.drive);
      std::ofstream notes(notes_);
      const auto onReady = [&] {
        if (extraAddressSpace) LimitAddressSpace(extraAddressSpace);
        (void)!::write(ready[1], "r", 1);
        ::close(ready[1]);
      };
      const auto note = [&](const std::string& text) { notes << text << std::endl; };
      std::string error;
      const bool ok = ServeOnSocket(server, path_, {}, onReady, &error, note);
      if (!ok) notes << "failed: " << error << std::endl;
      ::_exit(ok ? 0 : 1);
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the server did not start";
    ::close(ready[0]);
  }
  ~ServedDrive() {
    if (pid_ > 0) Stop();
  }
  // Stops the server; its exit status (-1: it did not exit by itself).
  int Stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Alive() const {
    int status = 0;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
  }
  std::string Notes() const {
    std::ifstream in(notes_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Resident memory of the server, in bytes.
  std::size_t Resident() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
  }
  const std::string& Path() const { return path_; }

 private:
  static void LimitAddressSpace(std::size_t extra) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmSize:", 0) != 0) continue;
      const rlim_t limit = std::stoull(line.substr(7)) * 1024 + extra;
      const rlimit value{limit, limit};
      ::setrlimit(RLIMIT_AS, &value);
    }
  }

  std::string path_;
  std::string notes_;
  pid_t pid_ = -1;
};

// A client connection; Open() sends the open frame and returns the server's
// answer (-1 when the connection broke).
class Client {
 public:
  explicit Client(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { ::close(fd_); }
  int Open() {
    const cvd_open_frame frame{CVD_MAGIC_OPEN, 0};
    if (!connected_) return -1;
    // A server that turns the connection away answers (and closes) before
    // the frame is read: the answer is read even when sending failed.
    (void)::send(fd_, &frame, sizeof frame, MSG_NOSIGNAL);
    cvd_reply_frame reply{};
    if (!Receive(&reply, sizeof reply) || reply.magic != CVD_MAGIC_REPLY) return -1;
    return reply.system_error;
  }
  // INQUIRY through the connection: true when the drive's 96 bytes came back.
  bool Inquiry() {
    const cvd_command_frame frame = Frame({0x12, 0, 0, 0, 96, 0}, CVD_DIR_IN, 96);
    if (::send(fd_, &frame, sizeof frame, MSG_NOSIGNAL) != sizeof frame) return false;
    cvd_reply_frame reply{};
    std::vector<std::uint8_t> data(96);
    return Receive(&reply, sizeof reply) && reply.system_error == 0 && reply.scsi_status == 0 &&
           reply.data_in_length == 96 && Receive(data.data(), data.size()) &&
           std::string(reinterpret_cast<const char*>(&data[8]), 8) == "CORVANT ";
  }
  // Announces a WRITE(12) of `announced` bytes and sends only `sent` of them.
  void StallWrite(std::uint32_t announced, std::size_t sent) {
    const cvd_command_frame frame =
        Frame({0xAA, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0}, CVD_DIR_OUT, announced);
    ASSERT_EQ(::send(fd_, &frame, sizeof frame, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof frame));
    const std::vector<std::uint8_t> some(sent, 0x5A);
    ASSERT_EQ(::send(fd_, some.data(), some.size(), MSG_NOSIGNAL), static_cast<ssize_t>(sent));
  }
  // Bytes sent that the server has not read yet.
  int Unread() const {
    int queued = -1;
    ::ioctl(fd_, SIOCOUTQ, &queued);
    return queued;
  }

 private:
  bool Receive(void* data, std::size_t length) {
    auto* p = static_cast<std::uint8_t*>(data);
    while (length) {
      const ssize_t n = ::recv(fd_, p, length, 0);
      if (n <= 0) return false;
      p += n;
      length -= static_cast<std::size_t>(n);
    }
    return true;
  }
  int fd_ = -1;
  bool connected_ = false;
};

TEST(VirtualDriveSocket, ConnectionsBeyondTheCapAreTurnedAway) {
  ServedDrive served("vdrive-cap");
  std::vector<std::unique_ptr<Client>> clients;
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    clients.push_back(std::make_unique<Client>(served.Path()));
    ASSERT_EQ(clients.back()->Open(), 0) << "client " << i;
  }
  Client oneTooMany(served.Path());
  EXPECT_EQ(oneTooMany.Open(), EAGAIN);
  EXPECT_TRUE(clients.front()->Inquiry()) << "the clients served go on";
  EXPECT_EQ(served.Stop(), 0);
  EXPECT_NE(served.Notes().find("a connection was turned away: 64 connections are served already"),
            std::string::npos)
      << served.Notes();
  EXPECT_FALSE(std::filesystem::exists(served.Path()));
}

TEST(VirtualDriveSocket, AnnouncedDataTakesNoMemoryBeforeItArrives) {
  ServedDrive served("vdrive-stall");
  const std::size_t before = served.Resident();
  // Twelve clients each announce the largest write and send 1000 bytes of it.
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 12; ++i) {
    clients.push_back(std::make_unique<Client>(served.Path()));
    ASSERT_EQ(clients.back()->Open(), 0);
    clients.back()->StallWrite(CVD_MAX_DATA, 1000);
  }
  // Wait (at most 10 s) until the server has read everything sent.
  for (int round = 0; round < 10000; ++round) {
    bool all = true;
    for (const auto& c : clients) all = all && c->Unread() == 0;
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (const auto& c : clients) ASSERT_EQ(c->Unread(), 0);
  const std::size_t after = served.Resident();
  EXPECT_LT(after, before + 32u * 1024 * 1024)
      << "12 announced writes of 16 MiB grew the server from " << before << " to " << after
      << " bytes";
  Client other(served.Path());
  ASSERT_EQ(other.Open(), 0);
  EXPECT_TRUE(other.Inquiry());
}

TEST(VirtualDriveSocket, AConnectionWithoutAThreadIsTurnedAwayAndTheServerGoesOn) {
  // Room for a few thread stacks (8 MiB each), not for twelve.
  ServedDrive served("vdrive-threads", 28u * 1024 * 1024);
  std::vector<std::unique_ptr<Client>> clients;
  int granted = 0;
  int turnedAway = 0;
  for (int i = 0; i < 12; ++i) {
    clients.push_back(std::make_unique<Client>(served.Path()));
    const int answer = clients.back()->Open();
    if (answer == 0) ++granted;
    if (answer == EAGAIN) ++turnedAway;
  }
  EXPECT_GE(granted, 1);
  EXPECT_GE(turnedAway, 1);
  EXPECT_EQ(granted + turnedAway, 12);
  ASSERT_TRUE(served.Alive());
  EXPECT_TRUE(clients.front()->Inquiry());
  EXPECT_EQ(served.Stop(), 0);
  EXPECT_NE(served.Notes().find("a connection was turned away: no thread could be started for it"),
            std::string::npos)
      << served.Notes();
  EXPECT_FALSE(std::filesystem::exists(served.Path()));
}

}  // namespace
}  // namespace corvantis::virtualdrive
