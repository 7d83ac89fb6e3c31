/*
 * Checks that section names built from a drive scan can serve as the list of records that history
 * pruning keeps. A fake host supplies two drives, the scan fills an AtapiDevice, and the names
 * derived from it decide which saved records survive.
 */
#include "update/firmware_section.h"

#include "drive/atapi_device.h"
#include "support/fake_drive_host.h"
#include "update/update_history.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvantis {
namespace {

testing::FakeDriveSpec Identity(const char* vendor, const char* product, const char* revision) {
  testing::FakeDriveSpec spec;
  spec.vendor = vendor;
  spec.product = product;
  spec.revision = revision;
  return spec;
}

// The drives of a scan name the sections that pruning keeps: identity fields as
// the drive reports them, padded to their full width.
TEST(FirmwareSectionTest, ADriveScanKeepsTheSectionsOfItsDrives) {
  ManualClock clock;
  testing::FakeDriveHost host;
  host.Add("/dev/sr0", {0, 0, 0, 0}, Identity("HL-DT-ST", "DVDRAM GH24NSD1", "LG00"));
  host.Add("/dev/sr1", {1, 0, 0, 0}, Identity("PLDS", "DVD+-RW DU-8A5LH", "6D1"));
  AtapiDevice device(clock);
  device.DiscoverDrives(host);
  ASSERT_EQ(device.DriveCount(), 2);

  // Path, vendor, product and revision are joined without a separator; blanks fill the last three
  // to 8, 16 and 4 characters, so "6D1" ends as "6D1 ".
  const QStringList sections = DriveSectionNames(device);
  EXPECT_EQ(sections, (QStringList{"/dev/sr0HL-DT-STDVDRAM GH24NSD1 LG00",
                                   "/dev/sr1PLDS    DVD+-RW DU-8A5LH6D1 "}));

  QTemporaryDir dir;
  UpdateHistory history(HistoryFilePath(dir.path()));
  for (const QString& section :
       {kApplicationSection.toString(), sections[1],
        FirmwareSectionName("/dev/sr2", "GONE    ", "DRIVE           ", "1.00")}) {
    ProgramUpdateInfo info;
    ResetUpdateInfo(info, section);
    info.foundGroupPresent = info.bUpdateFound = true;
    ASSERT_TRUE(history.SaveUpdateInfo(info));
  }
  // Of the three saved records only /dev/sr2 goes, being absent from the list; the application's
  // record stays although the list does not name it.
  ASSERT_TRUE(history.PruneHistory(sections));
  EXPECT_EQ(history.Sections(), (QStringList{kApplicationSection.toString(), sections[1]}));
}

}  // namespace
}  // namespace corvantis
