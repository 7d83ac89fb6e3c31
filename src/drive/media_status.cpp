// What medium the selected drive holds and how it is filled: the media type
// classification, disc and track state, CD timing, DVD and BD structure
// values, capacities and the dual-layer address arithmetic.
//
// Every reply is read only as far as the drive really sent it: a field beyond
// the bytes that arrived counts as absent, and a query then gives its
// fall-back value.
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "drive/atapi_device.h"
#include "drive/media_names.h"

namespace corvantis {
namespace {

constexpr int kDefaultWait = 120;
constexpr int kPollMs = 300;
constexpr int kFreeSpaceWait = 60;

constexpr std::uint8_t kDiscTypePage = 0x3C;
constexpr std::uint8_t kLightScribePage = 0x32;

// Reply fields.
constexpr std::uint8_t kDiscStatusMask = 0x03;
constexpr std::uint8_t kDiscEmpty = 0;
constexpr std::uint8_t kDiscComplete = 2;
constexpr std::uint8_t kSessionComplete = 3;
constexpr std::uint8_t kErasableBit = 0x10;
constexpr std::uint8_t kBlankBit = 0x40;
constexpr std::uint8_t kFixedPacketBit = 0x10;
constexpr std::uint8_t kNwaValidBit = 0x01;
constexpr std::uint8_t kTrackByNumber = 1;
constexpr std::uint8_t kLeadOutTrack = 0xAA;
constexpr std::uint32_t kAtipAllFF = 2575755;  // 255:255:255 as minutes*10000+seconds*100+frames
constexpr std::uint32_t kBdDefaultLastAddress = 13267967;
constexpr std::uint32_t kBdDdsBase = 0x100000;
constexpr std::size_t kDiscInfoUnit = 64;
constexpr std::uint8_t kMediaClassRequest = 0x10;
constexpr std::uint8_t kMediaEventClass = 4;
constexpr std::uint8_t kTrayOpenBit = 0x01;

// Drive type codes the queries look at.
constexpr std::uint8_t kCdRomDrive = 1;
constexpr std::uint8_t kDvdRomDrive = 2;
constexpr std::uint8_t kComboDrive = 4;
constexpr std::uint8_t kBdRomDrive = 15;
constexpr std::uint8_t kHdRomDrive = 18;
constexpr std::uint8_t kUniRomDrive = 19;

bool IsReadOnly(std::uint8_t driveType, std::uint8_t media) {
  switch (driveType) {
    case kCdRomDrive:
    case kDvdRomDrive:
    case kBdRomDrive:
    case kHdRomDrive:
    case kUniRomDrive:
      return true;
    case kComboDrive:
      return media >= media::kDvdRom;  // reads DVD, writes CD only
    default:
      return false;
  }
}

bool IsOneOf(std::uint8_t value, std::initializer_list<std::uint8_t> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

std::uint32_t ClampedDifference(std::uint32_t a, std::uint32_t b) {
  return a > b ? a - b : 0;
}

// A time of minutes*10000 + seconds*100 + frames as a logical block address.
std::int32_t AtipTimeToLba(std::uint32_t time) {
  return AtapiDevice::MsfToLba(static_cast<std::uint8_t>((time / 10000) & 0xFF),
                               static_cast<std::uint8_t>((time % 10000) / 100),
                               static_cast<std::uint8_t>(time % 100));
}

std::uint32_t NonNegative(std::int64_t value) {
  return value < 0 ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(value, 0xFFFFFFFF));
}

// A block address or count worked out from the drive's 32-bit fields, or
// nothing when the sum or product leaves the 32 bits of a block address: a
// reply like that is no more believable than one that did not arrive.
std::optional<std::uint32_t> Blocks32(std::uint64_t value) {
  if (value > 0xFFFFFFFFU) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Bounded reply fields

std::uint8_t AtapiDevice::ReplyByte(std::size_t offset) const {
  return ReplyHas(offset + 1) ? GetByte(offset) : 0;
}

std::uint32_t AtapiDevice::ReplyBe16(std::size_t offset) const {
  return ReplyHas(offset + 2) ? GetBe16(offset) : 0;
}

std::uint32_t AtapiDevice::ReplyBe24(std::size_t offset) const {
  return ReplyHas(offset + 3) ? GetBe24(offset) : 0;
}

std::uint32_t AtapiDevice::ReplyBe32(std::size_t offset) const {
  return ReplyHas(offset + 4) ? GetBe32(offset) : 0;
}

// ---------------------------------------------------------------------------
// Reply shapes

bool AtapiDevice::IsAtipReply(std::size_t bytes) const {
  // Bytes 2-3 of the ATIP header are reserved, where a TOC, session or full
  // TOC reply names its first and last track or session (never 0). Drives
  // that take the format from its old place (the top bits of byte 9) answer
  // an ATIP request with a TOC, which must not pass for an ATIP.
  return ReplyHas(bytes) && ReplyBe16(0) + 2U >= bytes && ReplyByte(2) == 0 && ReplyByte(3) == 0;
}

// ---------------------------------------------------------------------------
// Classification

std::uint8_t AtapiDevice::GetMediaType(int timeoutSeconds) {
  WaitUntilReady(timeoutSeconds > 0 ? timeoutSeconds : kDefaultWait, kPollMs);
  // The wait's own result does not matter; the sense it leaves does.
  if (SenseKeyAscMatch(0x02, 0x3A)) return media::kNoMedium;
  if (LastSense().SenseKey != 0) return media::kUnknown;

  // Drives with the extended identity name the disc in a vendor page.
  if (ExtendedIdentity() && ModeSense10(false, 0, kDiscTypePage, 128) && ReplyHas(26)) {
    if (const auto code = DiscTypeCode(static_cast<std::uint16_t>(ReplyBe16(24)))) return *code;
  }

  const std::uint8_t driveType = GetDriveType();
  if (driveType == kCdRomDrive) {
    const bool erasable = ReadDiscInformation(512) && (ReplyByte(2) & kErasableBit) != 0;
    return erasable ? media::kCdRw : media::kCdRom;
  }

  std::uint8_t result = media::kUnknown;
  bool dual = false;
  int bdKind = 0;
  bool tryAtip = false;
  if (ReadDiscStructure(0, 0, 0, 0, 2048, 0)) {
    // Only as much of the structure counts as the drive really sent.
    const std::uint32_t sent = LastTransferred() >= 2 ? LastTransferred() - 2 : 0;
    const std::uint32_t length = std::min(ReplyBe16(0), sent);
    if (length > 5) {
      if (ReplyByte(9) != 0x03) {
        tryAtip = true;  // the data area does not start at 30000h: not a DVD
      } else {
        const std::uint8_t bookType = static_cast<std::uint8_t>(ReplyByte(4) >> 4);
        dual = (ReplyByte(6) & 0x60) != 0;
        switch (bookType) {
          case 0:
            result = dual ? media::kDvdRomDl : media::kDvdRom;
            break;
          case 1:
            result = media::kDvdRam;
            break;
          case 2:
            result = media::kDvdMinusR;
            break;
          case 3:
            result = media::kDvdMinusRw;
            break;
          case 9:
            result = media::kDvdPlusRw;
            break;
          case 10:
            result = media::kDvdPlusR;
            break;
          case 14:
            result = media::kDvdPlusRDl;
            break;
          default:
            result = media::kUnknown;
            break;
        }
      }
    }
  } else if (ReadDiscStructure(1, 0, 0, 0, 4100, 0)) {
    const std::uint32_t sent = LastTransferred() >= 2 ? LastTransferred() - 2 : 0;
    if (std::min(ReplyBe16(0), sent) > 16) {
      dual = ((ReplyByte(16) >> 4) & 0x03) >= 2;
      if (ReplyByte(12) == 'B' && ReplyByte(13) == 'D') {
        switch (ReplyByte(14)) {
          case 'W':
            bdKind = 3;
            break;
          case 'R':
            bdKind = 2;
            break;
          case 'O':
            bdKind = 1;
            break;
          default:
            break;
        }
      }
    }
  } else {
    tryAtip = true;
  }

  if (tryAtip && ReadTocPmaAtip(false, 4, 0, 1024) && IsAtipReply(7)) {
    const std::uint8_t atip = ReplyByte(6);
    const auto subType = static_cast<std::uint8_t>((atip >> 3) & 0x07);
    if ((atip & 0x40) != 0) {
      if (subType <= 3) return static_cast<std::uint8_t>(media::kCdRw + subType);
    } else {
      return static_cast<std::uint8_t>(media::kCdR + subType);
    }
  }

  if (!GetConfiguration(0, 0, 0xFFFC) || !ReplyHas(8)) return result;
  const std::uint32_t profile = ReplyBe16(6);
  const auto either = [dual](std::uint8_t dualCode, std::uint8_t singleCode) {
    return dual ? dualCode : singleCode;
  };
  switch (profile) {
    case 0x0008:
      return media::kCdRom;
    case 0x0009:
      return 6;
    case 0x000A:
      return media::kCdRw;
    case 0x0010:
      if (result == media::kDvdRam) return result;
      if ((driveType == kDvdRomDrive || driveType == kBdRomDrive) && result != media::kUnknown) {
        // A read-only drive reports every DVD as DVD-ROM; the book type told more.
        if (!dual) return result;
        if (result == media::kDvdMinusR) return media::kDvdMinusRDl;
        if (result == media::kDvdMinusRw) return media::kDvdMinusRwDl;
        if (result == media::kDvdPlusRw) return media::kDvdPlusRwDl;
        return result;
      }
      return either(media::kDvdRomDl, media::kDvdRom);
    case 0x0011:
      return media::kDvdMinusR;
    case 0x0012:
      return media::kDvdRam;
    case 0x0013:
    case 0x0014:
      return media::kDvdMinusRw;
    case 0x0015:
    case 0x0016:
      return media::kDvdMinusRDl;
    case 0x001A:
      return media::kDvdPlusRw;
    case 0x001B:
      return media::kDvdPlusR;
    case 0x002A:
      return media::kDvdPlusRwDl;
    case 0x002B:
      return media::kDvdPlusRDl;
    case 0x0040:
      if (bdKind == 3) return either(media::kBdReDl, media::kBdRe);
      if (bdKind == 2) return either(media::kBdRDl, media::kBdR);
      return either(media::kBdRomDl, media::kBdRom);
    case 0x0041:
    case 0x0042:
      return either(media::kBdRDl, media::kBdR);
    case 0x0043:
      return either(media::kBdReDl, media::kBdRe);
    case 0x0050:
      return either(36, media::kHdDvdRom);
    case 0x0051:
      return either(37, 34);
    case 0x0052:
      return either(38, 35);
    case 0xFFFF:
      // The drive sees the label side of a disc: which labelling system.
      if (FindLabelFlashPage() != 0) return media::kLabelFlashSide;
      if (ModeSense10(false, 0, kLightScribePage, 70)) return media::kLightScribeSide;
      return result;
    default:
      return result;
  }
}

std::string AtapiDevice::MediaTypeName(std::uint8_t code) {
  return MediaLongName(code);
}

// ---------------------------------------------------------------------------
// Tray, disc and track state

bool AtapiDevice::IsTrayOpen() {
  if (ExtendedIdentity()) {
    const std::uint8_t state = VendorTrayState();
    return state == 1 || state == 3;
  }
  // The media event: header with the notification class (4, media; the NEA
  // bit clear, else no event is there), then the event code and the media
  // status, whose bit 0 tells that the tray is open.
  if (!GetEventStatusNotification(true, kMediaClassRequest, 8) || !ReplyHas(6)) return false;
  if (ReplyBe16(0) < 4 || (ReplyByte(2) & 0x87) != kMediaEventClass) return false;
  return (ReplyByte(5) & kTrayOpenBit) != 0;
}

bool AtapiDevice::IsDiscEmpty() {
  return ReadDiscInformation(32) && ReplyHas(3) && (ReplyByte(2) & kDiscStatusMask) == kDiscEmpty;
}

bool AtapiDevice::IsDiscComplete() {
  return ReadDiscInformation(32) && ReplyHas(3) &&
         (ReplyByte(2) & kDiscStatusMask) == kDiscComplete;
}

bool AtapiDevice::IsLastSessionComplete() {
  return ReadDiscInformation(32) && ReplyHas(3) && ((ReplyByte(2) >> 2) & 0x03) == kSessionComplete;
}

std::uint32_t AtapiDevice::LastTrackNumber() {
  // Last track in the last session: low byte 6, high byte 11.
  if (!ReadDiscInformation(24) || !ReplyHas(12)) return 0;
  return ReplyByte(11) * 256U + ReplyByte(6);
}

std::uint32_t AtapiDevice::LastTrackSize() {
  const std::uint32_t track = LastTrackNumber();
  if (!ReadTrackInformation(kTrackByNumber, track, 34) || !ReplyHas(28)) return 0;
  return ReplyBe32(24);
}

std::uint32_t AtapiDevice::LastTrackFreeBlocks() {
  const std::uint32_t track = LastTrackNumber();
  if (!ReadTrackInformation(kTrackByNumber, track, 34) || !ReplyHas(20)) return 0;
  return ReplyBe32(16);
}

std::int64_t AtapiDevice::NextWritableAddress(std::uint32_t track) {
  if (IsDiscComplete()) return -1;
  if (!ReadTrackInformation(kTrackByNumber, track, 34) || !ReplyHas(16)) return -1;
  if ((ReplyByte(7) & kNwaValidBit) == 0) return -1;
  return ReplyBe32(12);
}

std::int64_t AtapiDevice::LastTrackNextWritable() {
  return NextWritableAddress(LastTrackNumber());
}

std::uint32_t AtapiDevice::BlankTrackNumber() {
  if (!ReadDiscInformation(32) || !ReplyHas(7)) return 0;
  const std::uint8_t track = ReplyByte(6);
  if (!ReadTrackInformation(kTrackByNumber, track, 36) || !ReplyHas(8)) return 0;
  const bool blank = (ReplyByte(6) & kBlankBit) != 0;
  const bool nwaValid = (ReplyByte(7) & kNwaValidBit) != 0;
  return blank && nwaValid ? track : 0;
}

std::uint32_t AtapiDevice::CdTrackCount() {
  // The recorded tracks: the last track of the last session, less the blank
  // track that follows them on a disc still open for writing. (The length of
  // the ATIP answer is the same for every disc and counts no tracks.)
  const std::uint32_t last = LastTrackNumber();
  if (last == 0) return 0;
  const std::uint32_t blank = BlankTrackNumber();
  return blank != 0 ? blank - 1 : last;
}

// ---------------------------------------------------------------------------
// CD timing

std::uint32_t AtapiDevice::AtipTime(int which) {
  const auto time = [this](std::size_t at) {
    return ReplyByte(at) * 10000U + ReplyByte(at + 1) * 100U + ReplyByte(at + 2);
  };
  if (ReadTocPmaAtip(true, 4, 0, 256) && IsAtipReply(15)) {
    return time(which == 1 ? 8 : 12);
  }
  if (ReadDiscInformation(256) && ReplyHas(24)) return time(which == 1 ? 17 : 21);
  return 0;
}

std::uint8_t AtapiDevice::CdDyeClass(std::uint8_t code) {
  if (code == media::kAskMediaType) code = GetMediaType(kDefaultWait);
  if (code < media::kCdRom || code > 15) return 0;
  if (code >= media::kCdRw) return 3;
  return AtipTime(1) % 10 >= 5 ? 2 : 1;
}

std::int32_t AtapiDevice::CdLeadOutCapacity() {
  return AtipTimeToLba(AtipTime(0));
}

bool AtapiDevice::Is12cmDisc(bool dvd) {
  if (!dvd) return CdLeadOutCapacity() > 204800;
  if (!ReadDiscStructure(0, 0, 0, 0, 32768, 0) || !ReplyHas(6)) return true;
  return ReplyByte(5) < 16;  // disc size field 0: 120 mm
}

std::uint32_t AtapiDevice::CdCapacity() {
  const std::uint32_t atip = AtipTime(0);
  if ((atip != 0 && atip != kAtipAllFF) || !ReadTocPmaAtip(false, 0, 0, 4096)) {
    return NonNegative(AtipTimeToLba(atip));
  }
  // No usable ATIP (a pressed disc): the start of the lead-out track.
  const std::size_t end = std::min<std::size_t>(LastTransferred(), ReplyBe16(0) + 2U);
  for (std::size_t i = 0; i < 100; ++i) {
    const std::size_t at = 4 + 8 * i;
    if (at + 8 > end) break;
    if (ReplyByte(at + 2) == kLeadOutTrack) return ClampedDifference(ReplyBe32(at + 4), 1);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// DVD and BD structure values

std::int32_t AtapiDevice::DataAreaStart() {
  const auto read = [this](std::uint8_t format) {
    return ReadDiscStructure(0, 0, 0, format, 32768, 0) && ReplyHas(16);
  };
  if (!read(0x10) && !read(0)) return -1;
  return static_cast<std::int32_t>(ReplyBe24(9));
}

std::int32_t AtapiDevice::DataAreaEnd() {
  const auto read = [this](std::uint8_t format) {
    return ReadDiscStructure(0, 0, 0, format, 32768, 0) && ReplyHas(16);
  };
  if (!read(0x10) && !read(0)) return -1;
  return static_cast<std::int32_t>(ReplyBe24(13));
}

std::uint8_t AtapiDevice::LayerCount() {
  if (ExtendedIdentity()) {
    if (!ModeSense10(false, 0, kDiscTypePage, 128) || !ReplyHas(26)) return 1;
    return static_cast<std::uint8_t>(ReplyByte(25) >> 6);
  }
  if (ReadDiscStructure(0, 0, 0, 0, 36, 0) && ReplyHas(7)) {
    return static_cast<std::uint8_t>(((ReplyByte(6) >> 5) & 0x03) + 1);
  }
  // A BD's disc information keeps the layer count in bits 4-7 of byte 16;
  // byte 6 there says nothing about layers.
  if (ReadDiscStructure(1, 0, 0, 0, 36, 0) && ReplyHas(17)) {
    const auto layers = static_cast<std::uint8_t>(ReplyByte(16) >> 4);
    return layers == 0 ? 1 : layers;
  }
  return 1;
}

bool AtapiDevice::IsOverwritable() {
  return IsOverwritableFor(GetMediaType(kDefaultWait));
}

bool AtapiDevice::IsOverwritableFor(std::uint8_t media) {
  if (media <= 11) return false;  // no medium, label side, CD-ROM, CD-R
  if (ReadFormatCapacities(256) && ReplyHas(9)) {
    const std::uint8_t current = ReplyByte(8);
    if ((current & 0x03) == 2 && current > 3) return true;
  }
  if (media == media::kDvdPlusRw && ReadDiscStructure(0, 0, 0, 0, 256, 0)) return true;
  if (media == media::kDvdMinusRw && ReadTrackInformation(kTrackByNumber, 1, 36) && ReplyHas(7) &&
      (ReplyByte(6) & kFixedPacketBit) != 0) {
    return true;
  }
  return false;
}

std::uint32_t AtapiDevice::FormatCapacity() {
  // Header (4 bytes), the current capacity descriptor, then the formattable ones.
  if (!ReadFormatCapacities(96) || !ReplyHas(12)) return 0;
  if ((ReplyByte(8) & 0x03) == 1) return ReplyBe32(4);  // unformatted medium
  const std::size_t listed = ReplyByte(3) / 8;
  const std::size_t arrived = (LastTransferred() - 4) / 8;
  const std::size_t count = std::min(listed, arrived);
  for (const std::uint8_t wanted : std::initializer_list<std::uint8_t>{0x10, 0x15, 0x26, 0x00}) {
    for (std::size_t k = 1; k < count; ++k) {
      const std::size_t at = 4 + 8 * k;
      if ((ReplyByte(at + 4) >> 2) == wanted) return ReplyBe32(at);
    }
  }
  return ReplyBe32(4);
}

namespace {
// True when the BD disc information names a recordable or rewritable disc.
bool IsWritableBd(std::uint8_t b12, std::uint8_t b13, std::uint8_t b14, std::uint8_t b16) {
  const bool writable = b12 == 'B' && b13 == 'D' && (b14 == 'R' || b14 == 'W');
  const int field = b16 >> 4;
  return writable && (field == 1 || field == 2);
}
}  // namespace

std::uint32_t AtapiDevice::BdLastDataAddress() {
  if (!ReadDiscStructure(1, 0, 0, 0, 4100, 0) || !ReplyHas(36)) return kBdDefaultLastAddress;
  if (!IsWritableBd(ReplyByte(12), ReplyByte(13), ReplyByte(14), ReplyByte(16))) {
    return kBdDefaultLastAddress;
  }
  return Blocks32(std::uint64_t{ReplyBe32(32)} * 8 + 15).value_or(kBdDefaultLastAddress);
}

std::uint32_t AtapiDevice::BdDdsAddress() {
  if (!ReadDiscStructure(1, 0, 0, 0, 4100, 0) || !ReplyHas(17) ||
      !IsWritableBd(ReplyByte(12), ReplyByte(13), ReplyByte(14), ReplyByte(16))) {
    return kBdDdsBase;
  }
  if (!ReadDiscStructure(1, 0, 0, 8, 4096, 0) || !ReplyHas(48)) return kBdDdsBase;
  return Blocks32(std::uint64_t{ReplyBe32(44)} * 32 + kBdDdsBase).value_or(kBdDdsBase);
}

std::uint8_t AtapiDevice::BdLayerField() {
  if (!ReadDiscStructure(1, 0, 0, 0, 4100, 0) || !ReplyHas(17)) return 0;
  return static_cast<std::uint8_t>(ReplyByte(16) >> 4);
}

// ---------------------------------------------------------------------------
// Capacities

std::uint32_t AtapiDevice::DiscCapacity() {
  const std::uint8_t driveType = GetDriveType();
  return DiscCapacityFor(GetMediaType(kDefaultWait), driveType);
}

std::uint32_t AtapiDevice::DiscCapacityFor(std::uint8_t media, std::uint8_t driveType) {
  if (IsReadOnly(driveType, media)) return RecordedSizeFor(media, driveType);

  if (media >= media::kBdRom && media <= media::kBdReDl) {
    if (media != media::kBdRom && media != media::kBdRomDl) {
      // Recordable BD: from the disc definition structure.
      if (!ReadDiscStructure(1, 0, 0, 8, 4096, 0) || !ReplyHas(44)) return 0;
      return ReplyBe32(40);
    }
    if (!ReadDiscStructure(1, 0, 0, 0, 4096, 0)) return 0;
    // Disc information units of 64 bytes, each starting "DI", one per layer.
    std::uint32_t first = 0;
    std::uint32_t end0 = 0;
    std::uint32_t end1 = 0;
    bool layer0 = false;
    bool layer1 = false;
    for (std::size_t at = 4; ReplyHas(at + kDiscInfoUnit); at += kDiscInfoUnit) {
      if (ReplyByte(at) != 'D' || ReplyByte(at + 1) != 'I') break;
      if (ReplyByte(at + 5) == 0) {
        first = ReplyBe32(at + 24);
        end0 = ReplyBe32(at + 28);
        layer0 = true;
      } else if (ReplyByte(at + 5) == 1) {
        end1 = ReplyBe32(at + 28);
        layer1 = true;
      }
    }
    // Without the unit of each layer the arithmetic would give a wrapped
    // number, not a capacity.
    if (!layer0) return 0;
    if (media == media::kBdRomDl) return layer1 ? DualLayerCapacity(3, first, end1, end0) : 0;
    return ClampedDifference(end0, first);
  }

  if (media < media::kDvdRom) return CdCapacity();

  if (IsOneOf(media,
              {media::kDvdMinusR, media::kDvdMinusRDl, media::kDvdPlusR, media::kDvdPlusRDl}) &&
      !IsLastSessionComplete()) {
    // The next writable address plus the free blocks: beyond 32 bits, no capacity.
    const std::int64_t end = LastTrackNextWritable() + std::int64_t{LastTrackFreeBlocks()};
    return end > 0xFFFFFFFF ? 0 : NonNegative(end);
  }
  return FormatCapacity();
}

std::uint32_t AtapiDevice::FreeBlocks() {
  return FreeBlocksFor(GetMediaType(kDefaultWait));
}

std::uint32_t AtapiDevice::FreeBlocksFor(std::uint8_t media) {
  if (media == media::kNoMedium) return 0;
  if (media < media::kDvdRom) {
    if (!WaitUntilReady(kFreeSpaceWait, kPollMs)) return 0;
    if (IsDiscComplete()) return 0;
    if (IsOverwritableFor(media)) {
      if (!ReadCapacity() || !ReplyHas(4)) return 0;
      return ReplyBe32(0);
    }
    if (!ReadTrackInformation(kTrackByNumber, LastTrackNumber(), 34) || !ReplyHas(20)) return 0;
    return (ReplyByte(6) & kBlankBit) != 0 ? ReplyBe32(16) : 0;
  }
  if (media == media::kDvdRam) return FormatCapacity();
  if (IsOneOf(media, {media::kDvdMinusR, media::kDvdMinusRw, media::kDvdMinusRDl, media::kDvdPlusR,
                      media::kDvdPlusRDl, media::kBdR, media::kBdRDl})) {
    if (!IsLastSessionComplete()) return LastTrackSize();
    if (IsDiscComplete()) return 0;
    const std::uint32_t formatted = FormatCapacity();
    return ClampedDifference(formatted, LastTrackSize());
  }
  if (IsOneOf(media, {media::kDvdPlusRw, media::kBdRe, media::kBdReDl})) {
    const std::uint32_t formatted = FormatCapacity();
    if (IsOverwritableFor(media) && formatted == 0 && ReadDiscStructure(0, 0, 0, 0, 12, 0) &&
        ReplyHas(12)) {
      return ClampedDifference(ReplyBe24(9), ReplyBe24(5));
    }
    return formatted;
  }
  return 0;
}

std::uint32_t AtapiDevice::RecordedSize() {
  return RecordedSizeFor(GetMediaType(kDefaultWait), -1);
}

std::uint32_t AtapiDevice::RecordedSizeFor(std::uint8_t media, int knownDriveType) {
  if (media == media::kDvdPlusR || media == media::kDvdPlusRDl) {
    if (!IsLastSessionComplete() && ReadTrackInformation(kTrackByNumber, LastTrackNumber(), 34) &&
        ReplyHas(28) && (ReplyByte(6) & kBlankBit) == 0) {
      // Track start + track size; a sum beyond 32 bits counts as no answer.
      if (const auto end = Blocks32(std::uint64_t{ReplyBe32(8)} + ReplyBe32(24))) return *end;
    }
  } else if (media == media::kDvdPlusRw || media == media::kDvdPlusRwDl) {
    return FormatCapacity();
  }

  const auto readCapacity = [this]() -> std::uint32_t {
    return ReadCapacity() && ReplyHas(4) ? ReplyBe32(0) : 0;
  };
  if (IsLastSessionComplete()) return readCapacity();
  // A read-only drive cannot tell the free space of an open session (and its
  // capacity is asked of this very query): what it can read is what is there.
  const std::uint8_t driveType =
      knownDriveType >= 0 ? static_cast<std::uint8_t>(knownDriveType) : GetDriveType();
  if (IsReadOnly(driveType, media)) return readCapacity();
  return ClampedDifference(DiscCapacityFor(media, driveType), FreeBlocksFor(media));
}

// ---------------------------------------------------------------------------
// Dual-layer arithmetic (layer 1 addresses in complemented form)

std::uint32_t AtapiDevice::DualLayerAddress(std::uint32_t kind, std::uint32_t start,
                                            std::uint32_t offset, std::uint32_t end0) {
  if (end0 - start >= offset) return start + offset;
  if (kind == 3) return (offset - (end0 - start + 1)) + ~(end0 - 0x2000000U);
  return (((offset + start - end0) + ~end0 - 1) & 0xFFFFFFU) | 0xFF000000U;
}

std::uint32_t AtapiDevice::DualLayerCapacity(std::uint32_t kind, std::uint32_t start,
                                             std::uint32_t end1, std::uint32_t end0) {
  if (end1 <= end0) return end1 - start;
  if (kind == 3) return end0 * 2 + end1 - 0x20FFFFEU;
  return (end1 | 0xFF000000U) - ~end0 + end0 + 1 - start;
}

}  // namespace corvantis
