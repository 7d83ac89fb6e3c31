#include <QCheckBox>

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace corvantis {
namespace {

class SystemTextsTest : public ::testing::Test, public WindowFixture {};

// On Linux the window speaks of logging in, where it spoke of Windows starting.
TEST_F(SystemTextsTest, TheStartOptionSpeaksOfLoggingIn) {
  UseDrives({"dvdr"});
  auto window = MakeWindow();
  const auto* option = window->findChild<QCheckBox*>(QStringLiteral("chkAutoRun"));
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->text().toStdString(), "Start Corvantis when I log in");
}

}  // namespace
}  // namespace corvantis
