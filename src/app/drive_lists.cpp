#include "app/drive_lists.h"

#include <cstdio>

#include "drive/media_names.h"

namespace corvantis {
namespace {

constexpr int kMediaTimeoutSeconds = 120;
constexpr std::uint8_t kSenseNotReady = 0x02;
constexpr std::uint8_t kAscBecomingReady = 0x04;
constexpr std::uint8_t kSenseUnitAttention = 0x06;

std::unique_ptr<AtapiDevice> CopyOf(const AtapiDevice& master, Clock& clock) {
  auto copy = std::make_unique<AtapiDevice>(clock);
  copy->CopyFrom(master);
  return copy;
}

}  // namespace

DriveMenuImage MenuImageForDriveType(std::uint8_t driveType) {
  if (driveType == kDriveCdRom) return DriveMenuImage::CdRom;
  if (driveType == kDriveDvdRom) return DriveMenuImage::DvdRom;
  if (driveType >= kDriveDvdMinusR) return DriveMenuImage::Writer;
  return DriveMenuImage::Generic;
}

std::string DriveDisplayName(const std::string& rootPath) {
  if (rootPath.size() >= 2 && rootPath[1] == ':' &&
      (rootPath.size() == 2 || rootPath[2] == '\\' || rootPath[2] == '/')) {
    return rootPath.substr(0, 2);
  }
  const std::size_t cut = rootPath.find_last_of("/:");
  return cut == std::string::npos ? rootPath : rootPath.substr(cut + 1);
}

std::string DriveListLine(const DriveSlot& slot) {
  std::string name = DriveDisplayName(slot.RootPath);
  // A drive letter runs straight into the identity, as it always has; a device
  // name is kept apart from it.
  if (name.size() != 2 || name[1] != ':') name += ' ';
  char identity[64];
  std::snprintf(identity, sizeof identity, "%24.24s %4.8s", slot.VendorProduct.c_str(),
                slot.Revision.c_str());
  return name + identity;
}

DriveLists::DriveLists(DriveHost* host, Clock& clock) : host_(host), clock_(clock) {}

DriveLists::~DriveLists() = default;

void DriveLists::Clear() {
  menu_.clear();
  glyphring_.clear();
  nullsweep_.clear();
  mediaNames_.clear();
  labelIndex_ = -1;
  detectIndex_ = -1;
  mediaNameStale_ = true;
  deviceManager_.reset();
  detect_.reset();
  erase_.reset();
  label_.reset();
  master_.reset();
}

DriveScanOutcome DriveLists::ScanDrives() {
  if (Busy()) {
    rescanQueued_ = true;
    return DriveScanOutcome::Queued;
  }
  scanning_ = true;
  DriveScanOutcome outcome = DriveScanOutcome::Ok;
  // A rescan asked for while discovery let events run follows at once.
  do {
    rescanQueued_ = false;
    outcome = ScanOnce();
    ++generation_;
  } while (rescanQueued_);
  scanning_ = false;
  return outcome;
}

DriveScanOutcome DriveLists::ScanOnce() {
  Clear();
  if (host_ == nullptr) return DriveScanOutcome::InitializationError;
  master_ = std::make_unique<AtapiDevice>(clock_);
  master_->DiscoverDrives(*host_);
  if (master_->DriveCount() == 0) {
    master_.reset();
    return DriveScanOutcome::NoDrive;
  }
  label_ = CopyOf(*master_, clock_);
  erase_ = CopyOf(*master_, clock_);
  detect_ = CopyOf(*master_, clock_);
  mediaNames_.assign(AtapiDevice::kMaxDrives, std::string());

  for (int i = 0; i < static_cast<int>(AtapiDevice::kMaxDrives); ++i) {
    const DriveSlot* slot = master_->GetDriveSlot(i);
    if (slot == nullptr) continue;
    const std::string line = DriveListLine(*slot);
    if (!master_->SelectDrive(static_cast<std::int16_t>(i))) continue;
    if (master_->IsLabelCapable()) glyphring_.push_back({line, i});
    std::string id;
    if (master_->ReadExtensionId()) {
      const auto* bytes = reinterpret_cast<const char*>(master_->InBuffer());
      id.assign(bytes, bytes + kExtensionIdWidth);
    }
    master_->SetExtensionId(i, std::move(id));
    nullsweep_.push_back({line, i});
    menu_.push_back(
        {"munDRIVE" + std::to_string(i), i, line, MenuImageForDriveType(master_->GetDriveType())});
    master_->CloseDrive();
  }

  if (!glyphring_.empty()) GlyphringDriveChange(0);
  if (!nullsweep_.empty()) NullsweepDriveChange(0);
  return DriveScanOutcome::Ok;
}

std::string DriveLists::ExtensionId(int driveIndex) const {
  const DriveSlot* slot = master_ ? master_->GetDriveSlot(driveIndex) : nullptr;
  return slot != nullptr ? slot->ExtensionId : std::string();
}

bool DriveLists::ScanControllers() {
  if (scanning_ || !makeDeviceManager_) return false;
  deviceManager_.reset();
  auto manager = makeDeviceManager_();
  if (manager == nullptr) return false;
  manager->ClearRegData();
  if (!manager->ScanCdRomDevices()) return false;
  deviceManager_ = std::move(manager);
  return true;
}

bool DriveLists::ScsiAddressKnown(int driveIndex) const {
  if (deviceManager_ == nullptr || driveIndex < 0 ||
      driveIndex >= deviceManager_->GetRegDataCount()) {
    return false;
  }
  return deviceManager_->GetRegData()[driveIndex].ScsiAddressKnown;
}

std::string DriveLists::KnownMediaName(int driveIndex) const {
  if (driveIndex < 0 || driveIndex >= static_cast<int>(mediaNames_.size())) return {};
  return mediaNames_[static_cast<std::size_t>(driveIndex)];
}

int DriveLists::IndexAt(const std::vector<DriveListEntry>& list, int row) {
  if (row < 0 || row >= static_cast<int>(list.size())) return -1;
  return list[static_cast<std::size_t>(row)].driveIndex;
}

int DriveLists::PageDrive(int page) const {
  if (page == 1) return labelIndex_;
  if (page == 2 && erase_ != nullptr) return erase_->SelectedIndex();
  return -1;
}

void DriveLists::SelectFor(AtapiDevice* device, int driveIndex) {
  detectIndex_ = driveIndex;
  mediaNameStale_ = true;
  // The drive of a running erase is not opened; EraseEnded makes it current.
  if (driveIndex == eraseDrive_) return;
  // Nor are the label and detector objects while the Glyphring page uses them;
  // LabelPageEnded makes the choice current.
  const bool labelObjectsFree = !labelInUse_;
  if (device != label_.get() || labelObjectsFree) {
    device->SelectDrive(static_cast<std::int16_t>(driveIndex));
    device->CloseDrive();
  }
  if (labelObjectsFree) {
    detect_->SelectDrive(static_cast<std::int16_t>(driveIndex));
    detect_->CloseDrive();
  }
}

void DriveLists::GlyphringDriveChange(int row) {
  const int index = IndexAt(glyphring_, row);
  if (index < 0) return;
  labelIndex_ = index;
  SelectFor(label_.get(), index);
}

bool DriveLists::NullsweepDriveChange(int row) {
  if (eraseDrive_ >= 0) return false;
  const int index = IndexAt(nullsweep_, row);
  if (index < 0) return false;
  SelectFor(erase_.get(), index);
  return true;
}

void DriveLists::EraseStarted() {
  if (erase_ != nullptr) eraseDrive_ = erase_->SelectedIndex();
}

void DriveLists::EraseEnded() {
  const int erased = eraseDrive_;
  eraseDrive_ = -1;
  if (erased < 0 || label_ == nullptr) return;
  // The erase ends with the disc ejected: its name is read afresh.
  mediaNames_[static_cast<std::size_t>(erased)].clear();
  mediaNameStale_ = true;
  // What the pages chose meanwhile becomes current now; the Glyphring page's
  // objects once that page has stopped using them.
  if (labelInUse_) return;
  if (labelIndex_ >= 0 && label_->SelectedIndex() != labelIndex_) {
    label_->SelectDrive(static_cast<std::int16_t>(labelIndex_));
    label_->CloseDrive();
  }
  if (detectIndex_ >= 0 && detect_->SelectedIndex() != detectIndex_) {
    detect_->SelectDrive(static_cast<std::int16_t>(detectIndex_));
    detect_->CloseDrive();
  }
}

void DriveLists::LabelPageEnded() {
  labelInUse_ = false;
  if (label_ == nullptr) return;
  // What the lists chose meanwhile becomes current now (the drive of a
  // running erase stays for EraseEnded).
  if (labelIndex_ >= 0 && labelIndex_ != eraseDrive_ && label_->SelectedIndex() != labelIndex_) {
    label_->SelectDrive(static_cast<std::int16_t>(labelIndex_));
    label_->CloseDrive();
  }
  if (detectIndex_ >= 0 && detectIndex_ != eraseDrive_ &&
      detect_->SelectedIndex() != detectIndex_) {
    detect_->SelectDrive(static_cast<std::int16_t>(detectIndex_));
    detect_->CloseDrive();
  }
}

bool DriveLists::MayEject(int page) const {
  const int index = PageDrive(page);
  return index >= 0 && index != eraseDrive_ && !(page == 1 && labelInUse_);
}

bool DriveLists::Eject(int page) {
  if (!MayEject(page)) return false;
  AtapiDevice* device = page == 1 ? label_.get() : erase_.get();
  bool ejected = false;
  if (device->SelectDrive(static_cast<std::int16_t>(PageDrive(page)))) {
    ejected = device->Eject(false);
  }
  device->CloseDrive();
  return ejected;
}

DiscDetection DriveLists::DetectDiscTick() {
  DiscDetection result;
  if (detect_ == nullptr || detectIndex_ < 0 || detectIndex_ == eraseDrive_ || detecting_ ||
      labelInUse_) {
    return result;
  }
  detecting_ = true;
  std::string& known = mediaNames_[static_cast<std::size_t>(detectIndex_)];
  if (!detect_->SelectDrive(static_cast<std::int16_t>(detectIndex_))) {
    // A drive that went away between two scans reads as an open tray.
    result.panel = DiscDetection::Panel::Empty;
    mediaNameStale_ = true;
    known.clear();
    detecting_ = false;
    return result;
  }
  if (detect_->IsTrayOpen()) {
    result.panel = DiscDetection::Panel::Empty;
    mediaNameStale_ = true;
    known.clear();
  } else if (!detect_->TestUnitReady() &&
             (detect_->SenseKeyAscMatch(kSenseNotReady, kAscBecomingReady) ||
              detect_->SenseKeyIs(kSenseUnitAttention))) {
    result.status = kBecomingReadyText;
    result.panel = DiscDetection::Panel::Busy;
    // Slot-loading drives are never seen with the tray open: the name is
    // drawn again once the drive is ready.
    mediaNameStale_ = true;
  } else {
    result.status = std::string();
    if (mediaNameStale_) {
      mediaNameStale_ = false;
      result.panel = DiscDetection::Panel::MediaName;
      result.mediaName = MediaShortName(detect_->GetMediaType(kMediaTimeoutSeconds));
      known = result.mediaName;
    }
  }
  detect_->CloseDrive();
  detecting_ = false;
  return result;
}

}  // namespace corvantis
