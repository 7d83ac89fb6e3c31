// The Windows drive host and pass-through transport, as far as they run
// without an optical drive: which drive letters are listed, and the refusals
// when a name is no drive, a letter has no device, or the device does not take
// pass-through requests (Wine's C: is a folder of the build machine).
#include <gtest/gtest.h>

#include "drive/drive_host.h"
#include "drive/system_transport.h"

namespace corvantis {
namespace {

TEST(WindowsDriveHost, ListsOnlyCdRomDriveLetters) {
  // Wine's prefix has the fixed drives C: and Z: and no CD-ROM drive.
  const auto host = MakeSystemDriveHost();
  EXPECT_TRUE(host->Scan().empty());
}

TEST(WindowsTransport, ANameThatIsNoDriveLetterIsRefused) {
  const auto opened = OpenSystemTransport("cdrom0");
  EXPECT_EQ(opened.transport, nullptr);
  EXPECT_EQ(opened.refusal, SystemRefusal::NoDevice);
  EXPECT_EQ(opened.message, "\"cdrom0\" does not name a drive (expected a letter such as D:)");
}

TEST(WindowsTransport, ALetterWithoutADeviceIsRefusedWithTheSystemsReason) {
  const auto opened = OpenSystemTransport("Q:");
  EXPECT_EQ(opened.transport, nullptr);
  EXPECT_EQ(opened.refusal, SystemRefusal::NoDevice);
  EXPECT_NE(opened.systemError, 0);
  EXPECT_EQ(opened.message.rfind("cannot open drive Q: (", 0), 0u) << opened.message;
  EXPECT_NE(opened.message.find("system error " + std::to_string(opened.systemError) + ")"),
            std::string::npos)
      << opened.message;

  const auto viaHost = MakeSystemDriveHost()->Open("Q:\\");
  EXPECT_EQ(viaHost.transport, nullptr);
  EXPECT_EQ(viaHost.problem.reason, opened.message);
  EXPECT_EQ(viaHost.problem.fix, "check that the drive is connected, then search for drives again");
}

TEST(WindowsTransport, ARequestTheDeviceDoesNotTakeIsRefusedInWords) {
  auto opened = OpenSystemTransport("C:");
  if (!opened.transport) GTEST_SKIP() << "C: cannot be opened here: " << opened.message;
  const CommandBlock testUnitReady{};
  const auto outcome =
      opened.transport->Execute(testUnitReady, DataDirection::NoData, nullptr, 0, 10);
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.refusal, SystemRefusal::None);
  EXPECT_NE(outcome.systemError, 0);
  const std::string advice = opened.transport->RefusalAdvice(testUnitReady, outcome);
  EXPECT_NE(advice.find("drive C:"), std::string::npos) << advice;
  EXPECT_NE(advice.find("(system error " + std::to_string(outcome.systemError) + ")"),
            std::string::npos)
      << advice;
}

}  // namespace
}  // namespace corvantis
