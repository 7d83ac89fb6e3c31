#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drive/virtual/regular_file.h"
#include "drive/virtual/virtual_config.h"

namespace corvantis::virtualdrive {

// Sense key, additional sense code and qualifier; all zero means success.
struct SenseCode {
  std::uint8_t key = 0;
  std::uint8_t asc = 0;
  std::uint8_t ascq = 0;
  bool Ok() const { return key == 0 && asc == 0 && ascq == 0; }
  friend bool operator==(const SenseCode&, const SenseCode&) = default;
};

// Senses the drive answers with.
namespace sense {
inline constexpr SenseCode kInvalidOpcode{5, 0x20, 0x00};
inline constexpr SenseCode kOutOfRange{5, 0x21, 0x00};
inline constexpr SenseCode kInvalidAddressForWrite{5, 0x21, 0x02};
inline constexpr SenseCode kInvalidField{5, 0x24, 0x00};
inline constexpr SenseCode kInvalidParameter{5, 0x26, 0x00};
inline constexpr SenseCode kIncompatible{5, 0x30, 0x00};
inline constexpr SenseCode kCannotWrite{5, 0x30, 0x05};
inline constexpr SenseCode kLongWrite{2, 0x04, 0x08};
inline constexpr SenseCode kWriteProtected{7, 0x27, 0x00};
inline constexpr SenseCode kSequenceError{5, 0x2C, 0x00};
inline constexpr SenseCode kNoMoreReservations{5, 0x72, 0x05};
inline constexpr SenseCode kUnrecoveredRead{3, 0x11, 0x00};
}  // namespace sense

enum class MediumFamily : std::uint8_t { None, Cd, Dvd, Bd, HdDvd, LabelSide };
enum class Recording : std::uint8_t { None, ReadOnly, WriteOnce, Rewritable };

// Fixed facts about one kind of medium.
struct MediumTraits {
  MediumFamily family = MediumFamily::None;
  Recording recording = Recording::None;
  std::uint16_t profile = 0;  // MMC profile number
  std::uint8_t layers = 1;
  std::uint32_t defaultCapacity = 0;
  std::uint8_t dvdBookType = 0;      // physical format, byte 4 bits 4-7
  std::uint16_t vendorDiscType = 0;  // vendor disc-type page value
  const char* bdTypeId = "";         // "BDO", "BDR", "BDW"
};
const MediumTraits& TraitsOf(MediumKind kind);

// How many tracks and sessions a disc of the kind can hold: a CD 99 tracks,
// DVD+R 154 tracks in 153 sessions, the other DVDs and HD DVDs 99, BD-R 7927
// (its most sequential recording ranges); a label side or no disc none.
struct RecordingLimits {
  std::uint32_t tracks = 0;
  std::uint32_t sessions = 0;
};
RecordingLimits LimitsOf(MediumKind kind);

inline constexpr std::uint32_t kBlockSize = 2048;
inline constexpr std::uint32_t kDvdDataStartPsn = 0x030000;
inline constexpr std::uint32_t kBdDataZoneStartPsn = 0x100000;

// Sessions and tracks, MMC style: closed tracks, open tracks (reserved ones,
// and the invisible track once data went into it), and the blank ("invisible")
// track that covers the free space of an appendable disc. Only the last track
// is ever the invisible one; reserved tracks sit before it.
enum class TrackState : std::uint8_t { Closed, Open, Blank };

struct Track {
  std::uint32_t number = 1;
  std::uint32_t session = 1;
  std::uint32_t start = 0;
  std::uint32_t size = 0;      // closed: recorded size; open/blank: reserved size
  std::uint32_t recorded = 0;  // blocks written so far
  TrackState state = TrackState::Blank;
  bool reserved = false;  // made by RESERVE TRACK: its size is fixed
  // Blocks beyond the track that a label ring burned in its session covers:
  // the next track starts after them.
  std::uint32_t ringAfter = 0;
  std::uint32_t NextWritable() const { return start + recorded; }
  std::uint32_t FreeBlocks() const { return size - recorded; }
};

// How an overwrite command addressed its range.
enum class AddressForm : std::uint8_t { Physical, Msf, MsfLeadIn, DriveSide };

// One range the drive has overwritten. `firstLba`/`lbaCount` is the part of it
// that falls into the user data area (count 0 when none does).
struct OverwrittenRange {
  std::uint32_t address = 0;
  std::uint32_t length = 0;
  AddressForm form = AddressForm::Physical;
  std::uint32_t firstLba = 0;
  std::uint32_t lbaCount = 0;
};

// A label the drive burned: the rows it received and how far it got.
struct BurnedLabel {
  std::map<std::uint16_t, std::vector<std::uint8_t>> rows;  // row index -> bytes 4.. of the block
  std::uint32_t rowsBurned = 0;
  bool stopped = false;  // the host asked the drive to stop
};

// The disc in the drive: layout, contents (image file under an overlay of what
// was written) and what the drive did to it.
class Medium {
 public:
  // Builds the medium from its description. A failure to open the image is
  // reported through `error` (the medium then reads zeros).
  explicit Medium(const MediumConfig& config, std::string* error = nullptr);

  MediumKind Kind() const { return config_.kind; }
  const MediumTraits& Traits() const { return TraitsOf(config_.kind); }
  const MediumConfig& Config() const { return config_; }
  std::uint32_t Capacity() const { return capacity_; }

  // Layout.
  const std::vector<Track>& Tracks() const { return tracks_; }
  Track* FindTrack(std::uint32_t number);
  Track* TrackContaining(std::uint32_t lba);
  Track* WritableTrack();  // the last track when it is not closed (invisible or reserved)
  Track* InvisibleTrack();  // the last track when it is the invisible one
  std::uint32_t SessionCount() const;
  std::uint32_t LastSessionFirstTrack() const;
  bool Finalized() const { return finalized_; }
  bool IsBlank() const;                   // nothing recorded at all
  std::uint8_t DiscStatus() const;        // 0 empty, 1 appendable, 2 complete
  std::uint8_t LastSessionState() const;  // 0 empty, 1 incomplete, 3 complete
  std::uint32_t RecordedEnd() const;      // one past the last recorded block

  // Writing. Sequential media take data only at the writable track's next
  // writable address; rewritable media anywhere inside the capacity. Both
  // return the sense of the failure, all zero on success.
  bool Writable() const;
  bool SequentialWrites() const;
  SenseCode WriteBlocks(std::uint32_t lba, std::uint32_t count, const std::uint8_t* data);
  SenseCode ReadBlocks(std::uint32_t lba, std::uint32_t count, std::uint8_t* out);
  // Reserves `blocks` (rounded up to the disc's writing unit) at the start of
  // the empty invisible track; a new invisible track follows it.
  SenseCode ReserveTrack(std::uint32_t blocks);
  bool CloseTrack(std::uint32_t number);
  void CloseSession(bool allowNextSession);
  void Finalize();
  // Blocks between the end of a closed session and the next track: on a CD
  // described with session gaps its lead-out, the next lead-in and the
  // pre-gap; none otherwise (sessions follow each other directly).
  std::uint32_t SessionGap(std::uint32_t closedSession) const;
  // Where the next session's lead-in starts (a CD with session gaps after
  // its first session), else 0.
  std::uint32_t NextLeadIn() const;

  // Overwrites.
  void MarkOverwritten(OverwrittenRange range);
  const std::vector<OverwrittenRange>& Overwritten() const { return overwritten_; }
  bool IsOverwritten(std::uint32_t lba) const;
  // The user-data blocks an overwrite of `length` blocks at `address` covers.
  OverwrittenRange MapOverwrite(std::uint32_t address, std::uint32_t length,
                                AddressForm form) const;

  // Labels.
  // Accounts for the ring of a label of `rows` rows burned into the open
  // session: the blocks it covers (the label estimate of the same geometry as
  // the editor's, from where the session starts) are taken beyond the
  // session, so the next writable address after it lies past the ring.
  // Returns the blocks taken (0 when nothing is open or no row was burned).
  std::uint32_t AddLabelRing(std::uint32_t rows);
  // The ring of `rows` rows on this disc, in blocks, for a session from `start`.
  std::uint32_t LabelRingBlocks(std::uint32_t start, std::uint32_t rows) const;
  std::vector<BurnedLabel>& Labels() {
    ++changes_;  // handed out to be changed
    return labels_;
  }
  const std::vector<BurnedLabel>& Labels() const { return labels_; }

  // Geometry used by the structure replies.
  std::uint32_t LayerCapacity(int layer) const;  // user blocks on a layer
  std::uint32_t DvdEndPsnLayer0() const;
  std::uint32_t DvdEndPsn() const;
  std::uint32_t BdIsa0Clusters() const;
  std::uint32_t BdOsaClusters() const;
  std::uint32_t BdIsa1Clusters() const;
  std::uint32_t BdUserStartPsn() const;          // PSN of logical block 0
  std::uint32_t BdDataZoneEndPsnLayer0() const;  // last PSN of layer 0's data zone
  MsfTime AtipLeadIn() const;
  MsfTime AtipLeadOut() const;

  // Counts the changes of the medium (writes, tracks, sessions, overwrites,
  // labels): an overlay needs saving only when the count moved.
  std::uint64_t Changes() const { return changes_; }

  // Overlay: everything written or changed since the description was loaded.
  bool SaveOverlay(const std::string& path, std::string* error) const;
  bool LoadOverlay(const std::string& path, std::string* error);

 private:
  void BuildLayout();
  std::uint32_t AllocatedEnd() const;  // end of the last track's recorded or reserved blocks
  void AddBlankTrackIfRoom(std::uint32_t session, std::uint32_t gap = 0);
  void CloseOpenTracks();

  MediumConfig config_;
  std::uint32_t capacity_ = 0;
  std::vector<Track> tracks_;
  bool finalized_ = false;
  std::uint32_t imageBlocks_ = 0;
  std::unique_ptr<RegularFile> image_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> written_;
  std::vector<OverwrittenRange> overwritten_;
  std::vector<BurnedLabel> labels_;
  std::uint64_t changes_ = 0;
};

// Minute:second:frame <-> logical block address (2 s of lead-in offset).
std::int64_t MsfToLba(MsfTime msf);
MsfTime LbaToMsf(std::int64_t lba);

}  // namespace corvantis::virtualdrive
