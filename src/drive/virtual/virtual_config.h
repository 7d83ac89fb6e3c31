#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvantis::virtualdrive {

// What kind of drive is emulated: decides the profile list, the features, the
// read/write bits of the capabilities page and whether the standard INQUIRY works.
enum class DriveKind : std::uint8_t {
  CdRom,
  DvdRom,
  CdRw,
  Combo,
  DvdWriter,     // DVD±R/RW dual writer
  DvdRamWriter,  // every DVD format including DVD-RAM
  BdWriter,
  BdCombo,  // BD writer that also reads and writes every DVD and CD format
  BdRom,
  HdDvdWriter,
  HdDvdRom,
  UniWriter,        // writes BD and HD DVD
  ExtendedInquiry,  // answers only the vendor INQUIRY (control C0h); pages 3Ch/3Dh
};

// The loaded medium. Label sides are discs inserted with their label towards the laser.
enum class MediumKind : std::uint8_t {
  None,
  CdRom,
  CdR,
  CdRw,
  DvdRom,
  DvdRomDl,
  DvdRam,
  DvdMinusR,
  DvdMinusRw,
  DvdMinusRDl,
  DvdMinusRwDl,
  DvdPlusR,
  DvdPlusRw,
  DvdPlusRDl,
  DvdPlusRwDl,
  BdRom,
  BdR,
  BdRe,
  BdRomDl,
  BdRDl,
  BdReDl,
  HdDvdRom,
  HdDvdR,
  HdDvdRw,
  HdDvdRomDl,
  HdDvdRDl,
  HdDvdRwDl,
  LabelFlashSide,
  LightScribeSide,
};

// The maker's extensions a drive knows.
struct Extensions {
  bool eraseRange = false;      // EraseRange / EraseRangeMsf (DFh 1Ah)
  bool discErase = false;       // StartDiscErase (DCh), the drive erases by itself
  bool label = false;           // feature FF22h and mode page 35h
  bool extensionId = false;     // ReadExtensionId (F3h 0Eh 02h)
  bool externalSelect = false;  // ExternalSelectCommand (E0h 00h 01h)
};

struct MsfTime {
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint8_t frame = 0;
  friend bool operator==(const MsfTime&, const MsfTime&) = default;
};

struct DriveConfig {
  DriveKind kind = DriveKind::DvdWriter;
  std::string vendor = "CORVANT";
  std::string product = "VIRTUAL WRITER";
  std::string revision = "1.00";
  std::string vendorSpecific;  // INQUIRY bytes 36-51
  std::string bus = "sata";    // sata, ata, usb, 1394, scsi
  Extensions extensions{true, false, true, true, true};
  std::string extensionId = "CVX00001";
  std::uint16_t labelRowLimit = 480;
  double spinUpSeconds = 2.0;
  double eraseBlocksPerSecond = 16384.0;  // overwrite speed of EraseRange
  double discEraseQuickSeconds = 45.0;    // StartDiscErase, quick
  double discEraseFullSeconds = 160.0;    // StartDiscErase, full
  double labelSecondsPerRow = 0.25;       // burn phase after the rows were sent
};

struct SessionConfig {
  std::vector<std::uint32_t> trackSizes;  // recorded blocks per track
};

struct MediumConfig {
  MediumKind kind = MediumKind::None;
  bool trayOpen = false;
  std::optional<std::uint32_t> capacity;        // user blocks; default by kind
  std::vector<SessionConfig> sessions;          // closed sessions, in order
  bool finalized = false;                       // no further session may be added
  bool cdSessionGaps = false;  // CD: later sessions start after lead-out, lead-in and pre-gap
  std::uint8_t atipSubType = 1;                 // CD-R/RW disc sub-type (0-7)
  std::optional<MsfTime> atipLeadIn;            // default by sub-type
  std::optional<MsfTime> atipLeadOut;           // default from the capacity
  std::optional<std::uint16_t> vendorDiscType;  // page 3Ch value; default by kind
  std::uint8_t labelFlashPage = 0x2D;
  std::string imagePath;    // data of the first session (absolute after parsing)
  std::string overlayPath;  // written data, kept between runs (absolute after parsing)
};

struct VirtualConfig {
  std::string name;    // "dvdr", or the file's stem
  std::string source;  // file it came from, for messages
  DriveConfig drive;
  MediumConfig medium;
  double timeScale = 1.0;  // every drive-side duration is multiplied by this
};

// Names used in description files. Return nothing for an unknown name.
std::optional<DriveKind> DriveKindFromName(std::string_view name);
std::optional<MediumKind> MediumKindFromName(std::string_view name);
std::string_view DriveKindName(DriveKind kind);
std::string_view MediumKindName(MediumKind kind);
// Every accepted name, space separated, for error messages.
std::string DriveKindNames();
std::string MediumKindNames();

}  // namespace corvantis::virtualdrive
