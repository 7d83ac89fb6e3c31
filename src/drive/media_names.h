#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvantis {

// Media type codes with a meaning of their own.
namespace media {
constexpr std::uint8_t kNoMedium = 0;
constexpr std::uint8_t kLabelFlashSide = 1;
constexpr std::uint8_t kLightScribeSide = 2;
constexpr std::uint8_t kCdRom = 3;
constexpr std::uint8_t kCdR = 4;    // 4 + ATIP disc sub-type, up to 11
constexpr std::uint8_t kCdRw = 12;  // 12 + ATIP disc sub-type, up to 15
constexpr std::uint8_t kDvdRom = 16;
constexpr std::uint8_t kDvdRomDl = 17;
constexpr std::uint8_t kDvdRam = 18;
constexpr std::uint8_t kDvdMinusR = 19;
constexpr std::uint8_t kDvdMinusRw = 20;
constexpr std::uint8_t kDvdMinusRDl = 21;
constexpr std::uint8_t kDvdMinusRwDl = 22;
constexpr std::uint8_t kDvdPlusR = 23;
constexpr std::uint8_t kDvdPlusRw = 24;
constexpr std::uint8_t kDvdPlusRDl = 25;
constexpr std::uint8_t kDvdPlusRwDl = 26;
constexpr std::uint8_t kBdRom = 27;
constexpr std::uint8_t kBdR = 28;
constexpr std::uint8_t kBdRe = 29;
constexpr std::uint8_t kBdRomDl = 30;
constexpr std::uint8_t kBdRDl = 31;
constexpr std::uint8_t kBdReDl = 32;
constexpr std::uint8_t kHdDvdRom = 33;
constexpr std::uint8_t kAskMediaType = 254;  // argument of CdDyeClass: classify first
constexpr std::uint8_t kUnknown = 255;
}  // namespace media

// Long name of a media type code, as the media name table holds it: the names
// of codes 0 to 39 are padded with spaces to 21 characters; codes without a
// medium of their own read "DISC" and the code.
const std::string& MediaLongName(std::uint8_t code);

// What the windows show for a code: "EMPTY", "CDR", "DVD+R" ...; "UNKNOWN"
// above 32.
const char* MediaShortName(std::uint8_t code);

// Media type code (128 to 160) of a disc-type value of the vendor disc-type
// page; nothing for a value the table does not list.
std::optional<std::uint8_t> DiscTypeCode(std::uint16_t discType);

}  // namespace corvantis
