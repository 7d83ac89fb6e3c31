#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "drive/clock.h"
#include "drive/drive_host.h"
#include "drive/drive_slot.h"
#include "drive/hi_timer.h"
#include "drive/os_info.h"
#include "drive/transport.h"

namespace corvantis {

// Sense key, additional sense code and qualifier of one command.
struct SenseCode {
  std::uint8_t SenseKey = 0;
  std::uint8_t Asc = 0;
  std::uint8_t Ascq = 0;
};

// A minute:second:frame address of a CD.
struct Msf {
  std::uint8_t Minute = 0;
  std::uint8_t Second = 0;
  std::uint8_t Frame = 0;
};

// One drive-access object: the transfer buffers, the command transport to the
// selected drive, the command builders and the reply readers.
//
// The class is implemented in several files, one per concern:
//   atapi_device.cpp        transport, buffers, sense, waits
//   standard_commands.cpp   standard command builders, reply readers, addresses
//   drive_table.cpp         drive table, discovery, selection, identity, drive type
//   vendor_commands.cpp     the maker's vendor commands and vendor mode pages
//   media_status.cpp        what medium is loaded and how it is filled
// Further concerns add their own section below and their own file.
//
// No operation throws: a command returns false and leaves its sense in
// LastSense(), and a refusal by the system also leaves a reason in plain words.
class AtapiDevice {
 public:
  // Size of each transfer buffer at construction.
  static constexpr std::uint32_t kDefaultBufferSize = 0x20000;
  // No transfer buffer grows beyond this (a READ(10) of 65535 blocks fits).
  static constexpr std::uint32_t kMaxBufferSize = 0x8000000;
  // Seconds a command may take unless told otherwise.
  static constexpr float kDefaultCommandTimeout = 60.0F;
  // Length of the private transfer that carries commands without data when
  // the no-data workaround is in force.
  static constexpr std::uint32_t kNoDataScratchSize = 16;

  // `clock` times every wait of this object; `os` answers the system questions
  // (tests force its 32-on-64 flag).
  explicit AtapiDevice(Clock& clock = SystemClock(), const OSInfo& os = OSInfo());
  ~AtapiDevice();
  AtapiDevice(const AtapiDevice&) = delete;
  AtapiDevice& operator=(const AtapiDevice&) = delete;

  // ---------------------------------------------------------------------------
  // Transport (atapi_device.cpp)

  // Hands the object an open transport to the drive it is to talk to; a
  // transport attached before is closed. Drive selection goes through here.
  void AttachTransport(std::unique_ptr<Transport> transport);
  // Takes the transport away (closing is up to the caller); commands then fail
  // with SystemRefusal::NotOpen.
  std::unique_ptr<Transport> DetachTransport();
  bool HasTransport() const { return transport_ != nullptr; }
  // The attached transport's node or name; empty when none.
  std::string TransportName() const;

  // Sends one command block. Data in lands in InBuffer(), data out is taken
  // from OutBuffer(). True only when the command reached the drive and the
  // drive reported success. Every command rewrites LastSense().
  bool ExecuteCommand(const CommandBlock& cdb, DataDirection direction, std::uint32_t length);

  // What the last command did: status, full sense, bytes moved, refusal.
  const CommandOutcome& LastOutcome() const { return lastOutcome_; }
  // Bytes the last command really moved (never more than it asked for).
  std::uint32_t LastTransferred() const { return lastOutcome_.transferred; }
  // Why the system refused or failed the last command, in plain words ("the
  // system refused command DFh: ..."); empty when it reached the drive.
  const std::string& LastRefusalReason() const { return lastRefusalReason_; }

  void SetCommandTimeout(float seconds);
  float CommandTimeout() const { return commandTimeout_; }
  // The time-out in whole seconds as a command carries it.
  std::uint32_t CommandTimeoutSeconds() const;

  // Transfer buffers. A buffer grows to exactly the size asked for and loses
  // its contents; a failed growth leaves it absent (capacity 0).
  std::uint8_t* InBuffer() { return inBuffer_.get(); }
  const std::uint8_t* InBuffer() const { return inBuffer_.get(); }
  std::uint8_t* OutBuffer() { return outBuffer_.get(); }
  const std::uint8_t* OutBuffer() const { return outBuffer_.get(); }
  std::uint32_t InBufferCapacity() const { return inCapacity_; }
  std::uint32_t OutBufferCapacity() const { return outCapacity_; }
  bool EnsureInBuffer(std::uint32_t size);
  bool EnsureOutBuffer(std::uint32_t size);

  // Sense of the last command and its matchers.
  const SenseCode& LastSense() const { return lastSense_; }
  bool SenseMatches(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq) const;
  bool SenseKeyAscMatch(std::uint8_t key, std::uint8_t asc) const;
  bool SenseKeyIs(std::uint8_t key) const;
  // "KKAAQQ" in upper-case hexadecimal, for example "023A00".
  std::string SenseText() const;
  // Sense bytes 16-17 (progress of a long operation, 0 to 65535 for 0 to 100 %).
  std::uint16_t ProgressIndicator() const;

  // Sends TEST UNIT READY until the drive is ready, waiting `intervalMs`
  // between tries while it reports "becoming ready" (2/04) or a unit attention.
  // A time-out of 0 or less waits as long as that lasts. True when the last
  // TEST UNIT READY succeeded.
  bool WaitUntilReady(int timeoutSeconds, int intervalMs);

  // Decides, by toggling the medium-removal lock and reading it back, whether
  // commands without data must travel as a small data-in transfer (only under
  // a 32-bit process on 64-bit Windows). Sets and returns NoDataWorkaround().
  bool ProbeNoDataCommands();

  bool IsNt() const { return os_.IsNt(); }
  bool IsWow64() const { return isWow64_; }
  bool NoDataWorkaround() const { return noDataWorkaround_; }
  void SetNoDataWorkaround(bool on) { noDataWorkaround_ = on; }
  const OSInfo& Os() const { return os_; }
  Clock& GetClock() const { return *clock_; }

  // Address of the selected drive (port, target, LUN, path), -1 when none.
  std::int16_t Port() const { return port_; }
  std::int16_t Target() const { return target_; }
  std::int16_t Lun() const { return lun_; }
  std::int16_t Path() const { return path_; }

  // ---------------------------------------------------------------------------
  // Standard commands (standard_commands.cpp). Each returns ExecuteCommand's
  // result; numeric arguments are cut to the width of their field.

  bool TestUnitReady();
  bool RequestSense(std::uint32_t allocationLength, std::uint8_t control = 0);
  bool Inquiry(bool cmdDt, bool evpd, std::uint8_t pageCode, std::uint32_t allocationLength,
               std::uint8_t control = 0);
  bool StartStopUnit(bool immediate, std::uint8_t powerCondition, bool loadEject, bool start);
  bool PreventAllowMediumRemoval(bool prevent, bool persistent, std::uint8_t control = 0);
  bool ReadFormatCapacities(std::uint32_t allocationLength, std::uint8_t control = 0);
  bool ReadCapacity();
  // Reads `blockCount` 2048-byte blocks; grows InBuffer() first when needed.
  bool Read10(bool fua, std::uint32_t lba, std::uint32_t blockCount, std::uint8_t control = 0);
  bool SynchronizeCache(bool immediate, std::uint32_t lba, std::uint32_t blockCount,
                        std::uint8_t control = 0);
  bool ReadTocPmaAtip(bool msf, std::uint8_t format, std::uint8_t trackOrSession,
                      std::uint32_t allocationLength, std::uint8_t control = 0);
  bool GetConfiguration(std::uint8_t requestType, std::uint32_t startingFeature,
                        std::uint32_t allocationLength, std::uint8_t control = 0);
  bool GetEventStatusNotification(bool polled, std::uint8_t classRequest,
                                  std::uint32_t allocationLength, std::uint8_t control = 0);
  bool ReadDiscInformation(std::uint32_t allocationLength, std::uint8_t control = 0);
  bool ReadTrackInformation(std::uint8_t addressType, std::uint32_t address,
                            std::uint32_t allocationLength, std::uint8_t control = 0);
  // Sends `parameterListLength` bytes of OutBuffer(); -1 takes the length from
  // the mode data length in OutBuffer() bytes 0-1, plus 2.
  bool ModeSelect10(bool savePages, std::int32_t parameterListLength, std::uint8_t control = 0);
  bool ModeSense10(bool disableBlockDescriptors, std::uint8_t pageControl, std::uint8_t pageCode,
                   std::uint32_t allocationLength, std::uint8_t control = 0);
  bool CloseTrackSession(bool immediate, std::uint8_t closeFunction, std::uint32_t trackOrSession,
                         std::uint8_t control = 0);
  bool CloseTrackSessionBits(bool immediate, bool closeTrack, bool closeSession,
                             std::uint32_t trackNumber, std::uint8_t control = 0);
  // Writes `blockCount` blocks of `blockSize` bytes from OutBuffer(). When the
  // buffer is smaller it grows first and loses its contents, so callers of a
  // large write call EnsureOutBuffer() before they fill it.
  bool Write12(bool fua, std::uint32_t lba, std::uint32_t blockCount, bool streaming,
               bool reservedBit, std::uint8_t control, std::uint32_t blockSize);
  bool ReadDiscStructure(std::uint8_t mediaType, std::uint32_t address, std::uint8_t layer,
                         std::uint8_t format, std::uint32_t allocationLength, std::uint8_t agid,
                         std::uint8_t control = 0);

  // True when the drive reports a descriptor for `feature` (GET CONFIGURATION).
  bool HasFeature(std::uint16_t feature);
  // Opens the tray (START STOP UNIT with load/eject).
  bool Eject(bool immediate);

  // Fields of the reply in InBuffer(), multi-byte ones big-endian; 0 when the
  // field does not lie wholly inside the buffer.
  std::uint8_t GetByte(std::size_t offset) const;
  std::uint32_t GetBe32(std::size_t offset) const;
  std::uint32_t GetBe24(std::size_t offset) const;
  std::uint16_t GetBe16(std::size_t offset) const;

  static std::int32_t MsfToLba(std::uint8_t minute, std::uint8_t second, std::uint8_t frame);
  static Msf LbaToMsf(std::int32_t lba);

  // ---------------------------------------------------------------------------
  // Drive table (drive_table.cpp). One object finds the drives (the master);
  // others copy its table with CopyFrom. Each object selects one drive at a
  // time: SelectDrive opens it, CloseDrive closes it; at rest no drive is open.

  static constexpr std::size_t kMaxDrives = 16;
  // INQUIRY tries per drive during discovery before the drive is dropped.
  static constexpr int kIdentityAttempts = 10;
  // TEST UNIT READY sends at most while GetDriveType waits out unit attentions
  // (a drive reports one once after a reset or a medium change).
  static constexpr int kUnitAttentionSends = 8;

  // Fills the table from `host`: every usable optical drive (at most 16), in
  // address order, identified and classified. The host must outlive this
  // object and every copy of it. Programs pass the default host
  // (default_drive_host.h: this system's drives plus configured virtual drives).
  void DiscoverDrives(DriveHost& host);

  std::uint16_t DriveCount() const { return driveCount_; }
  // The slot, or null when `index` is not below DriveCount() or not present.
  const DriveSlot* GetDriveSlot(int index) const;
  // Drives that exist but are not in the table (cannot be opened, never
  // identified, beyond the 16 slots, virtual drives that did not load).
  const std::vector<UnusableDrive>& UnusableDrives() const { return unusable_; }

  // Selects and opens the drive in slot `index` (-1: the selected one again).
  // False when there is no such drive or it cannot be opened (then
  // LastOpenProblem() tells why).
  bool SelectDrive(std::int16_t index = -1);
  // Closes the selected drive; the address becomes -1. The selection stays.
  void CloseDrive();
  std::int16_t SelectedIndex() const { return selectedIndex_; }
  const HostProblem& LastOpenProblem() const { return lastOpenProblem_; }

  // Takes over the table and selection state of `source`, without an open
  // drive.
  void CopyFrom(const AtapiDevice& source);
  // Writes the extension identifier of the drive in slot `index` (the drive
  // lists read it with ReadExtensionId); false when there is no such drive.
  bool SetExtensionId(int index, std::string id);

  // Asks the selected drive who it is (INQUIRY, else the vendor INQUIRY).
  // True when it answered with a non-empty identity; fills Identity() and
  // ExtendedIdentity().
  bool ReadIdentity();
  const DriveIdentity& Identity() const { return identity_; }
  // The selected drive answered only the vendor INQUIRY.
  bool ExtendedIdentity() const { return extendedIdentity_; }

  // Classifies the selected drive (drive type code, see drive_slot.h).
  std::uint8_t GetDriveType();

  // ---------------------------------------------------------------------------
  // Vendor commands (vendor_commands.cpp): the maker's erase, identifier and
  // bridge commands, and the vendor mode pages. Builders return
  // ExecuteCommand's result; queries their fall-back value when the drive
  // refuses or answers short.

  // DCh: erase the whole disc in the background; `eraseType` 1 quick, 0 full.
  bool StartDiscErase(bool start, std::uint8_t eraseType);
  // DFh 1Ah: erase `length` blocks from physical address `start`.
  bool EraseRange(std::uint32_t start, std::uint32_t length, bool flagB, bool flagA);
  // DFh 1Ah with the start as a CD minute:second:frame address.
  bool EraseRangeMsf(std::int32_t start, std::uint32_t length, bool flag, std::uint8_t selector);
  // True when the drive knows EraseRange: it rejects an out-of-range probe
  // with 5/21/00 (any other answer, success included, means no).
  bool IsEraseRangeSupported();
  // F3h: the drive's extension identifier, in InBuffer() bytes 0-7. False as
  // well when fewer than those 8 bytes arrived.
  bool ReadExtensionId();
  // E0h: wakes the bridge of an externally attached drive.
  bool ExternalSelectCommand();
  // The drive can burn a Glyphring label (feature FF22h).
  bool IsLabelCapable();
  // Maximum label rows from mode page 35h; 0 when the page is not there.
  std::uint16_t LabelRowLimit();
  // Tray state from mode page 3Dh (1 and 3 mean open); 127 when not there.
  std::uint8_t VendorTrayState();
  // The first mode page from 20h to 3Eh that carries a LabelFlash mark; 0 when none.
  std::uint8_t FindLabelFlashPage();

  // ---------------------------------------------------------------------------
  // Media status (media_status.cpp): what medium the selected drive holds and
  // how it is filled. Sizes and addresses are 2048-byte blocks. Each query
  // returns its fall-back value when a command fails or a reply is too short.

  // Media type code: 0 no medium, 1/2 label side, 3-15 CD, 16-26 DVD, 27-32 BD,
  // 33-38 HD DVD, 128-160 vendor disc types, 255 unknown. Waits up to
  // `timeoutSeconds` (0 or less: 120) for the drive to become ready.
  std::uint8_t GetMediaType(int timeoutSeconds);
  // Long name of a media type code (see media_names.h).
  static std::string MediaTypeName(std::uint8_t code);

  bool IsTrayOpen();
  bool IsDiscEmpty();
  bool IsDiscComplete();
  bool IsLastSessionComplete();
  std::uint32_t LastTrackNumber();
  std::uint32_t LastTrackSize();
  std::uint32_t LastTrackFreeBlocks();
  // Next writable address of track `track`; -1 when the disc is complete or
  // the drive reports none.
  std::int64_t NextWritableAddress(std::uint32_t track);
  std::int64_t LastTrackNextWritable();
  // The last track when it is blank with a valid next writable address, else 0.
  std::uint32_t BlankTrackNumber();
  // Recorded tracks of the disc, the blank track of an open disc not counted
  // (the erase walks that many).
  std::uint32_t CdTrackCount();

  // True when the reply of the last command is an ATIP (READ TOC format 4)
  // whose data reach `bytes` into it, not a reply of another format.
  bool IsAtipReply(std::size_t bytes) const;
  // ATIP time as minutes * 10000 + seconds * 100 + frames: `which` 1 the
  // lead-in start, anything else the last possible lead-out start; 0 when
  // the drive answers neither way.
  std::uint32_t AtipTime(int which);
  // Dye class of a CD-R: 0 not a CD-R/RW, 1 and 2 by the lead-in frame, 3 CD-RW.
  // `code` 254 classifies the medium first.
  std::uint8_t CdDyeClass(std::uint8_t code);
  std::int32_t CdLeadOutCapacity();
  bool Is12cmDisc(bool dvd);

  // 24-bit physical sector numbers of the data area; -1 when unknown.
  std::int32_t DataAreaStart();
  std::int32_t DataAreaEnd();
  std::uint8_t LayerCount();
  bool IsOverwritable();
  std::uint32_t FormatCapacity();
  std::uint32_t DiscCapacity();
  std::uint32_t FreeBlocks();
  // Recorded blocks. On a read-only drive with an open last session this is
  // what READ CAPACITY reports, as the drive cannot tell free space there.
  std::uint32_t RecordedSize();
  std::uint32_t BdLastDataAddress();
  std::uint32_t BdDdsAddress();
  std::uint8_t BdLayerField();

  // Address `offset` blocks after `start` on a dual-layer disc with opposite
  // track paths whose layer 0 ends at `end0` (kind 3: the BD form; other
  // kinds the 24-bit form). Unsigned 32-bit arithmetic.
  static std::uint32_t DualLayerAddress(std::uint32_t kind, std::uint32_t start,
                                        std::uint32_t offset, std::uint32_t end0);
  static std::uint32_t DualLayerCapacity(std::uint32_t kind, std::uint32_t start,
                                         std::uint32_t end1, std::uint32_t end0);

 private:
  // Reply and send buffers come zeroed from calloc: large ones are fresh pages
  // that take no memory until a command writes into them.
  struct FreeBuffer {
    void operator()(std::uint8_t* buffer) const noexcept { std::free(buffer); }
  };
  using DataBuffer = std::unique_ptr<std::uint8_t[], FreeBuffer>;
  bool EnsureBuffer(DataBuffer& buffer, std::uint32_t& capacity,
                    std::uint32_t size);
  // Ends a command that never reached a transport (bad request, no drive).
  bool FailWithoutSending(const CommandBlock& cdb, SystemRefusal refusal, std::string detail);
  void RecordOutcome(const CommandBlock& cdb, const CommandOutcome& outcome);

  // Transport state.
  Clock* clock_;
  OSInfo os_;
  bool isWow64_;
  bool noDataWorkaround_;
  float commandTimeout_ = kDefaultCommandTimeout;
  std::unique_ptr<Transport> transport_;

  // Address of the selected drive, -1 when none (filled by drive selection).
  std::int16_t port_ = -1;
  std::int16_t target_ = -1;
  std::int16_t lun_ = -1;
  std::int16_t path_ = -1;

  DataBuffer inBuffer_;
  DataBuffer outBuffer_;
  std::uint32_t inCapacity_ = 0;
  std::uint32_t outCapacity_ = 0;
  std::uint8_t noDataScratch_[kNoDataScratchSize] = {};

  CommandOutcome lastOutcome_;
  SenseCode lastSense_;
  std::string lastRefusalReason_;

  HiTimer waitTimer_;
  HiTimer pollTimer_;

  // Drive table state.
  void ScanHost(DriveHost& host);
  void NumberUnaddressedDrives();
  void SortSlots();

  std::array<DriveSlot, kMaxDrives> slots_{};
  std::uint16_t driveCount_ = 0;
  std::int16_t selectedIndex_ = -1;
  bool extendedIdentity_ = false;
  DriveIdentity identity_;
  std::vector<UnusableDrive> unusable_;
  HostProblem lastOpenProblem_;
  DriveHost* host_ = nullptr;

  // Media status helpers: the reply of the last data-in command, bounded by
  // the bytes that really arrived (0 outside them).
  bool ReplyHas(std::size_t bytes) const { return LastTransferred() >= bytes; }
  std::uint8_t ReplyByte(std::size_t offset) const;
  std::uint32_t ReplyBe16(std::size_t offset) const;
  std::uint32_t ReplyBe24(std::size_t offset) const;
  std::uint32_t ReplyBe32(std::size_t offset) const;
  // The queries that take an already known media type (and drive type).
  bool IsOverwritableFor(std::uint8_t media);
  std::uint32_t CdCapacity();
  std::uint32_t DiscCapacityFor(std::uint8_t media, std::uint8_t driveType);
  std::uint32_t FreeBlocksFor(std::uint8_t media);
  // `knownDriveType` -1: ask the drive when needed.
  std::uint32_t RecordedSizeFor(std::uint8_t media, int knownDriveType);
};

}  // namespace corvantis
