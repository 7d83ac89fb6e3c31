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
  extensionIds_.clear();
  detect_.reset();
  erase_.reset();
  label_.reset();
  master_.reset();
}

DriveScanOutcome DriveLists::ScanDrives() {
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

  extensionIds_.assign(AtapiDevice::kMaxDrives, std::string());
  for (int i = 0; i < static_cast<int>(AtapiDevice::kMaxDrives); ++i) {
    const DriveSlot* slot = master_->GetDriveSlot(i);
    if (slot == nullptr) continue;
    const std::string line = DriveListLine(*slot);
    if (!master_->SelectDrive(static_cast<std::int16_t>(i))) continue;
    if (master_->IsLabelCapable()) glyphring_.push_back({line, i});
    if (master_->ReadExtensionId()) {
      const auto* id = reinterpret_cast<const char*>(master_->InBuffer());
      extensionIds_[static_cast<std::size_t>(i)].assign(id, id + kExtensionIdWidth);
    }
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
  if (driveIndex < 0 || driveIndex >= static_cast<int>(extensionIds_.size())) return {};
  return extensionIds_[static_cast<std::size_t>(driveIndex)];
}

int DriveLists::IndexAt(const std::vector<DriveListEntry>& list, int row) {
  if (row < 0 || row >= static_cast<int>(list.size())) return -1;
  return list[static_cast<std::size_t>(row)].driveIndex;
}

void DriveLists::SelectFor(AtapiDevice* device, int driveIndex) {
  device->SelectDrive(static_cast<std::int16_t>(driveIndex));
  detect_->SelectDrive(static_cast<std::int16_t>(driveIndex));
  mediaNameStale_ = true;
  device->CloseDrive();
  detect_->CloseDrive();
}

void DriveLists::GlyphringDriveChange(int row) {
  const int index = IndexAt(glyphring_, row);
  if (index >= 0) SelectFor(label_.get(), index);
}

void DriveLists::NullsweepDriveChange(int row) {
  const int index = IndexAt(nullsweep_, row);
  if (index >= 0) SelectFor(erase_.get(), index);
}

bool DriveLists::Eject(int page) {
  AtapiDevice* device = page == 1 ? label_.get() : page == 2 ? erase_.get() : nullptr;
  if (device == nullptr || device->SelectedIndex() < 0) return false;
  bool ejected = false;
  if (device->SelectDrive(device->SelectedIndex())) ejected = device->Eject(false);
  device->CloseDrive();
  return ejected;
}

DiscDetection DriveLists::DetectDiscTick() {
  DiscDetection result;
  if (detect_ == nullptr || detect_->SelectedIndex() < 0) return result;
  if (!detect_->SelectDrive(detect_->SelectedIndex())) {
    // A drive that went away between two scans reads as an open tray.
    result.panel = DiscDetection::Panel::Empty;
    mediaNameStale_ = true;
    return result;
  }
  if (detect_->IsTrayOpen()) {
    result.panel = DiscDetection::Panel::Empty;
    mediaNameStale_ = true;
  } else if (!detect_->TestUnitReady() &&
             (detect_->SenseKeyAscMatch(kSenseNotReady, kAscBecomingReady) ||
              detect_->SenseKeyIs(kSenseUnitAttention))) {
    result.status = kBecomingReadyText;
    result.panel = DiscDetection::Panel::Busy;
  } else {
    result.status = std::string();
    if (mediaNameStale_) {
      mediaNameStale_ = false;
      result.panel = DiscDetection::Panel::MediaName;
      result.mediaName = MediaShortName(detect_->GetMediaType(kMediaTimeoutSeconds));
    }
  }
  detect_->CloseDrive();
  return result;
}

}  // namespace corvantis
