// The media name tables: long and short names of the media type codes and the
// vendor disc-type values.
#include "drive/media_names.h"

#include <array>
#include <string_view>

namespace corvantis {
namespace {

// Turns one-byte media codes into long or short names, and vendor disc-type values into codes.
// Long names are built once, from a position-indexed table for the low codes and a keyed table for
// the vendor codes, with numbered placeholders between them. Short names have a smaller table of
// their own, so a new code may need an entry in both.
constexpr std::size_t kPaddedNames = 40;  // codes 0 to 39 are padded
// Equals the longest name in the table, "ULTRA SPEED CD-RW 24X". A longer one would be cut by the
// resize in BuildLongNames.
constexpr std::size_t kPaddedWidth = 21;

// The position is the media code, so an entry inserted in the middle would rename all codes after
// it.
constexpr std::array<std::string_view, kPaddedNames> kMediaNames = {
    "NO MEDIA",
    "LABELFLASH",
    "LIGHTSCRIBE",
    "CD-ROM",
    "CDR",
    "CDR",
    "CDR (A-)",
    "CDR (A+)",
    "CDR (B-)",
    "CDR (B+)",
    "CDR (C-)",
    "CDR (C+)",
    "NORMAL CD-RW",
    "HIGH SPEED CD-RW",
    "ULTRA SPEED CD-RW 24X",
    "ULTRA SPEED CD-RW 32X",
    "DVD-ROM",
    "DVD-ROM DL",
    "DVD-RAM",
    "DVD-R",
    "DVD-RW",
    "DVD-R DL",
    "DVD-RW DL",
    "DVD+R",
    "DVD+RW",
    "DVD+R DL",
    "DVD+RW DL",
    "BD-ROM",
    "BD-R",
    "BD-RE",
    "BD-ROM DL",
    "BD-R DL",
    "BD-RE DL",
    "HDDVD-ROM",
    "HDDVD-R",
    "HDDVD-RW",
    "HDDVD-ROM DL",
    "HDDVD-R DL",
    "HDDVD-RW DL",
    "HDDVD-RAM",
};

// DiscTypeCode searches by value, BuildLongNames stores by code. Both must stay unique; names may
// repeat, as "DVD SL" does for 139 and 158, so a name does not identify a code.
struct DiscType {
  std::uint16_t value;
  std::uint8_t code;
  std::string_view name;
};

// The vendor disc-type page's values, their codes and names.
constexpr std::array<DiscType, 33> kDiscTypes = {{
    {0x0000, 128, "DISC128"},
    {0x2070, 129, "CD"},
    {0x2470, 130, "CD (NON-RECORDABLE)"},
    {0x3C70, 131, "CD (RECORDABLE)"},
    {0x3D70, 132, "CD- (RECORDABLE)"},
    {0x3E70, 133, "CD+ (RECORDABLE)"},
    {0x2970, 134, "CD-R"},
    {0x2D70, 135, "CD-RW"},
    {0x2A70, 136, "CD+R"},
    {0x2E70, 137, "CD+RW"},
    {0x4000, 138, "DVD"},
    {0x4040, 139, "DVD SL"},
    {0x4440, 140, "DVD SL (NON-RECORDABLE)"},
    {0x5C70, 141, "DVD SL (RECORDABLE"},  // spelt as the table has it
    {0x5D70, 142, "DVD- SL (RECORDABLE)"},
    {0x5E70, 143, "DVD+ SL (RECORDABLE)"},
    {0x4970, 144, "DVD-R SL (RECORDABLE)"},
    {0x4D70, 145, "DVD-RW SL (RECORDABLE)"},
    {0x4A70, 146, "DVD+R SL (RECORDABLE)"},
    {0x4E70, 147, "DVD+RW SL (RECORDABLE)"},
    {0x4080, 148, "DVD DL"},
    {0x4480, 149, "DVD DL (NON-RECORDABLE)"},
    {0x4590, 150, "X2"},
    {0x45A0, 151, "XGD2"},
    {0x5CB0, 152, "DVD DL (RECORDABLE)"},
    {0x4AB0, 153, "DVD+R DL"},
    {0x8530, 154, "HDDVD (NON-RECORDABLE)"},
    {0x8630, 155, "BD (NON-RECORDABLE)"},
    {0x60B0, 156, "CD/DVD HYBRID"},
    {0x4DB0, 157, "DVD-RW DL"},
    {0x4570, 158, "DVD SL"},
    {0x45B0, 159, "DVD DL"},
    {0x5170, 160, "DVD-RAM"},
}};

// The order matters: placeholders come first, then the disc types replace theirs. Code 40 stays
// "DISC40", while 129 changes from "DISC129" to "CD", without padding.
std::array<std::string, 256> BuildLongNames() {
  std::array<std::string, 256> names;
  for (std::size_t code = 0; code < names.size(); ++code) {
    if (code < kPaddedNames) {
      names[code] = std::string(kMediaNames[code]);
      names[code].resize(kPaddedWidth, ' ');
    } else if (code == 101) {
      names[code] = "DIS101";  // the one placeholder the table spells short
    } else {
      names[code] = "DISC" + std::to_string(code);
    }
  }
  for (const DiscType& type : kDiscTypes) names[type.code] = std::string(type.name);
  names[254] = "UNKNOWN";
  names[255] = "UNKNOWN";
  return names;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. It has 256 entries, so no one-byte code falls outside.
const std::string& MediaLongName(std::uint8_t code) {
  static const std::array<std::string, 256> names = BuildLongNames();
  return names[code];
}

// The table ends at code 32, so the HD DVD codes from 33 and the vendor codes from 128 give
// "UNKNOWN" here although they have long names.
const char* MediaShortName(std::uint8_t code) {
  static constexpr std::array<const char*, 33> kShortNames = {
      "EMPTY",    "LF",        "LS",       "CDROM",  "CDR",      "CDR",       "CDR",
      "CDR",      "CDR",       "CDR",      "CDR",    "CDR",      "CDRW",      "CDRW",
      "CDRW",     "CDRW",      "DVD5",     "DVD9",   "DVDRAM",   "DVD-R",     "DVD-RW",
      "DVD-R DL", "DVD-RW DL", "DVD+R",    "DVD+RW", "DVD+R DL", "DVD+RW DL", "BDROM",
      "BDR",      "BDRE",      "BDROM DL", "BDR DL", "BDRE DL",
  };
  return code < kShortNames.size() ? kShortNames[code] : "UNKNOWN";
}

// Matches the whole 16-bit value: 0x2970 gives 134. Zero is listed too and gives 128, not an empty
// result. On an empty result GetMediaType goes on with its general classification.
std::optional<std::uint8_t> DiscTypeCode(std::uint16_t discType) {
  for (const DiscType& type : kDiscTypes) {
    if (type.value == discType) return type.code;
  }
  return std::nullopt;
}

}  // namespace corvantis
