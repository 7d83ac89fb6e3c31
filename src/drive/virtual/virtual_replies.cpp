// Reply layouts of the standard commands and the maker's mode pages.
#include <algorithm>
#include <cstring>

#include "drive/virtual/virtual_bytes.h"
#include "drive/virtual/virtual_drive.h"

namespace corvantis::virtualdrive {

using bytes::Append16;
using bytes::Be16;
using bytes::Be32;
using bytes::Put16;
using bytes::Put24;
using bytes::Put32;

using namespace sense;

namespace {

// What a kind of drive reads and writes.
struct KindTraits {
  std::vector<std::uint16_t> profiles;
  std::uint8_t readBits;   // capabilities page byte 2
  std::uint8_t writeBits;  // capabilities page byte 3
  bool dvdPlusMinusWrite;  // features 2Ah, 2Bh, 2Fh
  bool bdRead, bdWrite, hdRead, hdWrite;
};

const std::vector<std::uint16_t> kCdRomProfiles{0x0008};
const std::vector<std::uint16_t> kCdWriterProfiles{0x000A, 0x0009, 0x0008};

std::vector<std::uint16_t> Join(std::initializer_list<std::vector<std::uint16_t>> lists) {
  std::vector<std::uint16_t> all;
  for (const auto& l : lists) all.insert(all.end(), l.begin(), l.end());
  return all;
}

KindTraits TraitsOfKind(DriveKind kind) {
  const std::vector<std::uint16_t> dvdRom{0x0010};
  const std::vector<std::uint16_t> dvdWriter{0x002B, 0x002A, 0x001B, 0x001A, 0x0017,
                                             0x0015, 0x0014, 0x0013, 0x0011, 0x0010};
  const std::vector<std::uint16_t> dvdRam{0x0012};
  const std::vector<std::uint16_t> bdWriter{0x0043, 0x0042, 0x0041, 0x0040};
  const std::vector<std::uint16_t> bdReader{0x0043, 0x0041, 0x0040};
  const std::vector<std::uint16_t> hdWriter{0x0052, 0x0051, 0x0050};
  const std::vector<std::uint16_t> hdReader{0x0050};
  switch (kind) {
    case DriveKind::CdRom:
      return {kCdRomProfiles, 0x03, 0x00, false, false, false, false, false};
    case DriveKind::DvdRom:
    case DriveKind::ExtendedInquiry:
      return {Join({dvdRom, kCdRomProfiles}), 0x1B, 0x00, false, false, false, false, false};
    case DriveKind::CdRw:
      return {kCdWriterProfiles, 0x03, 0x03, false, false, false, false, false};
    case DriveKind::Combo:
      return {Join({dvdRom, kCdWriterProfiles}), 0x1B, 0x03, false, false, false, false, false};
    case DriveKind::DvdWriter:
      return {Join({dvdWriter, kCdWriterProfiles}), 0x1B, 0x13, true, false, false, false, false};
    case DriveKind::DvdRamWriter:
      return {Join({dvdWriter, dvdRam, kCdWriterProfiles}),
              0x3B,
              0x33,
              true,
              false,
              false,
              false,
              false};
    case DriveKind::BdWriter:
      return {Join({bdWriter, dvdWriter, dvdRam, kCdWriterProfiles}),
              0x3B,
              0x33,
              true,
              true,
              true,
              false,
              false};
    case DriveKind::BdCombo:
      return {Join({bdReader, dvdWriter, dvdRam, kCdWriterProfiles}),
              0x3B,
              0x33,
              true,
              true,
              false,
              false,
              false};
    case DriveKind::BdRom:
      return {
          Join({{0x0040}, dvdRom, kCdRomProfiles}), 0x1B, 0x00, false, true, false, false, false};
    case DriveKind::HdDvdWriter:
      return {Join({hdWriter, dvdWriter, kCdWriterProfiles}),
              0x1B,
              0x13,
              true,
              false,
              false,
              true,
              true};
    case DriveKind::HdDvdRom:
      return {
          Join({hdReader, dvdRom, kCdRomProfiles}), 0x1B, 0x00, false, false, false, true, false};
    case DriveKind::UniWriter:
      return {Join({bdWriter, hdWriter, dvdWriter, dvdRam, kCdWriterProfiles}),
              0x3B,
              0x33,
              true,
              true,
              true,
              true,
              true};
  }
  return {kCdRomProfiles, 0x03, 0x00, false, false, false, false, false};
}

std::uint16_t FamilyFallbackProfile(MediumFamily family) {
  switch (family) {
    case MediumFamily::Cd:
      return 0x0008;
    case MediumFamily::Dvd:
      return 0x0010;
    case MediumFamily::Bd:
      return 0x0040;
    case MediumFamily::HdDvd:
      return 0x0050;
    default:
      return 0;
  }
}

void PutText(std::uint8_t* dst, std::string text, std::size_t width) {
  text.resize(width, ' ');
  std::memcpy(dst, text.data(), width);
}

std::vector<std::uint8_t> ModeReply(const std::vector<std::uint8_t>& page) {
  std::vector<std::uint8_t> out(8 + page.size(), 0);
  std::copy(page.begin(), page.end(), out.begin() + 8);
  Put16(out.data(), static_cast<std::uint32_t>(out.size() - 2));
  return out;
}

std::uint8_t InterfaceStandard(const std::string& bus) {
  if (bus == "scsi") return 1;
  if (bus == "ata") return 2;
  if (bus == "1394") return 4;
  if (bus == "usb") return 8;
  return 7;  // serial ATAPI
}

}  // namespace

std::vector<std::uint16_t> VirtualDrive::Profiles() const {
  return TraitsOfKind(config_.drive.kind).profiles;
}

std::uint16_t VirtualDrive::CurrentProfile() const {
  if (!medium_ || trayOpen_) return 0;
  const auto& traits = medium_->Traits();
  if (traits.family == MediumFamily::LabelSide) return 0xFFFF;
  const auto profiles = Profiles();
  if (std::find(profiles.begin(), profiles.end(), traits.profile) != profiles.end())
    return traits.profile;
  const std::uint16_t fallback = FamilyFallbackProfile(traits.family);
  if (std::find(profiles.begin(), profiles.end(), fallback) != profiles.end()) return fallback;
  return 0;
}

bool VirtualDrive::MediumReadable() const {
  return CurrentProfile() != 0;
}

SenseCode VirtualDrive::Inquiry(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  if (cdb[1] & 0x01) return kInvalidField;  // no vital product data pages
  const bool extended = (cdb[5] & 0xC0) == 0xC0;
  const auto& d = config_.drive;
  out.assign(96, 0);
  out[0] = 0x05;
  out[1] = 0x80;
  out[2] = 0x05;
  out[3] = 0x02;
  out[4] = 91;
  PutText(&out[8], d.vendor, 8);
  std::string specific = d.vendorSpecific;
  specific.resize(16, '\0');
  std::memcpy(&out[36], specific.data(), 16);
  if (d.kind == DriveKind::ExtendedInquiry) {
    if (!extended) return kInvalidField;
    PutText(&out[16], d.product, 8);
    PutText(&out[24], d.revision, 8);
    return {};
  }
  if (extended) return kInvalidField;  // the vendor bits of the control byte are unknown
  if (inquiryRefusals_ > 0) {
    --inquiryRefusals_;
    return inquiryRefusalSense_;
  }
  PutText(&out[16], d.product, 16);
  PutText(&out[32], d.revision, 4);
  return {};
}

std::vector<std::uint8_t> VirtualDrive::CapabilitiesPage() const {
  const auto kind = TraitsOfKind(config_.drive.kind);
  std::vector<std::uint8_t> page(32, 0);
  page[0] = 0x2A;
  page[1] = 30;
  page[2] = kind.readBits;
  page[3] = kind.writeBits;
  page[4] = 0x71;  // audio play, mode 2 form 1 and 2, multi-session
  page[5] = 0x60;  // ISRC, UPC
  page[6] = static_cast<std::uint8_t>(0x29 | (Locked() ? 0x02 : 0x00));  // tray, eject, lock
  Put16(&page[8], 8467);                                                 // maximum read speed, kB/s
  Put16(&page[10], 256);                                                 // volume levels
  Put16(&page[12], 2048);                                                // buffer size, kB
  Put16(&page[14], 8467);                                                // current read speed
  Put16(&page[18], kind.writeBits ? 5645 : 0);                           // maximum write speed
  Put16(&page[20], kind.writeBits ? 5645 : 0);                           // current write speed
  return page;
}

std::vector<std::uint8_t> VirtualDrive::LabelPage() const {
  std::vector<std::uint8_t> page(148, 0);
  page[0] = 0x35;
  page[1] = 146;
  page[3] = labelEnable_ ? 0x80 : 0x00;
  Put16(&page[30], config_.drive.labelRowLimit);
  page[44] = labelWriting_;
  return page;
}

SenseCode VirtualDrive::ModeSense(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  const std::uint8_t page = cdb[2] & 0x3F;
  const auto& d = config_.drive;
  const MediumKind mk = medium_ && !trayOpen_ ? medium_->Kind() : MediumKind::None;
  if (mk == MediumKind::LabelFlashSide && page == medium_->Config().labelFlashPage) {
    // The other labelling system's page: mode data length 00C6h.
    std::vector<std::uint8_t> body(192, 0);
    body[0] = page;
    body[1] = 190;
    out = ModeReply(body);
    return {};
  }
  if (mk == MediumKind::LightScribeSide && page == 0x32) {
    std::vector<std::uint8_t> body(62, 0);
    body[0] = 0x32;
    body[1] = 60;
    out = ModeReply(body);
    return {};
  }
  switch (page) {
    case 0x2A:
      out = ModeReply(CapabilitiesPage());
      return {};
    case 0x05:
      if (TraitsOfKind(d.kind).writeBits == 0) return kInvalidField;
      out = ModeReply(writeParameters_);
      return {};
    case 0x35:
      if (!d.extensions.label) return kInvalidField;
      out = ModeReply(LabelPage());
      return {};
    case 0x3C: {
      if (d.kind != DriveKind::ExtendedInquiry) return kInvalidField;
      std::vector<std::uint8_t> body(120, 0);
      body[0] = 0x3C;
      body[1] = 118;
      std::uint16_t type = 0;
      if (medium_ && !trayOpen_)
        type = medium_->Config().vendorDiscType.value_or(medium_->Traits().vendorDiscType);
      Put16(&body[16], type);
      out = ModeReply(body);
      return {};
    }
    case 0x3D: {
      if (d.kind != DriveKind::ExtendedInquiry) return kInvalidField;
      std::vector<std::uint8_t> body(24, 0);
      body[0] = 0x3D;
      body[1] = 22;
      body[2] = trayOpen_ ? 1 : 0;
      out = ModeReply(body);
      return {};
    }
    default:
      return kInvalidField;
  }
}

SenseCode VirtualDrive::ModeSelect(const std::uint8_t* data, std::uint32_t length) {
  if (!data || length < 10) return {5, 0x1A, 0x00};
  const std::uint32_t offset = 8u + Be16(data + 6);
  if (offset + 2 > length) return {5, 0x1A, 0x00};
  const std::uint8_t* page = data + offset;
  const std::uint32_t pageLength = page[1] + 2u;
  if (offset + pageLength > length) return {5, 0x1A, 0x00};
  switch (page[0] & 0x3F) {
    case 0x05: {
      if (TraitsOfKind(config_.drive.kind).writeBits == 0) return kInvalidParameter;
      if (const SenseCode refused = CheckWriteParameters(page, pageLength); !refused.Ok())
        return refused;
      std::copy_n(page + 2, std::min<std::size_t>(pageLength, writeParameters_.size()) - 2,
                  writeParameters_.begin() + 2);
      return {};
    }
    case 0x35: {
      if (!config_.drive.extensions.label || pageLength < 45) return kInvalidParameter;
      const std::uint8_t writing = page[44];
      if (writing != labelWriting_) pendingRows_.clear();  // a new label starts, or it ends
      labelEnable_ = page[3] & 0x80;
      labelWriting_ = writing;
      return {};
    }
    case 0x2A:
      return {};
    default:
      return kInvalidParameter;
  }
}

// The write types the loaded disc takes: packet/incremental everywhere; track
// at once on CD; disc at once on DVD-R; nothing else (no cue sheets, no raw
// writing, no test writes: the features say so too).
SenseCode VirtualDrive::CheckWriteParameters(const std::uint8_t* page,
                                             std::uint32_t length) const {
  if (length < 5) return kInvalidParameter;
  const std::uint8_t writeType = page[2] & 0x0F;
  const bool testWrite = page[2] & 0x10;
  const std::uint8_t multiSession = page[3] >> 6;
  if (testWrite || multiSession == 2) return kInvalidParameter;
  const std::uint16_t profile = CurrentProfile();
  const bool cd = profile == 0x0009 || profile == 0x000A;
  const bool minusR = profile == 0x0011 || profile == 0x0013 || profile == 0x0014 ||
                      profile == 0x0015 || profile == 0x0017;
  switch (writeType) {
    case 0:
      return {};
    case 1:
      return cd || profile == 0 ? SenseCode{} : kInvalidParameter;
    case 2:
      return minusR || profile == 0 ? SenseCode{} : kInvalidParameter;
    default:
      return kInvalidParameter;
  }
}

void VirtualDrive::AppendFeatures(std::vector<std::uint8_t>& out, std::uint8_t requestType,
                                  std::uint16_t start) const {
  const auto kind = TraitsOfKind(config_.drive.kind);
  const MediumFamily family =
      CurrentProfile() && medium_ ? medium_->Traits().family : MediumFamily::None;
  const std::uint16_t profile = CurrentProfile();
  auto add = [&](std::uint16_t code, std::uint8_t version, bool current,
                 std::vector<std::uint8_t> body) {
    const bool wanted =
        requestType == 2 ? code == start : code >= start && (requestType == 0 || current);
    if (!wanted) return;
    Append16(out, code);
    out.push_back(
        static_cast<std::uint8_t>(version << 2 | (current ? 1 : 0) | (code <= 3 ? 0x02 : 0x00)));
    out.push_back(static_cast<std::uint8_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  };
  std::vector<std::uint8_t> list;
  for (std::uint16_t p : kind.profiles) {
    Append16(list, p);
    list.push_back(p == profile ? 1 : 0);
    list.push_back(0);
  }
  add(0x0000, 0, true, list);
  add(0x0001, 2, true, {0, 0, 0, InterfaceStandard(config_.drive.bus), 0x01, 0, 0, 0});
  add(0x0003, 0, true, {0x29, 0, 0, 0});
  add(0x001E, 1, family == MediumFamily::Cd, {0, 0, 0, 0});
  if (kind.readBits & 0x08) add(0x001F, 0, family == MediumFamily::Dvd, {0, 0, 0, 0});
  const bool cdWriter = kind.writeBits & 0x03;
  const bool cdProfile = profile == 0x0009 || profile == 0x000A;
  const bool minusRProfile = profile == 0x0011 || profile == 0x0014 || profile == 0x0015;
  if (kind.writeBits) {
    // Incremental Streaming Writable: data block type 8 (mode 1) on every
    // disc, on CD also 10 (mode 2 form 1) and 13 (mode 2 mixed); zero-loss
    // linking, track reservation; one link size: 7 on CD, 16 on DVD-R, 0 on BD-R.
    const bool current = cdProfile || minusRProfile || profile == 0x0041;
    const std::uint16_t types = cdProfile ? 0x2500 : 0x0100;
    const std::uint8_t link = cdProfile ? 7 : minusRProfile ? 16 : 0;
    add(0x0021, 1, current,
        {static_cast<std::uint8_t>(types >> 8), static_cast<std::uint8_t>(types), 0x03, 1, link, 0,
         0, 0});
  }
  if (kind.dvdPlusMinusWrite) {
    add(0x002A, 0, profile == 0x001A, {0x01, 0, 0, 0});
    add(0x002B, 0, profile == 0x001B, {0x01, 0, 0, 0});
  }
  if (cdWriter) {
    // Track at once: zero-loss linking, no test write, CD-RW, data block types 8, 10, 13.
    add(0x002D, 2, cdProfile, {0x42, 0, 0x25, 0x00});
    // Mastering: zero-loss linking only; no session at once, no raw writing.
    add(0x002E, 1, cdProfile, {0x40, 0, 0, 0});
  }
  if (kind.dvdPlusMinusWrite)
    add(0x002F, 1, minusRProfile, {0x40, 0, 0, 0});
  if (kind.bdRead) add(0x0040, 0, family == MediumFamily::Bd, std::vector<std::uint8_t>(28, 0));
  if (kind.bdWrite) {
    // BD Write: class 0 version 1 of BD-RE (bytes 8-9) and of BD-R (bytes 16-17).
    std::vector<std::uint8_t> body(24, 0);
    body[5] = 0x02;
    body[13] = 0x02;
    add(0x0041, 0, family == MediumFamily::Bd, body);
  }
  if (kind.hdRead) add(0x0050, 0, family == MediumFamily::HdDvd, {0, 0, 0, 0});
  if (kind.hdWrite) add(0x0051, 0, family == MediumFamily::HdDvd, {0, 0, 0, 0});
  // Real-time streaming: READ BUFFER CAPACITY in blocks, SET CD SPEED, write
  // speeds through GET PERFORMANCE, SET STREAMING.
  if (kind.writeBits) add(0x0107, 3, true, {0x1A, 0, 0, 0});
  if (config_.drive.extensions.label) add(0xFF22, 0, true, {0, 0, 0, 0});
}

SenseCode VirtualDrive::GetConfiguration(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  const std::uint8_t requestType = cdb[1] & 0x03;
  if (requestType == 3) return kInvalidField;
  out.assign(8, 0);
  Put16(&out[6], CurrentProfile());
  AppendFeatures(out, requestType, Be16(&cdb[2]));
  Put32(out.data(), static_cast<std::uint32_t>(out.size() - 4));
  return {};
}

SenseCode VirtualDrive::EventStatus(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  if (!(cdb[1] & 0x01)) return kInvalidField;  // only polled operation
  if (!(cdb[4] & 0x10)) {
    out = {0, 2, 0x80, 0x10};  // no event class asked that the drive supports
    return {};
  }
  out.assign(8, 0);
  out[1] = 6;
  out[2] = 0x04;  // media class
  out[3] = 0x10;
  out[4] = mediaEvent_;
  mediaEvent_ = 0;
  out[5] =
      static_cast<std::uint8_t>((trayOpen_ ? 0x01 : 0x00) | (medium_ && !trayOpen_ ? 0x02 : 0x00));
  return {};
}

SenseCode VirtualDrive::ReadCapacity(std::vector<std::uint8_t>& out) {
  if (medium_->Traits().family == MediumFamily::LabelSide) return kIncompatible;
  out.assign(8, 0);
  std::uint32_t last = 0;
  if (medium_->SequentialWrites())
    last = medium_->RecordedEnd() ? medium_->RecordedEnd() - 1 : 0;
  else
    last = medium_->Capacity() - 1;
  Put32(&out[0], last);
  Put32(&out[4], kBlockSize);
  return {};
}

SenseCode VirtualDrive::ReadFormatCapacities(std::vector<std::uint8_t>& out) {
  const auto& traits = medium_->Traits();
  if (traits.family == MediumFamily::LabelSide) return kIncompatible;
  const std::uint32_t capacity = medium_->Capacity();
  out.assign(4, 0);
  auto descriptor = [&](std::uint32_t blocks, std::uint8_t typeByte) {
    const std::size_t at = out.size();
    out.resize(at + 8, 0);
    Put32(&out[at], blocks);
    out[at + 4] = typeByte;
    Put24(&out[at + 5], kBlockSize);
  };
  std::vector<std::uint8_t> formats;  // formattable types of rewritable discs
  std::uint8_t current = 2;           // formatted
  switch (traits.profile) {
    case 0x001A:
    case 0x002A:
      formats = {0x26};
      break;
    case 0x0013:
    case 0x0017:
    case 0x0052:
      formats = {0x10, 0x15};
      break;
    case 0x0043:
      formats = {0x30, 0x31};
      break;
    case 0x0012:
      formats = {0x00};
      break;
    case 0x000A:
      formats = {0x10};
      current = medium_->IsBlank() ? 1 : 2;
      break;
    default:
      if (traits.recording == Recording::WriteOnce) current = medium_->IsBlank() ? 1 : 2;
  }
  // Rewritable discs also name their format type in the current descriptor.
  const std::uint8_t currentType = formats.empty() || current == 1
                                       ? current
                                       : static_cast<std::uint8_t>(formats[0] << 2 | current);
  descriptor(capacity, currentType);
  for (std::uint8_t f : formats) descriptor(capacity, static_cast<std::uint8_t>(f << 2));
  out[3] = static_cast<std::uint8_t>(out.size() - 4);
  return {};
}

SenseCode VirtualDrive::DiscInformation(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  const auto& traits = medium_->Traits();
  if (traits.family == MediumFamily::LabelSide) return kIncompatible;
  const std::uint8_t dataType = cdb[1] & 0x07;
  if (dataType == 1 && medium_->SequentialWrites()) {
    // Track resources: how many tracks the disc can hold, how many it has,
    // and how many more may still take data.
    std::uint32_t open = 0;
    std::uint32_t closed = 0;
    for (const auto& t : medium_->Tracks()) (t.state == TrackState::Closed ? closed : open) += 1;
    const std::uint32_t most = LimitsOf(medium_->Kind()).tracks;
    const auto assigned = static_cast<std::uint32_t>(medium_->Tracks().size());
    out.assign(12, 0);
    out[1] = 10;
    out[2] = 0x20;  // data type 001b
    Put16(&out[4], most);
    Put16(&out[6], assigned);
    Put16(&out[8], medium_->Finalized() ? 0 : most - closed);
    Put16(&out[10], open);
    return {};
  }
  if (dataType != 0) return kInvalidField;  // no pseudo-overwrite resources
  out.assign(34, 0);
  out[1] = 32;
  const bool erasable = traits.recording == Recording::Rewritable;
  out[2] = static_cast<std::uint8_t>((erasable ? 0x10 : 0) | medium_->LastSessionState() << 2 |
                                     medium_->DiscStatus());
  const std::uint32_t sessions = medium_->SessionCount();
  const std::uint32_t firstInLast = medium_->LastSessionFirstTrack();
  const std::uint32_t lastTrack = medium_->Tracks().empty() ? 0 : medium_->Tracks().back().number;
  out[3] = 1;
  out[4] = static_cast<std::uint8_t>(sessions);
  out[5] = static_cast<std::uint8_t>(firstInLast);
  out[6] = static_cast<std::uint8_t>(lastTrack);
  out[7] = traits.recording == Recording::ReadOnly ? 0x00 : 0x20;  // unrestricted use
  out[9] = static_cast<std::uint8_t>(sessions >> 8);
  out[10] = static_cast<std::uint8_t>(firstInLast >> 8);
  out[11] = static_cast<std::uint8_t>(lastTrack >> 8);
  if (traits.family == MediumFamily::Cd && traits.recording != Recording::ReadOnly &&
      medium_->Finalized()) {
    std::fill(out.begin() + 16, out.begin() + 24, 0xFF);  // no further session
  } else if (traits.family == MediumFamily::Cd && traits.recording != Recording::ReadOnly) {
    // Where the next session's lead-in starts (on a disc without a closed
    // session the ATIP's lead-in), and the last possible lead-out start.
    const std::uint32_t next = medium_->NextLeadIn();
    const MsfTime in = next ? LbaToMsf(next) : medium_->AtipLeadIn();
    const MsfTime outTime = medium_->AtipLeadOut();
    out[17] = in.minute;
    out[18] = in.second;
    out[19] = in.frame;
    out[21] = outTime.minute;
    out[22] = outTime.second;
    out[23] = outTime.frame;
  } else if (traits.family == MediumFamily::Bd) {
    out[16] = static_cast<std::uint8_t>(traits.layers << 4);
  } else {
    std::fill(out.begin() + 16, out.begin() + 24, 0xFF);
  }
  return {};
}

SenseCode VirtualDrive::TrackInformation(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  if (medium_->Traits().family == MediumFamily::LabelSide) return kIncompatible;
  const std::uint8_t type = cdb[1] & 0x03;
  const bool firstOpen = cdb[1] & 0x04;  // the first open track from the one named on
  const std::uint32_t value = Be32(&cdb[2]);
  const Track* track = nullptr;
  const auto& tracks = medium_->Tracks();
  if (type == 0) {
    track = medium_->TrackContaining(value);
  } else if (type == 1) {
    if (value == 0xFF && !tracks.empty())
      track = &tracks.back();
    else
      track = medium_->FindTrack(value);
  } else if (type == 2) {
    for (const auto& t : tracks)
      if (t.session == value) {
        track = &t;
        break;
      }
  }
  if (firstOpen && track) {
    const Track* open = nullptr;
    for (const auto& t : tracks)
      if (t.number >= track->number && t.state != TrackState::Closed) {
        open = &t;
        break;
      }
    track = open;
  }
  if (!track) return kInvalidField;
  const auto& traits = medium_->Traits();
  const std::uint16_t profile = traits.profile;
  const bool fixedPacket = profile == 0x0013 || profile == 0x0017;
  const bool minusR = profile == 0x0011 || profile == 0x0014 || profile == 0x0015;
  const bool cd = traits.family == MediumFamily::Cd;
  const bool writable = track->state != TrackState::Closed && !medium_->Finalized();
  const bool blank = track->recorded == 0 && track->state != TrackState::Closed;
  // Packet/incremental: every DVD-R track (written incrementally), the CD
  // track data is going into; DVD+R and BD-R never set it. The reserved bit
  // holds until the track is closed.
  const bool incremental = fixedPacket || minusR ||
                           (cd && track->state == TrackState::Open && !track->reserved);
  const bool reserved = track->reserved && track->state != TrackState::Closed;
  out.assign(48, 0);
  out[1] = 46;
  out[2] = static_cast<std::uint8_t>(track->number);
  out[3] = static_cast<std::uint8_t>(track->session);
  // Track mode: 4 (data, uninterrupted) on DVD and BD and for closed CD
  // tracks; an open CD track has the mode page 5 sets.
  out[5] = cd && track->state != TrackState::Closed
               ? static_cast<std::uint8_t>(writeParameters_[3] & 0x0F)
               : std::uint8_t{0x04};
  out[6] = static_cast<std::uint8_t>(
      (reserved ? 0x80 : 0x00) | (blank ? 0x40 : 0x00) | (incremental ? 0x20 : 0x00) |
      (fixedPacket ? 0x10 : 0x00) | (blank ? 0x0F : 0x01));
  out[7] = static_cast<std::uint8_t>((writable ? 0x01 : 0x00) | (track->recorded ? 0x02 : 0x00));
  Put32(&out[8], track->start);
  Put32(&out[12], writable ? track->NextWritable() : 0);
  Put32(&out[16], writable ? track->FreeBlocks() : 0);
  // Fixed packet size, or the blocking factor of the disc: an ECC block of 16
  // on DVD, a cluster of 32 on BD.
  const std::uint32_t blocking = traits.family == MediumFamily::Dvd  ? 16
                                 : traits.family == MediumFamily::Bd ? 32
                                                                     : 0;
  Put32(&out[20], blocking);
  Put32(&out[24], track->size);
  Put32(&out[28], track->recorded ? track->start + track->recorded - 1 : 0);
  out[32] = static_cast<std::uint8_t>(track->number >> 8);
  out[33] = static_cast<std::uint8_t>(track->session >> 8);
  return {};
}

SenseCode VirtualDrive::ReadToc(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  const auto& traits = medium_->Traits();
  if (traits.family == MediumFamily::LabelSide) return kIncompatible;
  const bool msf = cdb[1] & 0x02;
  const std::uint8_t format = cdb[2] & 0x0F;
  const std::uint8_t number = cdb[6];
  auto putAddress = [&](std::uint8_t* p, std::uint32_t lba) {
    if (msf) {
      const MsfTime t = LbaToMsf(lba);
      p[0] = 0;
      p[1] = t.minute;
      p[2] = t.second;
      p[3] = t.frame;
    } else {
      Put32(p, lba);
    }
  };
  // The TOC lists the tracks of the complete sessions: all sessions of a
  // finalized disc, otherwise those before the last one.
  const auto& tracks = medium_->Tracks();
  const std::uint32_t openSession =
      medium_->Finalized() || tracks.empty() ? 0xFFFFFFFFu : tracks.back().session;
  std::vector<const Track*> closed;
  for (const auto& t : tracks)
    if (t.state == TrackState::Closed && t.session < openSession) closed.push_back(&t);
  switch (format) {
    case 0: {
      if (closed.empty()) return kInvalidField;
      const std::uint32_t lastNumber = closed.back()->number;
      if (number > lastNumber && number != 0xAA) return kInvalidField;
      out.assign(4, 0);
      out[2] = static_cast<std::uint8_t>(closed.front()->number);
      out[3] = static_cast<std::uint8_t>(lastNumber);
      auto descriptor = [&](std::uint8_t trackNumber, std::uint32_t lba) {
        const std::size_t at = out.size();
        out.resize(at + 8, 0);
        out[at + 1] = 0x14;  // ADR 1, data track
        out[at + 2] = trackNumber;
        putAddress(&out[at + 4], lba);
      };
      for (const Track* t : closed)
        if (number != 0xAA && t->number >= number)
          descriptor(static_cast<std::uint8_t>(t->number), t->start);
      descriptor(0xAA, closed.back()->start + closed.back()->size);
      Put16(out.data(), static_cast<std::uint32_t>(out.size() - 2));
      return {};
    }
    case 1: {
      if (closed.empty()) return kInvalidField;
      const std::uint32_t lastSession = closed.back()->session;
      const Track* first = closed.back();
      for (const Track* t : closed)
        if (t->session == lastSession) {
          first = t;
          break;
        }
      out.assign(12, 0);
      out[1] = 10;
      out[2] = 1;
      out[3] = static_cast<std::uint8_t>(lastSession);
      out[5] = 0x14;
      out[6] = static_cast<std::uint8_t>(first->number);
      putAddress(&out[8], first->start);
      return {};
    }
    case 2: {
      // The raw TOC of a CD: per session the points A0 (first track), A1
      // (last track), A2 (lead-out), B0 when a next session may follow, then
      // the tracks; every time in minutes, seconds and frames.
      if (closed.empty() || traits.family != MediumFamily::Cd) return kInvalidField;
      const std::uint32_t lastSession = closed.back()->session;
      out.assign(4, 0);
      out[2] = 1;
      out[3] = static_cast<std::uint8_t>(lastSession);
      auto entry = [&](std::uint32_t session, std::uint8_t adrControl, std::uint8_t point,
                       MsfTime at, std::uint8_t zero, MsfTime p) {
        out.insert(out.end(), {static_cast<std::uint8_t>(session), adrControl, 0, point, at.minute,
                               at.second, at.frame, zero, p.minute, p.second, p.frame});
      };
      const Track* invisible =
          !medium_->Finalized() && !tracks.empty() && tracks.back().state != TrackState::Closed
              ? &tracks.back()
              : nullptr;
      for (std::uint32_t session = 1; session <= lastSession; ++session) {
        std::vector<const Track*> in;
        for (const Track* t : closed)
          if (t->session == session) in.push_back(t);
        if (in.empty()) continue;
        const std::uint32_t leadOut = in.back()->start + in.back()->size;
        entry(session, 0x14, 0xA0, {}, 0, {static_cast<std::uint8_t>(in.front()->number), 0, 0});
        entry(session, 0x14, 0xA1, {}, 0, {static_cast<std::uint8_t>(in.back()->number), 0, 0});
        entry(session, 0x14, 0xA2, {}, 0, LbaToMsf(leadOut));
        const Track* next = nullptr;
        for (const auto& t : tracks)
          if (t.session == session + 1) {
            next = &t;
            break;
          }
        if (!next && session == lastSession) next = invisible;
        if (next) entry(session, 0x54, 0xB0, LbaToMsf(next->start), 1, medium_->AtipLeadOut());
        for (const Track* t : in)
          entry(session, 0x14, static_cast<std::uint8_t>(t->number), {}, 0, LbaToMsf(t->start));
      }
      Put16(out.data(), static_cast<std::uint32_t>(out.size() - 2));
      return {};
    }
    case 4: {
      if (traits.family != MediumFamily::Cd || traits.recording == Recording::ReadOnly)
        return kInvalidField;
      const MsfTime in = medium_->AtipLeadIn();
      const MsfTime leadOut = medium_->AtipLeadOut();
      out.assign(28, 0);
      out[1] = 26;
      out[4] = 0x54;  // writing power 5, reference speed 4
      out[6] =
          static_cast<std::uint8_t>(0x80 | (traits.recording == Recording::Rewritable ? 0x40 : 0) |
                                    (medium_->Config().atipSubType & 0x07) << 3);
      out[8] = in.minute;
      out[9] = in.second;
      out[10] = in.frame;
      out[12] = leadOut.minute;
      out[13] = leadOut.second;
      out[14] = leadOut.frame;
      return {};
    }
    default:
      return kInvalidField;
  }
}

SenseCode VirtualDrive::DiscStructure(const CommandBlock& cdb, std::vector<std::uint8_t>& out) {
  const auto& traits = medium_->Traits();
  const std::uint8_t mediaType = cdb[1] & 0x0F;
  const std::uint8_t format = cdb[7];
  if (traits.family == MediumFamily::Dvd || traits.family == MediumFamily::HdDvd) {
    if (mediaType != 0) return kInvalidField;
    const bool minusFamily = traits.profile == 0x0011 || traits.profile == 0x0013 ||
                             traits.profile == 0x0015 || traits.profile == 0x0017;
    if (format != 0 && !(format == 0x10 && minusFamily)) return kInvalidField;
    out.assign(4 + 2048, 0);
    Put16(out.data(), 2050);
    const bool dual = traits.layers == 2;
    const std::uint8_t layerType = traits.recording == Recording::ReadOnly    ? 0x01
                                   : traits.recording == Recording::WriteOnce ? 0x02
                                                                              : 0x04;
    out[4] = static_cast<std::uint8_t>(traits.dvdBookType << 4 | 0x01);
    out[5] = traits.recording == Recording::ReadOnly ? 0x02 : 0x0F;  // 120 mm
    out[6] = static_cast<std::uint8_t>((dual ? 0x20 | 0x10 : 0x00) | layerType);
    out[7] = 0x10;
    Put32(&out[8], kDvdDataStartPsn);
    Put32(&out[12], medium_->DvdEndPsn());
    Put32(&out[16], dual ? medium_->DvdEndPsnLayer0() : 0);
    return {};
  }
  if (traits.family == MediumFamily::Bd) {
    if (mediaType != 1) return kInvalidField;
    const bool rom = traits.recording == Recording::ReadOnly;
    if (format == 0) {
      const std::size_t unitSize = rom ? 64 : 112;
      const std::uint8_t layerType = rom                                        ? 0x01
                                     : traits.recording == Recording::WriteOnce ? 0x02
                                                                                : 0x04;
      out.assign(4 + unitSize * traits.layers, 0);
      Put16(out.data(), static_cast<std::uint32_t>(out.size() - 2));
      for (std::uint8_t layer = 0; layer < traits.layers; ++layer) {
        std::uint8_t* u = &out[4 + unitSize * layer];
        u[0] = 'D';
        u[1] = 'I';
        u[2] = 0x01;
        u[3] = static_cast<std::uint8_t>(traits.layers << 3);
        u[5] = layer;
        u[6] = static_cast<std::uint8_t>(unitSize);
        std::memcpy(&u[8], traits.bdTypeId, 3);
        u[11] = 0x01;
        u[12] = static_cast<std::uint8_t>(traits.layers << 4 | layerType);
        u[13] = 0x20;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        if (rom) {
          // Read-only discs give sector numbers.
          const std::uint32_t last0 = kBdDataZoneStartPsn + medium_->LayerCapacity(0) - 1;
          first = layer == 0 ? kBdDataZoneStartPsn : 0x1FFFFFF - last0;
          last = layer == 0 ? last0 : first + medium_->LayerCapacity(1) - 1;
        } else {
          // Recordable discs give wobble addresses, eight sectors apart.
          const std::uint32_t end0 = medium_->BdDataZoneEndPsnLayer0();
          first = layer == 0 ? kBdDataZoneStartPsn / 8 : (0x1FFFFFF - end0) / 8;
          last = layer == 0 ? (end0 - 15) / 8 : (0x1FFFFFF - kBdDataZoneStartPsn - 15) / 8;
        }
        Put32(&u[24], first);
        Put32(&u[28], last);
      }
      return {};
    }
    if (format == 8 && !rom) {
      out.assign(4 + 2048, 0);
      Put16(out.data(), 2050);
      std::uint8_t* dds = &out[4];
      dds[0] = 'D';
      dds[1] = 'S';
      dds[2] = 0x01;
      Put32(&dds[4], 1);  // update count
      Put32(&dds[32], medium_->BdUserStartPsn());
      Put32(&dds[36], medium_->Capacity() - 1);  // last logical block
      Put32(&dds[40], medium_->BdIsa0Clusters());
      Put32(&dds[44], medium_->BdOsaClusters());
      Put32(&dds[48], medium_->BdIsa1Clusters());
      return {};
    }
    return kInvalidField;
  }
  return kIncompatible;
}

}  // namespace corvantis::virtualdrive
