// OSInfo and the temporary folder on Linux.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "build_version.h"
#include "drive/os_info.h"

namespace corvantis {
namespace {

TEST(OSInfoTest, AnswersForLinux) {
  OSInfo os;
  EXPECT_TRUE(os.IsNt());
  EXPECT_FALSE(os.IsWow64());
  // From here on this same object answers true, whatever it found out for itself before.
  os.ForceWow64(true);
  EXPECT_TRUE(os.IsWow64());
  const std::string expected = std::to_string(CORVANTIS_VERSION_MAJOR) + "." +
                               std::to_string(CORVANTIS_VERSION_MINOR) + "." +
                               std::to_string(CORVANTIS_VERSION_PATCH);
  EXPECT_EQ(os.GetVersionText(), expected);
}

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) saved_ = old;
  }
  // Runs after a failed check as well, so later tests in this process find TMPDIR as it was, or
  // unset if it was unset.
  void TearDown() override {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  // Empty when TMPDIR was not set, which TearDown must tell apart from a variable set to an empty
  // text.
  std::optional<std::string> saved_;
};

TEST_F(TempFolderTest, EndsInTheSeparatorWhereverItComesFrom) {
  // Worked out before TMPDIR is changed, as temp_directory_path reads that variable too.
  const auto dir = std::filesystem::temp_directory_path() / "corvantis-tmp-test";
  // The folder has to exist, since a TMPDIR that is no folder is passed over for /tmp/.
  std::filesystem::create_directories(dir);
  ::setenv("TMPDIR", dir.c_str(), 1);  // no separator at the end
  EXPECT_EQ(GetTempFolder(), dir.string() + "/");
  ::setenv("TMPDIR", (dir.string() + "/").c_str(), 1);
  EXPECT_EQ(OSInfo().GetTempFolder(), dir.string() + "/");
  ::setenv("TMPDIR", "/nonexistent/corvantis", 1);  // not a folder: the system's
  EXPECT_EQ(GetTempFolder(), "/tmp/");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(GetTempFolder(), "/tmp/");
  std::filesystem::remove(dir);
}

}  // namespace
}  // namespace corvantis
