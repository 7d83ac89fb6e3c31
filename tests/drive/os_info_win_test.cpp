// OSInfo and the temporary folder on Windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "build_version.h"
#include "drive/os_info.h"
#include "support/test_environment.h"

namespace corvantis {
namespace {

TEST(OSInfoTest, AnswersForA64BitWindowsProcess) {
  static_assert(sizeof(void*) == 8, "these answers are those of a 64-bit process");
  OSInfo os;
  EXPECT_TRUE(os.IsNt());
  EXPECT_FALSE(os.IsWow64());  // a 64-bit process is never a WOW64 one
  os.ForceWow64(true);
  EXPECT_TRUE(os.IsWow64());
  EXPECT_EQ(os.GetVersionText(), std::to_string(CORVANTIS_VERSION_MAJOR) + "." +
                                     std::to_string(CORVANTIS_VERSION_MINOR) + "." +
                                     std::to_string(CORVANTIS_VERSION_PATCH));
}

// The system takes the folder from TMP (then TEMP); the answer always ends in
// a backslash, whether or not the variable does.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TMP")) saved_ = old;
  }
  void TearDown() override {
    if (saved_) {
      testing::SetTestEnvironment("TMP", *saved_);
    } else {
      testing::ClearTestEnvironment("TMP");
    }
  }
  std::optional<std::string> saved_;
};

TEST_F(TempFolderTest, EndsInTheSeparator) {
  testing::SetTestEnvironment("TMP", "C:\\corvantis-tmp-test");
  EXPECT_EQ(GetTempFolder(), "C:\\corvantis-tmp-test\\");
  testing::SetTestEnvironment("TMP", "C:\\corvantis-tmp-test\\");
  EXPECT_EQ(OSInfo().GetTempFolder(), "C:\\corvantis-tmp-test\\");
}

}  // namespace
}  // namespace corvantis
