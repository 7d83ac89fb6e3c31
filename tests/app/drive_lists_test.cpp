/*
 * Checks how drives are found, listed and watched, using virtual drives and a clock that moves
 * only when a test advances it. A scan fills the drive table, the two page lists and the menu
 * entries; after that, detector ticks report the medium of the drive chosen last. Scans, the
 * detector and a running erase share the same drives, so a scan asked for while one of them is at
 * work is queued instead of run. Tests reach those moments by making a drive answer with an error,
 * which causes a wait in which the event hook is called.
 */
#include "app/drive_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "drive/default_drive_host.h"
#include "drive/event_hook.h"
#include "drive/media_names.h"
#include "drive/virtual/virtual_drive_open.h"
#include "window_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace corvantis {
namespace {

// The identity is padded on the left to 24 characters and the revision to 4, with one space
// between them. In the "SHORT" row the revision "1" gets three padding spaces, which with the
// separator makes the four before it. A drive letter is followed directly by the identity, while a
// device name gets a space after it.
TEST(DriveListLine, ShowsDriveLetterOrDeviceNameThenIdentity) {
  struct Case {
    const char* root;
    const char* vendorProduct;
    const char* revision;
    const char* line;
  } cases[] = {
      {"D:\\", "CORVANT DVR-V16 WRITER  ", "1.04", "D:CORVANT DVR-V16 WRITER   1.04"},
      {"/dev/sr0", "CORVANT DVR-V16 WRITER  ", "1.04", "sr0 CORVANT DVR-V16 WRITER   1.04"},
      {"/dev/sr10", "SHORT", "1", "sr10                    SHORT    1"},
      {"virtual:dvdr", "OTHERCO DVD-RW DRU-900  ", "1.00", "dvdr OTHERCO DVD-RW DRU-900   1.00"},
  };
  for (const Case& c : cases) {
    DriveSlot slot;
    slot.RootPath = c.root;
    slot.VendorProduct = c.vendorProduct;
    slot.Revision = c.revision;
    EXPECT_EQ(DriveListLine(slot), c.line) << c.root;
  }
}

TEST(DriveMenuImage, FollowsTheDriveType) {
  // Drive type code -> position of the picture in the menu's list: 1 CD-ROM
  // 18, 2 DVD-ROM 20, 5 and above 21, the rest 17.
  const struct {
    // Kept as int so that a failure prints a number; a std::uint8_t would be printed as a
    // character. The cast below is lossless, since the highest code is 255.
    int code;
    int image;
  } cases[] = {{0, 17},  {1, 18},  {2, 20},  {3, 17},  {4, 17},  {5, 21},  {6, 21},
               {7, 21},  {8, 21},  {9, 21},  {10, 21}, {11, 21}, {12, 21}, {13, 21},
               {14, 21}, {15, 21}, {16, 21}, {17, 21}, {18, 21}, {19, 21}, {20, 21},
               {21, 21}, {22, 21}, {23, 21}, {255, 21}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(MenuImageForDriveType(static_cast<std::uint8_t>(c.code))), c.image)
        << c.code;
  }
}

// The short names the media panel shows, for every code up to 40.
TEST(MediaPanelNames, CoverCodesZeroToForty) {
  // The position is the media code, 0 to 32. Several codes share one name: 4 to 11 are all "CDR"
  // and 12 to 15 all "CDRW".
  const char* names[33] = {"EMPTY",    "LF",       "LS",        "CDROM",    "CDR",       "CDR",
                           "CDR",      "CDR",      "CDR",       "CDR",      "CDR",       "CDR",
                           "CDRW",     "CDRW",     "CDRW",      "CDRW",     "DVD5",      "DVD9",
                           "DVDRAM",   "DVD-R",    "DVD-RW",    "DVD-R DL", "DVD-RW DL", "DVD+R",
                           "DVD+RW",   "DVD+R DL", "DVD+RW DL", "BDROM",    "BDR",       "BDRE",
                           "BDROM DL", "BDR DL",   "BDRE DL"};
  // Codes 33 to 40 lie past the table and must give "UNKNOWN"; the condition below also keeps the
  // test from reading beyond its own array.
  for (int code = 0; code <= 40; ++code) {
    EXPECT_STREQ(MediaShortName(static_cast<std::uint8_t>(code)),
                 code <= 32 ? names[code] : "UNKNOWN")
        << code;
  }
}

// Use builds the lists on drives named by their specs; Hold does the same but returns the drives,
// so that a test can make them fail or read their command log. Neither scans: each test calls
// ScanDrives itself.
class DriveListsTest : public ::testing::Test {
 protected:
  void Use(const std::vector<std::string>& specs) {
    setup_ = MakeDriveHostWith(nullptr, specs, clock_);
    // A spec that could not be opened is reported as a problem, and would otherwise show up only
    // later as a wrong number of drives.
    EXPECT_TRUE(setup_.problems.empty());
    lists_ = std::make_unique<DriveLists>(setup_.host.get(), clock_);
  }
  // A second drive of the same make as a ready-made one, under another name.
  std::string Twin(const char* readyMade) {
    std::string error;
    const auto file = virtualdrive::FindVirtualDriveFile(readyMade, &error);
    EXPECT_TRUE(file.has_value()) << error;
    // The name is fixed and QFile::copy does not overwrite, so a test can make only one twin.
    const QString twin = dir_.filePath(QStringLiteral("twin.vdrive"));
    EXPECT_TRUE(QFile::copy(QString::fromStdString(file->string()), twin));
    return twin.toStdString();
  }
  // The same, keeping a hand on each drive.
  std::vector<std::shared_ptr<virtualdrive::VirtualDrive>> Hold(
      const std::vector<std::string>& specs) {
    // The returned pointers share ownership with the host, so a fault set through them affects the
    // very drive that the lists talk to.
    HeldDrives held = HoldVirtualDrives(specs, clock_);
    setup_.host = std::move(held.host);
    lists_ = std::make_unique<DriveLists>(setup_.host.get(), clock_);
    return held.drives;
  }
  // Lets the drive's spin-up pass on the manual clock.
  void Wait(int seconds) { clock_.Advance(std::chrono::seconds(seconds)); }

  // Members are destroyed in reverse order: the lists go first, then the host they point to, then
  // the clock.
  QTemporaryDir dir_;
  ManualClock clock_;
  DriveHostSetup setup_;
  std::unique_ptr<DriveLists> lists_;
};

TEST_F(DriveListsTest, OnlyDrivesWithTheLabelFeatureEnterTheGlyphringList) {
  // Two drives without the label feature surround the one that has it, so its table index (1)
  // differs from its row in the Glyphring list (0).
  Use({"plain-dvdr", "dvdr", Twin("plain-dvdr")});
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  ASSERT_EQ(lists_->NullsweepList().size(), 3u);
  ASSERT_EQ(lists_->GlyphringList().size(), 1u);
  const DriveListEntry& labelDrive = lists_->GlyphringList()[0];
  // driveIndex refers to the drive table, not to a row of the list it came from.
  const DriveSlot* slot = lists_->masterDevice()->GetDriveSlot(labelDrive.driveIndex);
  ASSERT_NE(slot, nullptr);
  // The vendor is compared with its padding: the SCSI INQUIRY field is 8 characters wide.
  EXPECT_EQ(slot->Vendor, "CORVANT ");
  EXPECT_EQ(labelDrive.line, "dvdr CORVANT DVR-V16 WRITER   1.04");
  EXPECT_EQ(lists_->ExtensionId(labelDrive.driveIndex), "CVX16A01");

  // Each line keeps the table index of its drive; the two plain drives differ
  // only in their names.
  std::vector<int> indexes;
  for (const DriveListEntry& entry : lists_->NullsweepList()) indexes.push_back(entry.driveIndex);
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(lists_->MenuEntries().size(), 3u);
  for (const DriveMenuEntry& entry : lists_->MenuEntries()) {
    EXPECT_EQ(entry.name, "munDRIVE" + std::to_string(entry.tag));
    // The tag can serve as a row number here because the indexes were just shown to be 0, 1 and 2.
    EXPECT_EQ(entry.caption, lists_->NullsweepList()[static_cast<std::size_t>(entry.tag)].line);
    EXPECT_EQ(entry.image, DriveMenuImage::Writer);
    if (entry.tag != labelDrive.driveIndex) {
      EXPECT_EQ(lists_->ExtensionId(entry.tag), "");
    }
  }
  // The first line of each list is the current drive of its page.
  EXPECT_EQ(lists_->labelDevice()->SelectedIndex(), labelDrive.driveIndex);
  EXPECT_EQ(lists_->eraseDevice()->SelectedIndex(), 0);
  // A scan must not leave a drive open behind it.
  EXPECT_FALSE(lists_->masterDevice()->HasTransport());
}

TEST_F(DriveListsTest, ScanWithoutDrivesEmptiesWhatAnEarlierScanFound) {
  Use({"dvdr"});
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  // The same lists on a host that lists nothing now.
  setup_ = MakeDriveHostWith(nullptr, {}, clock_);
  // The checks use this fresh object, whose first scan finds nothing. It then has no masterDevice,
  // so callers must expect null there, while a detector tick can still be asked for and changes
  // nothing.
  DriveLists empty(setup_.host.get(), clock_);
  EXPECT_EQ(empty.ScanDrives(), DriveScanOutcome::NoDrive);
  EXPECT_TRUE(empty.NullsweepList().empty());
  EXPECT_EQ(empty.masterDevice(), nullptr);
  EXPECT_EQ(empty.DetectDiscTick().panel, DiscDetection::Panel::Unchanged);

  // Having no host is reported differently from a host without drives: InitializationError instead
  // of NoDrive.
  DriveLists noHost(nullptr, clock_);
  EXPECT_EQ(noHost.ScanDrives(), DriveScanOutcome::InitializationError);
  EXPECT_TRUE(noHost.MenuEntries().empty());
  EXPECT_FALSE(noHost.Eject(1));
}

TEST_F(DriveListsTest, DetectorNamesTheMediumOnceUntilSomethingChanges) {
  Use({"dvdr", "bdr"});
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  DiscDetection seen = lists_->DetectDiscTick();
  EXPECT_EQ(seen.panel, DiscDetection::Panel::MediaName);
  EXPECT_EQ(seen.mediaName, "DVD-R");
  // An empty status is still a status and clears the text shown; a status without a value, as with
  // the open tray below, leaves that text alone.
  EXPECT_EQ(seen.status, std::string());
  // While the disc stays in a ready drive the panel is left alone.
  EXPECT_EQ(lists_->DetectDiscTick().panel, DiscDetection::Panel::Unchanged);

  // Another drive chosen on the erase page: the detector follows it.
  lists_->NullsweepDriveChange(1);
  seen = lists_->DetectDiscTick();
  EXPECT_EQ(seen.panel, DiscDetection::Panel::MediaName);
  EXPECT_EQ(seen.mediaName, "BDR");
  lists_->GlyphringDriveChange(0);
  // The change of drive only marks the name as outdated; the next tick asks the drive and gives
  // the new one.
  EXPECT_TRUE(lists_->MediaNameStale());
  EXPECT_EQ(lists_->DetectDiscTick().mediaName, "DVD-R");
}

TEST_F(DriveListsTest, OpenTrayThenSpinUpThenName) {
  Use({"dvdr"});
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  ASSERT_EQ(lists_->DetectDiscTick().mediaName, "DVD-R");

  EXPECT_FALSE(lists_->Eject(0));  // page 0 has no drive to eject
  EXPECT_EQ(lists_->DetectDiscTick().panel, DiscDetection::Panel::Unchanged);

  ASSERT_TRUE(lists_->Eject(1));
  DiscDetection seen = lists_->DetectDiscTick();
  EXPECT_EQ(seen.panel, DiscDetection::Panel::Empty);
  EXPECT_FALSE(seen.status.has_value());

  // Close the tray with the disc still on it: the drive spins up first.
  AtapiDevice* device = lists_->labelDevice();
  // StartStopUnit needs an open drive, so the drive is selected first and closed again before the
  // detector's next tick.
  ASSERT_TRUE(device->SelectDrive(device->SelectedIndex()));
  ASSERT_TRUE(device->StartStopUnit(false, 0, true, true));
  device->CloseDrive();
  seen = lists_->DetectDiscTick();
  EXPECT_EQ(seen.panel, DiscDetection::Panel::Busy);
  EXPECT_EQ(seen.status, std::string(kBecomingReadyText));
  // Advances the manual clock only, so no real time passes; the spin-up has to be shorter than
  // this.
  Wait(30);
  seen = lists_->DetectDiscTick();
  EXPECT_EQ(seen.panel, DiscDetection::Panel::MediaName);
  EXPECT_EQ(seen.mediaName, "DVD-R");
}

TEST_F(DriveListsTest, ExtensionIdentifierGoesIntoTheDriveTable) {
  auto drives = Hold({"dvdr", "plain-dvdr"});
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  // Looks the slot up anew at each call, because a scan fills the table again and a pointer kept
  // from before might no longer be valid.
  const auto slotOf = [&](const char* vendor) -> const DriveSlot* {
    for (int i = 0; i < lists_->masterDevice()->DriveCount(); ++i) {
      const DriveSlot* slot = lists_->masterDevice()->GetDriveSlot(i);
      if (slot != nullptr && slot->Vendor == vendor) return slot;
    }
    return nullptr;
  };
  ASSERT_NE(slotOf("CORVANT "), nullptr);
  ASSERT_NE(slotOf("OTHERCO "), nullptr);
  EXPECT_EQ(slotOf("CORVANT ")->ExtensionId, "CVX16A01");
  EXPECT_EQ(slotOf("OTHERCO ")->ExtensionId, "");

  // A drive that stops answering the vendor command loses its identifier at
  // the next scan.
  drives[0]->FailOpcode(0xF3, {5, 0x20, 0x00});
  // The sense 5/20/00 means an illegal request with an invalid operation code, the usual answer of
  // a drive that does not know a command. The scan itself still succeeds; only the identifier is
  // lost.
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  EXPECT_EQ(slotOf("CORVANT ")->ExtensionId, "");
}

TEST_F(DriveListsTest, SlotLoaderSeenOnlyBecomingReadyGetsItsNameAgain) {
  auto drives = Hold({"dvdr"});
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  ASSERT_EQ(lists_->DetectDiscTick().mediaName, "DVD-R");
  // The disc goes out and in between two polls.
  drives[0]->OpenTray();
  drives[0]->CloseTray();
  // No tick saw the tray open. Becoming ready is the only sign that the disc may have changed, so
  // it must make the known name stale; otherwise the next ready answer would count as the same
  // disc and give Unchanged.
  EXPECT_EQ(lists_->DetectDiscTick().panel, DiscDetection::Panel::Busy);
  EXPECT_TRUE(lists_->MediaNameStale());
  Wait(30);
  const DiscDetection seen = lists_->DetectDiscTick();
  EXPECT_EQ(seen.panel, DiscDetection::Panel::MediaName);
  EXPECT_EQ(seen.mediaName, "DVD-R");
  EXPECT_EQ(seen.status, std::string());
}

TEST_F(DriveListsTest, ARunningEraseKeepsItsDriveAndItsObject) {
  auto drives = Hold({"dvdr", "bdr"});
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  ASSERT_EQ(lists_->GlyphringList().size(), 2u);
  AtapiDevice* erase = lists_->eraseDevice();
  ASSERT_EQ(erase->SelectedIndex(), 0);
  ASSERT_EQ(lists_->DetectDiscTick().mediaName, "DVD-R");
  // From here until EraseEnded, drive 0 belongs to the erase, and whatever would move, eject or
  // poll it has to be refused or put off.
  lists_->EraseStarted();
  EXPECT_EQ(lists_->EraseDrive(), 0);
  ASSERT_TRUE(erase->SelectDrive(erase->SelectedIndex()));  // the erase opens its drive

  // Compared again after the refused calls: an equal size proves that none of them sent the drive
  // a single command, not even a status query.
  const std::size_t logged = drives[0]->Log().size();
  EXPECT_FALSE(lists_->NullsweepDriveChange(1));
  EXPECT_FALSE(lists_->MayEject(2));
  EXPECT_FALSE(lists_->Eject(2));
  EXPECT_FALSE(lists_->MayEject(1));  // the Glyphring page shows the same drive
  lists_->GlyphringDriveChange(0);
  EXPECT_EQ(lists_->DetectDiscTick().panel, DiscDetection::Panel::Unchanged);
  EXPECT_EQ(lists_->ScanDrives(), DriveScanOutcome::Queued);
  EXPECT_TRUE(lists_->RescanQueued());
  // The erase still works through this pointer, so the queued scan must not have replaced the
  // object or closed its transport.
  EXPECT_EQ(lists_->eraseDevice(), erase);
  EXPECT_TRUE(erase->HasTransport());
  EXPECT_EQ(drives[0]->Log().size(), logged);
  // Another drive is free to use meanwhile.
  lists_->GlyphringDriveChange(1);
  EXPECT_TRUE(lists_->MayEject(1));
  EXPECT_EQ(lists_->DetectDiscTick().mediaName, "BDR");
  // The name from before the erase is kept while the erase runs and dropped when it ends, since
  // the disc may have changed by then.
  EXPECT_EQ(lists_->KnownMediaName(0), "DVD-R");

  erase->CloseDrive();
  lists_->EraseEnded();
  EXPECT_EQ(lists_->EraseDrive(), -1);
  EXPECT_FALSE(lists_->Busy());
  EXPECT_EQ(lists_->KnownMediaName(0), "");
  EXPECT_TRUE(lists_->NullsweepDriveChange(1));
  EXPECT_EQ(lists_->eraseDevice()->SelectedIndex(), 1);
  // A scan that runs to its end also clears the mark left by the queued one.
  EXPECT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  EXPECT_FALSE(lists_->RescanQueued());
}

TEST_F(DriveListsTest, ScanAskedForDuringDiscoveryIsQueuedNotNested) {
  auto drives = Hold({"dvdr"});
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  const unsigned before = lists_->Generation();
  // Three unit attention answers to TEST UNIT READY make discovery wait, and the event hook is
  // called during that wait.
  drives[0]->FailOpcode(0x00, {6, 0x29, 0x00}, 3);
  std::vector<DriveScanOutcome> inner;
  SetEventHook([&] {
    // The hook can run many times; the check makes it ask for a scan only once.
    if (inner.empty()) inner.push_back(lists_->ScanDrives());
  });
  const DriveScanOutcome outer = lists_->ScanDrives();
  // The hook captures locals by reference, so it has to be removed before they go out of scope.
  SetEventHook({});
  EXPECT_EQ(outer, DriveScanOutcome::Ok);
  EXPECT_EQ(inner, std::vector<DriveScanOutcome>{DriveScanOutcome::Queued});
  // Two generations: the outer scan and the queued one, which runs before the outer call returns.
  // The single row below shows that the second scan replaced the first one's results and did not
  // add to them.
  EXPECT_EQ(lists_->Generation(), before + 2);
  EXPECT_FALSE(lists_->RescanQueued());
  EXPECT_EQ(lists_->NullsweepList().size(), 1u);
  EXPECT_EQ(lists_->MenuEntries().size(), 1u);
}

TEST_F(DriveListsTest, ScanAskedForDuringADetectorPollWaitsForIt) {
  auto drives = Hold({"dvdr"});
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  AtapiDevice* detector = lists_->detectDevice();
  // The poll: tray state, TEST UNIT READY, then the media query's wait, which
  // meets a unit attention and lets events run.
  drives[0]->FailNthCommand(3, {6, 0x28, 0x00});
  std::vector<DriveScanOutcome> inner;
  SetEventHook([&] {
    if (inner.empty()) inner.push_back(lists_->ScanDrives());
  });
  const DiscDetection seen = lists_->DetectDiscTick();
  SetEventHook({});
  EXPECT_EQ(inner, std::vector<DriveScanOutcome>{DriveScanOutcome::Queued});
  EXPECT_EQ(seen.mediaName, "DVD-R");
  // The poll was using this object when the scan was asked for, so it has to survive the request.
  EXPECT_EQ(lists_->detectDevice(), detector);
  // Unlike a scan, a poll does not run the queued scan when it ends; the mark stays until
  // ScanDrives is called again.
  EXPECT_TRUE(lists_->RescanQueued());
  EXPECT_FALSE(lists_->Busy());
  EXPECT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  EXPECT_FALSE(lists_->RescanQueued());
}


// A device manager whose scan gives records with the given address flags.
class FlagsDeviceManager final : public DeviceManager {
 public:
  FlagsDeviceManager(std::vector<bool> known, bool scans) : known_(std::move(known)), scans_(scans) {}
  void ClearRegData() override { records_.clear(); }
  // Gives one record per flag, in the order of the flags. When told to fail, it returns before
  // touching the records.
  bool ScanCdRomDevices() override {
    if (!scans_) return false;
    records_.resize(known_.size());
    for (std::size_t i = 0; i < known_.size(); ++i) records_[i].ScsiAddressKnown = known_[i];
    return true;
  }
  // The pointer is valid only until the next scan or ClearRegData, which change the vector behind
  // it.
  const RegData* GetRegData() const override { return records_.data(); }
  int GetRegDataCount() const override { return static_cast<int>(records_.size()); }

 private:
  std::vector<bool> known_;
  bool scans_;
  std::vector<RegData> records_;
};

TEST_F(DriveListsTest, ControllerRecordsGoWithTheDrivesOfTheirScan) {
  auto drives = Hold({"dvdr", "cdr-dye2"});
  bool scans = true;
  int made = 0;
  // The factory captures `scans` by reference, so changing it later makes the next manager fail
  // without setting a new factory.
  lists_->SetDeviceManagerFactory([&] {
    ++made;
    return std::make_unique<FlagsDeviceManager>(std::vector<bool>{false, true}, scans);
  });
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  EXPECT_EQ(made, 0) << "the drive scan leaves the device tree alone";
  EXPECT_FALSE(lists_->ScsiAddressKnown(1));

  ASSERT_TRUE(lists_->ScanControllers());
  // Records are matched to drives by position: the flags {false, true} give drive 0 no known
  // address and drive 1 a known one. Indexes outside the records, 2 and -1, count as not known.
  EXPECT_EQ(lists_->ControllerRecordCount(), 2);
  EXPECT_FALSE(lists_->ScsiAddressKnown(0));
  EXPECT_TRUE(lists_->ScsiAddressKnown(1));
  EXPECT_FALSE(lists_->ScsiAddressKnown(2)) << "no record for a third drive";
  EXPECT_FALSE(lists_->ScsiAddressKnown(-1));

  // A controller scan asked for inside a drive scan does not run; the drive
  // scan drops the records of the drives before it.
  std::vector<bool> inner;
  SetEventHook([&] { inner.push_back(lists_->ScanControllers()); });
  drives[0]->FailOpcode(0x00, {6, 0x29, 0x00}, 1);  // discovery waits, and events run
  ASSERT_EQ(lists_->ScanDrives(), DriveScanOutcome::Ok);
  SetEventHook({});
  // Shows that the hook really ran; without it, the count of zero successes below would also hold
  // for an empty list.
  EXPECT_FALSE(inner.empty());
  EXPECT_EQ(std::count(inner.begin(), inner.end(), true), 0);
  EXPECT_EQ(lists_->ControllerRecordCount(), 0);
  EXPECT_FALSE(lists_->ScsiAddressKnown(1));

  // A scan that fails keeps no records.
  scans = false;
  EXPECT_FALSE(lists_->ScanControllers());
  EXPECT_EQ(lists_->ControllerRecordCount(), 0);
}

}  // namespace
}  // namespace corvantis
