#include "drive/virtual/virtual_config.h"

#include <array>
#include <utility>

namespace corvantis::virtualdrive {
namespace {

constexpr std::array<std::pair<std::string_view, DriveKind>, 13> kDriveKinds{{
    {"cd-rom", DriveKind::CdRom},
    {"dvd-rom", DriveKind::DvdRom},
    {"cd-rw", DriveKind::CdRw},
    {"combo", DriveKind::Combo},
    {"dvd-writer", DriveKind::DvdWriter},
    {"dvd-ram-writer", DriveKind::DvdRamWriter},
    {"bd-writer", DriveKind::BdWriter},
    {"bd-combo", DriveKind::BdCombo},
    {"bd-rom", DriveKind::BdRom},
    {"hd-dvd-writer", DriveKind::HdDvdWriter},
    {"hd-dvd-rom", DriveKind::HdDvdRom},
    {"uni-writer", DriveKind::UniWriter},
    {"extended-inquiry", DriveKind::ExtendedInquiry},
}};

constexpr std::array<std::pair<std::string_view, MediumKind>, 29> kMediumKinds{{
    {"none", MediumKind::None},
    {"cd-rom", MediumKind::CdRom},
    {"cd-r", MediumKind::CdR},
    {"cd-rw", MediumKind::CdRw},
    {"dvd-rom", MediumKind::DvdRom},
    {"dvd-rom-dl", MediumKind::DvdRomDl},
    {"dvd-ram", MediumKind::DvdRam},
    {"dvd-r", MediumKind::DvdMinusR},
    {"dvd-rw", MediumKind::DvdMinusRw},
    {"dvd-r-dl", MediumKind::DvdMinusRDl},
    {"dvd-rw-dl", MediumKind::DvdMinusRwDl},
    {"dvd+r", MediumKind::DvdPlusR},
    {"dvd+rw", MediumKind::DvdPlusRw},
    {"dvd+r-dl", MediumKind::DvdPlusRDl},
    {"dvd+rw-dl", MediumKind::DvdPlusRwDl},
    {"bd-rom", MediumKind::BdRom},
    {"bd-r", MediumKind::BdR},
    {"bd-re", MediumKind::BdRe},
    {"bd-rom-dl", MediumKind::BdRomDl},
    {"bd-r-dl", MediumKind::BdRDl},
    {"bd-re-dl", MediumKind::BdReDl},
    {"hd-dvd-rom", MediumKind::HdDvdRom},
    {"hd-dvd-r", MediumKind::HdDvdR},
    {"hd-dvd-rw", MediumKind::HdDvdRw},
    {"hd-dvd-rom-dl", MediumKind::HdDvdRomDl},
    {"hd-dvd-r-dl", MediumKind::HdDvdRDl},
    {"hd-dvd-rw-dl", MediumKind::HdDvdRwDl},
    {"labelflash-side", MediumKind::LabelFlashSide},
    {"lightscribe-side", MediumKind::LightScribeSide},
}};

template <typename Table, typename Kind>
std::string_view NameOf(const Table& table, Kind kind) {
  for (const auto& [name, k] : table)
    if (k == kind) return name;
  return "?";
}

template <typename Table>
std::string NamesOf(const Table& table) {
  std::string all;
  for (const auto& entry : table) {
    if (!all.empty()) all += ' ';
    all += entry.first;
  }
  return all;
}

}  // namespace

std::optional<DriveKind> DriveKindFromName(std::string_view name) {
  for (const auto& [n, k] : kDriveKinds)
    if (n == name) return k;
  return std::nullopt;
}

std::optional<MediumKind> MediumKindFromName(std::string_view name) {
  for (const auto& [n, k] : kMediumKinds)
    if (n == name) return k;
  return std::nullopt;
}

std::string_view DriveKindName(DriveKind kind) {
  return NameOf(kDriveKinds, kind);
}
std::string_view MediumKindName(MediumKind kind) {
  return NameOf(kMediumKinds, kind);
}
std::string DriveKindNames() {
  return NamesOf(kDriveKinds);
}
std::string MediumKindNames() {
  return NamesOf(kMediumKinds);
}

}  // namespace corvantis::virtualdrive
