// The drive table of AtapiDevice: discovery, sorting, selection, identity and
// drive type.
#include <algorithm>
#include <limits>
#include <utility>

#include "drive/atapi_device.h"
#include "drive/event_hook.h"

namespace corvantis {
namespace {

// Discovery lists the host's drives, sorts them by address, then opens them in turn to read
// identity and drive type before closing them again. Drives that fail a step go to unusable_ with
// a reason, and a second sort closes the gaps they leave. Selection later reopens a slot through
// the same host pointer, so discovery must have run first. The identity and type queries read the
// reply left by the latest command, so their fields must be read before the next command is sent.
constexpr std::uint32_t kInquiryLength = 96;
// Value for the control byte of INQUIRY; it sets the top two bits, which SCSI leaves to the
// vendor.
constexpr std::uint8_t kExtendedInquiryControl = 0xC0;
constexpr std::uint8_t kSenseKeyUnitAttention = 0x06;
// A standard INQUIRY reply is at least 36 bytes (through the revision).
constexpr std::uint32_t kStandardInquiryMinimum = 36;

// Features of GET CONFIGURATION that classify a drive.
constexpr std::uint16_t kFeatureDvdPlusRw = 0x2A;
constexpr std::uint16_t kFeatureDvdMinusRWrite = 0x2F;
constexpr std::uint16_t kFeatureBdRead = 0x40;
constexpr std::uint16_t kFeatureBdWrite = 0x41;
constexpr std::uint16_t kFeatureHdDvdRead = 0x50;
constexpr std::uint16_t kFeatureHdDvdWrite = 0x51;

// Capabilities page (2Ah) bits: R = read capabilities, W = write capabilities.
constexpr std::uint8_t kCapabilitiesPage = 0x2A;
constexpr std::uint32_t kCapabilitiesLength = 42;
constexpr std::uint8_t kReadDvdRom = 0x08;
constexpr std::uint8_t kWriteCdR = 0x01;
constexpr std::uint8_t kWriteCdRw = 0x02;
constexpr std::uint8_t kReadAllFormats = 0x3B;   // CD-R, CD-RW, DVD-ROM, DVD-R, DVD-RAM
constexpr std::uint8_t kWriteAllFormats = 0x33;  // CD-R, CD-RW, DVD-R, DVD-RAM

// The position is the drive type code, so the order must match the kDrive constants: entry 4 is
// COMBO and entry 15 is BD-ROM. Some names carry trailing spaces, which callers receive unchanged.
constexpr std::string_view kDriveTypeNames[kDriveTypeCount] = {
    "UNKNOWN  ", "CD-ROM   ", "DVD-ROM  ", "CD-RW    ",  "COMBO    ", "DVD-R    ",
    "DVD+R    ", "DVD+RW   ", "DVD-RW   ", "DVD+R/+RW",  "DVD-R/-RW", "DVD DUAL ",
    "TRIVANTEX", "BD",        "BD-COMBO",  "BD-ROM",     "HD",        "HD-COMBO",
    "HD-ROM",    "UNI-ROM",   "UNI-COMBO", "UNI-WRITER", "XBOX-DVD",
};

// Reply bytes [from, from + width) as text, ending at the first zero byte;
// bytes at or beyond `valid` count as zero.
std::string ReplyText(const AtapiDevice& device, std::size_t from, std::size_t width,
                      std::size_t valid) {
  std::string text;
  // Spaces are copied like other characters, so padding sent by the drive stays in the text.
  for (std::size_t i = from; i < from + width && i < valid; ++i) {
    const std::uint8_t byte = device.GetByte(i);
    if (byte == 0) break;
    text += static_cast<char>(byte);
  }
  return text;
}

}  // namespace

// A code beyond the table gives the name of kDriveUnknown, so the lookup cannot run past the end.
// The view points at static text and stays valid.
std::string_view DriveTypeName(std::uint8_t code) {
  return code < kDriveTypeCount ? kDriveTypeNames[code] : kDriveTypeNames[kDriveUnknown];
}

// Rebuilds the table from nothing. Earlier slots, extension ids and the selection are lost, and
// the host is kept by pointer, so it must outlive later calls of SelectDrive.
void AtapiDevice::DiscoverDrives(DriveHost& host) {
  CloseDrive();
  host_ = &host;
  slots_.fill(DriveSlot{});
  driveCount_ = 0;
  selectedIndex_ = -1;
  unusable_.clear();

  ScanHost(host);
  // SortSlots uses this count as its upper limit for written slots, so it must be set before the
  // first sort.
  driveCount_ = static_cast<std::uint16_t>(
      std::count_if(slots_.begin(), slots_.end(), [](const DriveSlot& s) { return s.Present; }));
  SortSlots();

  bool dropped = false;
  // The first sort packed the present drives to the front, so the first absent slot ends the
  // table. Dropping slot i does not end the loop early, because the condition then looks at slot i
  // + 1.
  for (std::size_t i = 0; i < kMaxDrives && slots_[i].Present; ++i) {
    DriveSlot& slot = slots_[i];
    if (!SelectDrive(static_cast<std::int16_t>(i))) {
      unusable_.push_back({slot.RootPath, lastOpenProblem_});
      slot.Present = false;
      dropped = true;
      continue;
    }
    bool identified = false;
    for (int attempt = 0; attempt < kIdentityAttempts && !identified; ++attempt) {
      identified = ReadIdentity();
    }
    if (!identified) {
      std::string why = LastRefusalReason();
      // A refusal reason is preferred; the sense text stands in when there is none. Both describe
      // the last command, so they are taken before the drive is closed.
      if (why.empty()) why = "the last answer was sense " + SenseText();
      unusable_.push_back({slot.RootPath,
                           {"the drive did not tell who it is (no answer to INQUIRY in " +
                                std::to_string(kIdentityAttempts) + " tries; " + why + ")",
                            "check the drive's cable and power, then search for drives again"}});
      slot.Present = false;
      dropped = true;
      CloseDrive();
      continue;
    }
    // ReadIdentity fills the device's own fields. They are copied into the slot because the next
    // SelectDrive overwrites them, and because SelectDrive later restores them from the slot
    // without a new INQUIRY.
    slot.Vendor = identity_.Vendor;
    slot.Product = identity_.Product;
    slot.Revision = identity_.Revision;
    slot.VendorSpecific = identity_.VendorSpecific;
    slot.VendorProduct = identity_.Vendor + identity_.Product;
    slot.ExtendedIdentity = extendedIdentity_;
    slot.DriveType = GetDriveType();
    if (i == 0) ProbeNoDataCommands();
    CloseDrive();
  }
  // Closes the gaps and lowers driveCount_. Without it GetDriveSlot would refuse usable drives at
  // the end: with slots 0 and 2 left, the drive in slot 2 moves to slot 1.
  if (dropped) SortSlots();
  // The loop left the index of the last drive it tried, which may now name another slot. Callers
  // must choose a drive anew.
  selectedIndex_ = -1;
}

// Fills the slots in host order without sending a command. Unavailable drives and those beyond
// kMaxDrives are recorded in unusable_ and take no slot.
void AtapiDevice::ScanHost(DriveHost& host) {
  std::size_t filled = 0;
  for (HostDrive& drive : host.Scan()) {
    if (drive.access == HostAccess::Unavailable) {
      unusable_.push_back({drive.rootPath, drive.problem});
      continue;
    }
    if (filled == kMaxDrives) {
      unusable_.push_back({drive.rootPath,
                           {"the table holds " + std::to_string(kMaxDrives) + " drives",
                            "disconnect a drive you do not need, then search for drives again"}});
      continue;
    }
    DriveSlot& slot = slots_[filled++];
    slot.RootPath = drive.rootPath;
    slot.CommandNode = drive.commandNode;
    slot.DeviceNumber = drive.deviceNumber;
    slot.BusType = drive.busType;
    slot.UsbLocation = drive.usbLocation;
    slot.Access = drive.access;
    slot.AccessLimit = drive.problem;
    slot.Present = true;
    if (drive.address.port < 0) {
      // -1 marks an unread address for NumberUnaddressedDrives, unless a USB position replaces it
      // below.
      slot.Port = -1;
    } else {
      slot.Port = drive.address.port;
      slot.Path = drive.address.path;
      slot.Target = drive.address.target;
      slot.Lun = drive.address.lun;
    }
    // USB drives sort by host controller, hub and port.
    if (drive.busType == StorageBusType::Usb && drive.usbLocation != kNoUsbPosition) {
      const auto location = static_cast<std::uint32_t>(drive.usbLocation);
      slot.Port = static_cast<std::int16_t>((location >> 24) & 0xFF);
      slot.Path = static_cast<std::int16_t>((location >> 16) & 0xFF);
      slot.Target = static_cast<std::int16_t>((location >> 8) & 0xFF);
      slot.Lun = 0;
    }
  }
  // Must follow the loop, since the largest port is known once all slots are filled.
  NumberUnaddressedDrives();
}

void AtapiDevice::NumberUnaddressedDrives() {
  // Drives whose address could not be read come after all others.
  std::int16_t largest = 0;
  for (const DriveSlot& slot : slots_) {
    if (slot.Present) largest = std::max(largest, slot.Port);
  }
  for (DriveSlot& slot : slots_) {
    if (slot.Present && slot.Port == -1) {
      // Ports 0, 2, -1, -1 become 0, 2, 3, 4. At the largest 16-bit value the number stays put
      // instead of overflowing; such drives then share an address and keep their slot order.
      if (largest < std::numeric_limits<std::int16_t>::max()) ++largest;
      slot.Port = largest;
      slot.Path = slot.Target = slot.Lun = 0;
    }
  }
}

void AtapiDevice::SortSlots() {
  // Selection sort: each pass takes the smallest key not yet taken, the lower
  // slot on a tie. Every present drive is taken, whatever its address: Linux
  // numbers its SCSI hosts upwards without end (each USB plug-in takes a new
  // one), so an address key has no useful upper bound.
  std::array<DriveSlot, kMaxDrives> sorted{};
  std::array<bool, kMaxDrives> taken{};
  std::size_t written = 0;
  for (std::size_t pass = 0; pass < kMaxDrives; ++pass) {
    std::int64_t minimum = std::numeric_limits<std::int64_t>::max();
    std::size_t best = kMaxDrives;
    for (std::size_t i = 0; i < kMaxDrives; ++i) {
      if (slots_[i].Present && !taken[i] && slots_[i].SortKey() < minimum) {
        minimum = slots_[i].SortKey();
        best = i;
      }
    }
    if (best == kMaxDrives) break;
    taken[best] = true;
    // The slot is moved from here, and its taken mark keeps later passes from picking it again.
    // The limit holds in both sorts of a discovery: the count equals the present drives in the
    // first and is at least as large in the second.
    if (written < driveCount_) sorted[written++] = std::move(slots_[best]);
  }
  slots_ = std::move(sorted);
  driveCount_ = static_cast<std::uint16_t>(written);
}

// The pointer leads into slots_, so a later discovery or CopyFrom changes what it shows.
const DriveSlot* AtapiDevice::GetDriveSlot(int index) const {
  if (index < 0 || index >= driveCount_) return nullptr;
  const DriveSlot& slot = slots_[static_cast<std::size_t>(index)];
  return slot.Present ? &slot : nullptr;
}

// Opens a drive of the table and makes it current; -1 reopens the one selected last. An index
// without a present drive returns before anything is closed, so a drive already open stays open.
bool AtapiDevice::SelectDrive(std::int16_t index) {
  const int wanted = index == -1 ? selectedIndex_ : index;
  lastOpenProblem_ = {};
  if (wanted < 0 || wanted >= static_cast<int>(kMaxDrives) ||
      !slots_[static_cast<std::size_t>(wanted)].Present) {
    lastOpenProblem_ = {"there is no drive " + std::to_string(wanted) + " in the table",
                        "choose a drive from the list of drives"};
    return false;
  }
  // CloseDrive sets the address fields to -1, so it has to run before they are loaded from the
  // slot.
  if (HasTransport()) CloseDrive();
  const DriveSlot& slot = slots_[static_cast<std::size_t>(wanted)];
  selectedIndex_ = static_cast<std::int16_t>(wanted);
  port_ = slot.Port;
  target_ = slot.Target;
  lun_ = slot.Lun;
  path_ = slot.Path;
  extendedIdentity_ = slot.ExtendedIdentity;
  identity_ = {slot.Vendor, slot.Product, slot.Revision, slot.VendorSpecific};
  SetCommandTimeout(commandTimeout_);

  HostOpenResult opened;
  if (host_ != nullptr) {
    opened = host_->Open(slot.RootPath);
  } else {
    opened.problem = {"this drive table has no drive host", "search for drives first"};
  }
  if (!opened) {
    lastOpenProblem_ = opened.problem;
    if (lastOpenProblem_.empty()) {
      lastOpenProblem_ = {"cannot open " + slot.RootPath, "search for drives again"};
    }
    // Puts the address back to the closed state, as CloseDrive does. selectedIndex_ keeps the
    // wanted drive, so SelectDrive(-1) can try it again.
    port_ = target_ = lun_ = path_ = -1;
    return false;
  }
  AttachTransport(std::move(opened.transport));
  // Bridges of external drives wait for this before they pass commands on;
  // drives that do not know it refuse it, which changes nothing.
  if (slot.BusType == StorageBusType::Usb || slot.BusType == StorageBusType::Ieee1394) {
    ExternalSelectCommand();
  }
  return true;
}

void AtapiDevice::CloseDrive() {
  DetachTransport();
  port_ = target_ = lun_ = path_ = -1;
}

// Copies the table, selection and settings but not the transport: the copy has no open drive, even
// though its address fields may name one. SelectDrive(-1) opens it through the shared host.
void AtapiDevice::CopyFrom(const AtapiDevice& source) {
  if (this == &source) return;
  CloseDrive();
  slots_ = source.slots_;
  driveCount_ = source.driveCount_;
  selectedIndex_ = source.selectedIndex_;
  commandTimeout_ = source.commandTimeout_;
  port_ = source.port_;
  target_ = source.target_;
  lun_ = source.lun_;
  path_ = source.path_;
  noDataWorkaround_ = source.noDataWorkaround_;
  extendedIdentity_ = source.extendedIdentity_;
  identity_ = source.identity_;
  unusable_ = source.unusable_;
  host_ = source.host_;
}

bool AtapiDevice::SetExtensionId(int index, std::string id) {
  if (GetDriveSlot(index) == nullptr) return false;
  slots_[static_cast<std::size_t>(index)].ExtensionId = std::move(id);
  return true;
}

// Tries the standard INQUIRY first and the one with the vendor control byte when that fails. Which
// of them answered decides the layout of the fields after the vendor name.
bool AtapiDevice::ReadIdentity() {
  extendedIdentity_ = false;
  if (!Inquiry(false, false, 0, kInquiryLength)) {
    if (!Inquiry(false, false, 0, kInquiryLength, kExtendedInquiryControl)) return false;
    extendedIdentity_ = true;
  }
  // Only what arrived counts; a standard reply also tells its own length.
  std::size_t valid = LastTransferred();
  if (!extendedIdentity_) {
    // Byte 4 counts the bytes after itself: 31 announces 36 in all. An announcement below 36 is
    // ignored and the transferred length stands.
    const std::size_t announced = std::size_t{GetByte(4)} + 5;
    if (announced >= kStandardInquiryMinimum) valid = std::min(valid, announced);
  }
  const auto byte = [&](std::size_t offset) -> std::uint8_t {
    return offset < valid ? GetByte(offset) : std::uint8_t{0};
  };

  identity_.Clear();
  identity_.Vendor = ReplyText(*this, 8, kVendorWidth, valid);
  if (!extendedIdentity_) {
    identity_.Product = ReplyText(*this, 16, kProductWidth, valid);
    identity_.Revision = ReplyText(*this, 32, 4, valid);
  } else {
    // The vendor reply carries an 8-character product; where the revision
    // sits depends on what follows it.
    identity_.Product = ReplyText(*this, 16, 8, valid);
    const std::uint8_t at32 = byte(32);
    const std::uint8_t at36 = byte(36);
    // A space or unprintable byte at 32 means that the revision sits in bytes 24 to 31. Otherwise
    // it starts at 32 and has four characters, or six when byte 36 continues it.
    if (at32 < 33 || at32 > 126) {
      identity_.Revision = ReplyText(*this, 24, 8, valid);
    } else if (at36 == 0 || at36 == ' ') {
      identity_.Revision = ReplyText(*this, 32, 4, valid);
    } else {
      identity_.Revision = ReplyText(*this, 32, 6, valid);
    }
  }
  identity_.VendorSpecific = ReplyText(*this, 36, kVendorSpecificWidth, valid);
  // An answer whose vendor and product area is all zero counts as no identity, so DiscoverDrives
  // tries again. Spaces are not zero and pass.
  for (std::size_t i = 8; i < 32; ++i) {
    if (byte(i) != 0) return true;
  }
  return false;
}

// Narrows the type down from writers to readers. It sends its own commands, so the reply of an
// earlier query is gone afterwards.
std::uint8_t AtapiDevice::GetDriveType() {
  // A unit attention is reported once; a few more are tolerated, no more.
  for (int sends = 1; !TestUnitReady() && SenseKeyIs(kSenseKeyUnitAttention); ++sends) {
    if (sends >= kUnitAttentionSends) break;
    DispatchPendingEvents();
  }

  if (!Inquiry(false, false, 0, kInquiryLength) &&
      Inquiry(false, false, 0, kInquiryLength, kExtendedInquiryControl)) {
    return kDriveExtendedIdentity;
  }

  // BD and HD DVD writers are settled by features alone, so the tests further down deal with
  // drives that at most read these discs.
  const bool bdWrite = HasFeature(kFeatureBdWrite);
  const bool hdWrite = HasFeature(kFeatureHdDvdWrite);
  if (bdWrite && hdWrite) return kDriveUniWriter;
  if (bdWrite) return kDriveBd;
  if (hdWrite) return kDriveHd;

  if (!ModeSense10(false, 0, kCapabilitiesPage, kCapabilitiesLength)) return kDriveUnknown;
  // The two capability bytes must lie within what the drive sent.
  const std::size_t sent = std::min<std::size_t>(LastTransferred(), std::size_t{GetBe16(0)} + 2);
  if (sent < 12) return kDriveUnknown;
  const std::uint8_t read = GetByte(10);
  const std::uint8_t write = GetByte(11);
  const bool dvdRead = (read & kReadDvdRom) != 0;
  const bool cdrWrite = (write & kWriteCdR) != 0;
  const bool cdrwWrite = (write & kWriteCdRw) != 0;

  if (!cdrWrite && !dvdRead) return kDriveCdRom;
  if (dvdRead && !cdrwWrite) {
    if (HasFeature(kFeatureHdDvdRead)) return kDriveHdRom;
    if (HasFeature(kFeatureBdRead)) return kDriveBdRom;
    return kDriveDvdRom;
  }
  if (cdrwWrite && !dvdRead) return kDriveCdRw;
  // Reading HD DVD and BD gives UNI-COMBO, one of them its own combo type, and neither the type
  // passed in. It sends new queries, so reply bytes must be examined before the call.
  const auto highDefinition = [this](std::uint8_t otherwise) -> std::uint8_t {
    const bool bdRead = HasFeature(kFeatureBdRead);
    if (HasFeature(kFeatureHdDvdRead)) return bdRead ? kDriveUniCombo : kDriveHdCombo;
    return bdRead ? std::uint8_t{kDriveBdCombo} : otherwise;
  };
  // The masks need all their bits and ignore others: read 0x3F with write 0x33 passes, read 0x1B
  // does not.
  if ((read & kReadAllFormats) == kReadAllFormats &&
      (write & kWriteAllFormats) == kWriteAllFormats) {
    return highDefinition(kDriveDvdAll);
  }
  if (!HasFeature(kFeatureDvdMinusRWrite)) return kDriveCombo;
  // The write bit is the first byte after the feature's 4-byte header.
  if (HasFeature(kFeatureDvdPlusRw) && GetByte(11) >= 1 && LastTransferred() > 12 &&
      (GetByte(12) & 0x01) != 0) {
    return highDefinition(kDriveDvdDual);
  }
  return kDriveDvdMinusRMinusRw;
}

}  // namespace corvantis
