#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/drive_host.h"
#include "drive/drive_slot.h"
#include "hostdev/device_manager.h"

namespace corvantis {

// Texts of the drive scan's error boxes.
inline constexpr const char* kDeviceInitializationErrorText = "Device Initialization Error !";
inline constexpr const char* kNoOpticalDeviceText = "Optical device not found !";
// Status text while the drive on the Glyphring page spins up.
inline constexpr const char* kBecomingReadyText = "Drive is becoming ready, please wait";

// Pictures of the "Drives ..." menu entries; the numbers are the positions in the
// menu's picture list.
enum class DriveMenuImage : int {
  Generic = 17,  // unknown drive, CD-RW, combo
  CdRom = 18,
  DvdRom = 20,
  Writer = 21,  // DVD writers and everything newer
};
DriveMenuImage MenuImageForDriveType(std::uint8_t driveType);

// The name a list shows for a drive: the drive letter and colon of a root such
// as "D:\" ("D:"), otherwise the device name ("sr0" of "/dev/sr0", "dvdr" of
// "virtual:dvdr").
std::string DriveDisplayName(const std::string& rootPath);

// One line of the drive lists and the caption of the drive's menu entry: the
// display name, then vendor and product right-aligned in 24 characters, a space
// and the revision right-aligned in 4 ("D:CORVANT DVR-V16 WRITER   1.04"). Device
// names longer than a drive letter are followed by a space.
std::string DriveListLine(const DriveSlot& slot);

// A line of a drive list and the table index of its drive (the hidden index list
// of the window keeps the second).
struct DriveListEntry {
  std::string line;
  int driveIndex = -1;
  bool operator==(const DriveListEntry&) const = default;
};

// One entry of the "Drives ..." menu.
struct DriveMenuEntry {
  std::string name;  // "munDRIVE" + drive index
  int tag = -1;      // drive index
  std::string caption;
  DriveMenuImage image = DriveMenuImage::Generic;
};

enum class DriveScanOutcome {
  Ok,
  InitializationError,  // the drives could not be enumerated at all
  NoDrive,              // the enumeration found no optical drive
  Queued,               // the drive objects are in use; the scan runs once they are free
};

// What the disc detector asks the window to do after one poll.
struct DiscDetection {
  enum class Panel {
    Unchanged,  // leave the media panel as it is
    Empty,      // text style, empty text (the tray is open)
    Busy,       // the busy animation (the drive is becoming ready)
    MediaName,  // text style with mediaName
  };
  Panel panel = Panel::Unchanged;
  std::optional<std::string> status;  // text for the status panel; none: leave it
  std::string mediaName;
};

// The drive lists of the main window and the four drive-access objects behind
// them: the master object that discovers the drives, and its copies for the
// Glyphring page, the erase page and the disc detector. Knows nothing of
// widgets; the window shows what this holds.
class DriveLists {
 public:
  // `host` may be null (the drives cannot be enumerated); it and `clock` must
  // outlive this object.
  DriveLists(DriveHost* host, Clock& clock);
  ~DriveLists();
  DriveLists(const DriveLists&) = delete;
  DriveLists& operator=(const DriveLists&) = delete;

  // Rebuilds the objects and the lists from a fresh discovery. Drives that do
  // not open are left out; only drives with the label feature enter the
  // Glyphring list; each drive's extension identifier goes into its slot of
  // the master's table. On InitializationError and NoDrive every list is empty
  // (no object keeps a drive of an earlier scan). Afterwards the first line of
  // each list is the current drive of its page.
  //
  // Scans never nest and never free an object in use: discovery and the
  // detector's waits let pending events run, and an erase holds the erase
  // object. A scan asked for meanwhile returns Queued; one asked for during a
  // scan runs right after it, one asked for during a detector poll or an erase
  // waits for RescanQueued() to be served once Busy() is false.
  DriveScanOutcome ScanDrives();
  void QueueRescan() { rescanQueued_ = true; }
  bool RescanQueued() const { return rescanQueued_; }
  // A scan, a detector poll, an erase or an update check is using the drive
  // objects.
  bool Busy() const {
    return scanning_ || detecting_ || eraseDrive_ >= 0 || updateCheck_ || labelInUse_;
  }
  bool Scanning() const { return scanning_; }
  // An update check reads the master's table from start to end: no scan frees
  // it meanwhile (scans asked for are queued).
  void UpdateCheckStarted() { updateCheck_ = true; }
  void UpdateCheckEnded() { updateCheck_ = false; }
  // Discoveries finished so far.
  unsigned Generation() const { return generation_; }

  // An erase starts on the erase object's selected drive, or has ended. While
  // it runs nothing else opens that drive: the erase page's drive change is
  // refused, and the Glyphring page, the detector and Eject leave it alone.
  void EraseStarted();
  void EraseEnded();
  // The Glyphring page checks the disc of the label object's drive or has the
  // label editor open (which polls through the detector object), or has
  // stopped. Meanwhile no scan frees the objects (scans are queued), the
  // detector does not poll, and a drive chosen in a list becomes current on
  // the label and detector objects only when the page has stopped.
  void LabelPageStarted() { labelInUse_ = true; }
  void LabelPageEnded();
  bool LabelPageInUse() const { return labelInUse_; }
  // The drive the running erase uses, -1 when none runs.
  int EraseDrive() const { return eraseDrive_; }
  // The drive chosen on a page (1 Glyphring, 2 erase); -1 for other pages.
  int PageDrive(int page) const;
  // Eject on the page would open a drive that is free to use.
  bool MayEject(int page) const;
  // The media name the detector last read for a drive; empty when not known.
  std::string KnownMediaName(int driveIndex) const;

  const std::vector<DriveListEntry>& GlyphringList() const { return glyphring_; }
  const std::vector<DriveListEntry>& NullsweepList() const { return nullsweep_; }
  const std::vector<DriveMenuEntry>& MenuEntries() const { return menu_; }
  // Extension identifier of a drive as the last scan wrote it into the
  // master's table (empty when the drive has none).
  std::string ExtensionId(int driveIndex) const;

  // A new line was chosen in a page's list: makes its drive current on the
  // page's object and on the detector. Out-of-range rows are ignored; the
  // erase page's change is refused (false) while an erase runs. A Glyphring
  // choice of the erase's drive is taken over once the erase has ended.
  void GlyphringDriveChange(int row);
  bool NullsweepDriveChange(int row);

  // Opens the tray of the current drive of page 1 (Glyphring) or 2 (erase);
  // other pages do nothing, nor does the drive of a running erase. True when
  // an eject command was sent and succeeded.
  bool Eject(int page);

  // One poll of the detector's current drive; the drive of a running erase is
  // not polled (Unchanged).
  DiscDetection DetectDiscTick();

  // True while the media name must be drawn again at the next ready poll.
  bool MediaNameStale() const { return mediaNameStale_; }

  // The controller records of the drives come from a device manager made by
  // `factory` (none: no records are kept). Its scan reads the device tree, so
  // it is not part of ScanDrives: the window runs ScanControllers once the
  // lists are shown. Each drive scan drops the records of the one before.
  using DeviceManagerFactory = std::function<std::unique_ptr<DeviceManager>()>;
  void SetDeviceManagerFactory(DeviceManagerFactory factory) { makeDeviceManager_ = std::move(factory); }
  // Makes a new device manager and lets it scan; false (and no records) when
  // there is no factory, the scan failed, or a drive scan is running.
  bool ScanControllers();
  // Whether the controller records hold drive i's SCSI address (record i goes
  // with drive i of the table); false without records.
  bool ScsiAddressKnown(int driveIndex) const;
  int ControllerRecordCount() const { return deviceManager_ ? deviceManager_->GetRegDataCount() : 0; }

  // Null before the first successful scan.
  AtapiDevice* masterDevice() const { return master_.get(); }
  AtapiDevice* labelDevice() const { return label_.get(); }
  AtapiDevice* eraseDevice() const { return erase_.get(); }
  AtapiDevice* detectDevice() const { return detect_.get(); }

 private:
  DriveScanOutcome ScanOnce();
  void Clear();
  void SelectFor(AtapiDevice* device, int driveIndex);
  static int IndexAt(const std::vector<DriveListEntry>& list, int row);

  DriveHost* host_;
  Clock& clock_;
  std::unique_ptr<AtapiDevice> master_;
  std::unique_ptr<AtapiDevice> label_;
  std::unique_ptr<AtapiDevice> erase_;
  std::unique_ptr<AtapiDevice> detect_;
  std::vector<DriveListEntry> glyphring_;
  std::vector<DriveListEntry> nullsweep_;
  std::vector<DriveMenuEntry> menu_;
  DeviceManagerFactory makeDeviceManager_;
  std::unique_ptr<DeviceManager> deviceManager_;  // the records of the latest controller scan
  std::vector<std::string> mediaNames_;  // per drive index, as the detector last read them
  bool mediaNameStale_ = true;
  int labelIndex_ = -1;   // the Glyphring page's choice
  int detectIndex_ = -1;  // the detector's drive
  int eraseDrive_ = -1;
  bool scanning_ = false;
  bool detecting_ = false;
  bool updateCheck_ = false;
  bool labelInUse_ = false;
  bool rescanQueued_ = false;
  unsigned generation_ = 0;
};

}  // namespace corvantis
