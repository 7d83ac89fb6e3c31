/*
 * Checks how a colon-separated list splits into names, and how those names become virtual drives
 * that an AtapiDevice can discover, select and reopen. Host and device share one manual clock.
 */
#include "drive/default_drive_host.h"

#include <gtest/gtest.h>

#include "drive/atapi_device.h"

namespace corvantis {
namespace {

TEST(VirtualDriveList, SplitsAtColonsAndSkipsEmptyEntries) {
  EXPECT_EQ(SplitVirtualDriveList("dvdr:empty"), (std::vector<std::string>{"dvdr", "empty"}));
  EXPECT_EQ(SplitVirtualDriveList(":/tmp/a.vdrive::bdr:"),
            (std::vector<std::string>{"/tmp/a.vdrive", "bdr"}));
  EXPECT_TRUE(SplitVirtualDriveList("").empty());
}

TEST(DefaultDriveHost, VirtualDrivesFollowTheSystemAndKeepTheirStateAcrossOpens) {
  ManualClock clock;
  // With a null system host the virtual drives stand alone. A name that cannot be set up is
  // reported in problems and does not keep "dvdr" out.
  DriveHostSetup setup = MakeDriveHostWith(nullptr, {"dvdr", "nosuch"}, clock);
  ASSERT_EQ(setup.problems.size(), 1U);
  EXPECT_EQ(setup.problems[0].RootPath, "nosuch");
  EXPECT_NE(setup.problems[0].Problem.reason.find("nosuch"), std::string::npos);

  AtapiDevice device(clock);
  device.DiscoverDrives(*setup.host);
  ASSERT_EQ(device.DriveCount(), 1);
  EXPECT_EQ(device.GetDriveSlot(0)->RootPath, "virtual:dvdr");
  EXPECT_EQ(device.GetDriveSlot(0)->BusType, StorageBusType::Sata);

  ASSERT_TRUE(device.SelectDrive(0));
  device.WaitUntilReady(0, 300);
  ASSERT_TRUE(device.Eject(false));
  device.CloseDrive();
  // A new open reaches the same drive: its tray is still open.
  ASSERT_TRUE(device.SelectDrive(0));
  EXPECT_FALSE(device.TestUnitReady());
  // Sense key 2 with ASC 0x3A is SCSI's "not ready, medium not present".
  EXPECT_TRUE(device.SenseKeyAscMatch(2, 0x3A));
}

}  // namespace
}  // namespace corvantis
