// The virtual drive's files on Linux: FIFOs and devices are refused unread.
#include <gtest/gtest.h>

#include "drive/virtual/virtual_config_parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

using testing::Host;

// A FIFO, and a watcher that tells whether anyone opened it for reading (and
// lets such a reader go on, so a program that does is not stuck for good).
class WatchedFifo {
 public:
  explicit WatchedFifo(const std::filesystem::path& path) : path_(path.string()) {
    std::filesystem::remove(path_);
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    watcher_ = std::thread([this] {
      while (!stop_) {
        // Opening the writing end without waiting works only while a reader has it open.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          opened_ = true;
          ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~WatchedFifo() {
    stop_ = true;
    watcher_.join();
    std::filesystem::remove(path_);
  }
  const std::string& Path() const { return path_; }
  bool Opened() const { return opened_; }

 private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> opened_{false};
  std::thread watcher_;
};

TEST(VirtualFiles, FifosAndDevicesAreRefusedWithoutBeingRead) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "vdrive-special";
  std::filesystem::create_directories(dir);
  WatchedFifo fifo(dir / "disc.fifo");
  const struct {
    const char* name;
    std::string image;
    std::string overlay;
    const char* message;
  } cases[] = {
      {"FIFO image", fifo.Path(), "", "is a FIFO, not a regular file"},
      {"FIFO overlay", "", fifo.Path(), "is a FIFO, not a regular file"},
      {"endless overlay", "", "/dev/zero", "/dev/zero is a character device, not a regular file"},
      {"endless image", "/dev/zero", "", "/dev/zero is a character device, not a regular file"},
      {"folder image", dir.string(), "", "is a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ExpectFileRefusedWithoutWriting(c.image, c.overlay, c.message);
  }
  EXPECT_FALSE(fifo.Opened());
  EXPECT_EQ(std::filesystem::status(fifo.Path()).type(), std::filesystem::file_type::fifo);
}

TEST(VirtualFiles, ADescriptionThatIsAFifoIsRefusedUnread) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "vdrive-fifo-description";
  std::filesystem::create_directories(dir);
  WatchedFifo fifo(dir / "waiting.vdrive");
  const ParseResult parsed = LoadVirtualConfigFile(fifo.Path());
  EXPECT_FALSE(parsed.config);
  EXPECT_NE(parsed.error.find("is a FIFO, not a regular file"), std::string::npos) << parsed.error;
  EXPECT_FALSE(fifo.Opened());
}

}  // namespace
}  // namespace corvantis::virtualdrive
