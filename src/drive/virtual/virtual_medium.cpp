/*
 * Keeps a disc in memory: its tracks and sessions, the blocks written to it, its burned labels and
 * its overwritten ranges. The constructor lays out tracks from the configuration; writing,
 * reserving, closing and label burning then move the list on. While a sequentially written disc is
 * open, its list normally ends in a track holding the free space, and most changes act on that
 * one. Reads take written blocks first, then the image, then zeros. An overlay carries the changed
 * state to a file and back, so saving and loading must agree on every field.
 */
#include "drive/virtual/virtual_medium.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <filesystem>

#include "label/disc_geometry.h"

namespace corvantis::virtualdrive {
namespace {

constexpr std::uint32_t kCd80Minutes = 359849;  // lead-out at 79:59:74
constexpr std::uint32_t kDvdSingle = 2298496;
constexpr std::uint32_t kDvdDouble = 4173824;
constexpr std::uint32_t kDvdRam = 2236704;
constexpr std::uint32_t kBdSingle = 12219392;
constexpr std::uint32_t kBdDouble = 24438784;
constexpr std::uint32_t kHdSingle = 7341056;
constexpr std::uint32_t kHdDouble = 14682112;

using F = MediumFamily;
using R = Recording;

// bd stays empty for everything but Blu-ray, the only family in the table that passes a type
// identifier.
MediumTraits Make(F family, R recording, std::uint16_t profile, std::uint8_t layers,
                  std::uint32_t capacity, std::uint8_t book, std::uint16_t discType,
                  const char* bd = "") {
  MediumTraits t;
  t.family = family;
  t.recording = recording;
  t.profile = profile;
  t.layers = layers;
  t.defaultCapacity = capacity;
  t.dvdBookType = book;
  t.vendorDiscType = discType;
  t.bdTypeId = bd;
  return t;
}

}  // namespace

// The enum value is the index, so the rows must stand in the order of MediumKind, as the name
// beside each row shows. A value past the end falls back to the traits of None. The table is
// static, so the returned reference stays valid between calls.
const MediumTraits& TraitsOf(MediumKind kind) {
  static const MediumTraits kNone{};
  static const MediumTraits table[] = {
      kNone,                                                                        // None
      Make(F::Cd, R::ReadOnly, 0x0008, 1, kCd80Minutes, 0, 0x2470),                 // CdRom
      Make(F::Cd, R::WriteOnce, 0x0009, 1, kCd80Minutes, 0, 0x2970),                // CdR
      Make(F::Cd, R::Rewritable, 0x000A, 1, kCd80Minutes, 0, 0x2D70),               // CdRw
      Make(F::Dvd, R::ReadOnly, 0x0010, 1, kDvdSingle, 0, 0x4440),                  // DvdRom
      Make(F::Dvd, R::ReadOnly, 0x0010, 2, kDvdDouble, 0, 0x4480),                  // DvdRomDl
      Make(F::Dvd, R::Rewritable, 0x0012, 1, kDvdRam, 1, 0x5170),                   // DvdRam
      Make(F::Dvd, R::WriteOnce, 0x0011, 1, kDvdSingle, 2, 0x4970),                 // DvdMinusR
      Make(F::Dvd, R::Rewritable, 0x0013, 1, kDvdSingle, 3, 0x4D70),                // DvdMinusRw
      Make(F::Dvd, R::WriteOnce, 0x0015, 2, kDvdDouble, 2, 0x5CB0),                 // DvdMinusRDl
      Make(F::Dvd, R::Rewritable, 0x0017, 2, kDvdDouble, 3, 0x4DB0),                // DvdMinusRwDl
      Make(F::Dvd, R::WriteOnce, 0x001B, 1, kDvdSingle, 10, 0x4A70),                // DvdPlusR
      Make(F::Dvd, R::Rewritable, 0x001A, 1, kDvdSingle, 9, 0x4E70),                // DvdPlusRw
      Make(F::Dvd, R::WriteOnce, 0x002B, 2, kDvdDouble, 14, 0x4AB0),                // DvdPlusRDl
      Make(F::Dvd, R::Rewritable, 0x002A, 2, kDvdDouble, 13, 0x45B0),               // DvdPlusRwDl
      Make(F::Bd, R::ReadOnly, 0x0040, 1, kBdSingle, 0, 0x8630, "BDO"),             // BdRom
      Make(F::Bd, R::WriteOnce, 0x0041, 1, kBdSingle, 0, 0x8630, "BDR"),            // BdR
      Make(F::Bd, R::Rewritable, 0x0043, 1, kBdSingle - 393216, 0, 0x8630, "BDW"),  // BdRe
      Make(F::Bd, R::ReadOnly, 0x0040, 2, kBdDouble, 0, 0x8630, "BDO"),             // BdRomDl
      Make(F::Bd, R::WriteOnce, 0x0041, 2, kBdDouble, 0, 0x8630, "BDR"),            // BdRDl
      Make(F::Bd, R::Rewritable, 0x0043, 2, kBdDouble - 786432, 0, 0x8630, "BDW"),  // BdReDl
      Make(F::HdDvd, R::ReadOnly, 0x0050, 1, kHdSingle, 4, 0x8530),                 // HdDvdRom
      Make(F::HdDvd, R::WriteOnce, 0x0051, 1, kHdSingle, 5, 0x8530),                // HdDvdR
      Make(F::HdDvd, R::Rewritable, 0x0052, 1, kHdSingle, 7, 0x8530),               // HdDvdRw
      Make(F::HdDvd, R::ReadOnly, 0x0050, 2, kHdDouble, 4, 0x8530),                 // HdDvdRomDl
      Make(F::HdDvd, R::WriteOnce, 0x0051, 2, kHdDouble, 5, 0x8530),                // HdDvdRDl
      Make(F::HdDvd, R::Rewritable, 0x0052, 2, kHdDouble, 7, 0x8530),               // HdDvdRwDl
      Make(F::LabelSide, R::None, 0xFFFF, 1, 0, 0, 0x0000),  // LabelFlashSide
      Make(F::LabelSide, R::None, 0xFFFF, 1, 0, 0, 0x0000),  // LightScribeSide
  };
  const auto index = static_cast<std::size_t>(kind);
  return index < std::size(table) ? table[index] : kNone;
}

// The two plus-R kinds are picked out before the switch because their family, Dvd, would give them
// 99. Label sides and None get zeros.
RecordingLimits LimitsOf(MediumKind kind) {
  if (kind == MediumKind::DvdPlusR || kind == MediumKind::DvdPlusRDl) return {154, 153};
  switch (TraitsOf(kind).family) {
    case F::Cd:
    case F::Dvd:
    case F::HdDvd:
      return {99, 99};
    case F::Bd:
      return {7927, 7927};
    case F::None:
    case F::LabelSide:
      break;
  }
  return {0, 0};
}

// A minute counts 4500 blocks, a second 75, and block 0 lies at 00:02:00. So 79:59:74 is 355500 +
// 4425 + 74 - 150 = 359849, and 00:00:00 gives -150, which is why the result is signed.
std::int64_t MsfToLba(MsfTime msf) {
  return std::int64_t{msf.minute} * 4500 + std::int64_t{msf.second} * 75 + msf.frame - 150;
}

// Undoes MsfToLba(): 359849 + 150 = 359999 gives frame 74, second 59, minute 79. Addresses below
// -150 become 00:00:00, and the minute stops at 255 so that it does not wrap in its byte.
MsfTime LbaToMsf(std::int64_t lba) {
  const std::int64_t v = std::max<std::int64_t>(lba + 150, 0);
  MsfTime t;
  t.frame = static_cast<std::uint8_t>(v % 75);
  t.second = static_cast<std::uint8_t>((v / 75) % 60);
  t.minute = static_cast<std::uint8_t>(std::min<std::int64_t>(v / 4500, 255));
  return t;
}

// An image that cannot be used does not stop construction: the reason goes to error, if given, and
// the layout is built without the image. The caller has to look at the text to learn of the
// failure.
Medium::Medium(const MediumConfig& config, std::string* error) : config_(config) {
  capacity_ = config.capacity.value_or(Traits().defaultCapacity);
  if (!config_.imagePath.empty()) {
    std::string why;
    auto file = RegularFile::Open(config_.imagePath, &why);
    // Round up, so a trailing part of a block takes a whole one: 2049 bytes make 2 blocks. The
    // count stays 64 bits wide until it is known to fit the disc.
    const std::uint64_t blocks = file ? (file->Size() + kBlockSize - 1) / kBlockSize : 0;
    if (!file) {
      if (error) *error = "cannot use the image file: " + why;
    } else if (blocks > capacity_) {
      if (error)
        *error = "the image file " + config_.imagePath + " holds " + std::to_string(blocks) +
                 " blocks, more than the disc's " + std::to_string(capacity_);
    } else {
      // The session made from the image goes into the medium's own copy of the configuration,
      // ahead of BuildLayout(), so that the image's blocks fall inside a recorded track;
      // ReadBlocks() refuses blocks outside one.
      imageBlocks_ = static_cast<std::uint32_t>(blocks);
      image_ = std::move(file);
      // An image without a described session becomes the first session.
      if (config_.sessions.empty()) config_.sessions.push_back({{imageBlocks_}});
    }
  }
  BuildLayout();
}

// Described tracks are laid end to end and count as closed and fully written. When the loop ends,
// session is one past the last described, ready for the blank track. A CD-R with session gaps and
// one 10000-block track gets track 1 at 0 and a blank track 2 of session 2 at 10000 + 11400 =
// 21400.
void Medium::BuildLayout() {
  tracks_.clear();
  finalized_ = false;
  const auto& traits = Traits();
  if (traits.family == F::None || traits.family == F::LabelSide) return;
  std::uint32_t next = 0;
  std::uint32_t number = 1;
  std::uint32_t session = 1;
  auto sessions = config_.sessions;
  // A pressed disc without described sessions holds one track filling it.
  if (traits.recording == R::ReadOnly && sessions.empty()) sessions.push_back({{capacity_}});
  for (const auto& s : sessions) {
    // Both the gap and the track sizes are cut to the capacity, so capacity_ - next cannot wrap
    // below zero; a track that no longer fits ends up shorter, or empty.
    if (session > 1) next = std::min(capacity_, next + SessionGap(session - 1));
    for (std::uint32_t size : s.trackSizes) {
      size = std::min(size, capacity_ - next);
      tracks_.push_back({number++, session, next, size, size, TrackState::Closed});
      next += size;
    }
    ++session;
  }
  const bool sequential = SequentialWrites();
  // These discs have no free track to append to. For a rewritable one, finalized_ does not stop
  // writing, because Writable() heeds it only on sequential discs.
  if (traits.recording == R::ReadOnly || (!sequential && traits.recording == R::Rewritable)) {
    finalized_ = true;
    // Random-access discs are formatted: one track over the whole capacity.
    if (traits.recording == R::Rewritable) tracks_.clear();
    if (tracks_.empty()) tracks_.push_back({1, 1, 0, capacity_, capacity_, TrackState::Closed});
    return;
  }
  // A disc described as finalized but without tracks is still laid out as blank.
  if (config_.finalized && !tracks_.empty()) {
    finalized_ = true;
    return;
  }
  AddBlankTrackIfRoom(session, session > 1 ? SessionGap(session - 1) : 0);
}

// The gap is 11400 blocks after the first session and 6900 after a later one. A result of 0 also
// tells NextLeadIn() that the disc has no such areas.
std::uint32_t Medium::SessionGap(std::uint32_t closedSession) const {
  if (Traits().family != F::Cd || !config_.cdSessionGaps) return 0;
  // Lead-out (90 s after the first session, 30 s after later ones), the next
  // lead-in (60 s) and the first track's pre-gap (2 s), at 75 blocks a second.
  return (closedSession == 1 ? 6750 : 2250) + 4500 + 150;
}

// Counts back over the pre-gap and the lead-in from the start of the last track: 21400 - 150 -
// 4500 = 16750. The answer is 0 while that track is in the first session, and once there is no
// track left to write.
std::uint32_t Medium::NextLeadIn() const {
  const Track* blank = tracks_.empty() ? nullptr : &tracks_.back();
  if (finalized_ || !blank || blank->state == TrackState::Closed || blank->session == 1 ||
      !SessionGap(1))
    return 0;
  return blank->start - 150 - 4500;
}

// A closed or reserved track holds its full size; another one holds only what has been recorded,
// since the rest of it is still free. A label ring behind the track is counted too, so the next
// track starts beyond it.
std::uint32_t Medium::AllocatedEnd() const {
  if (tracks_.empty()) return 0;
  const Track& last = tracks_.back();
  return (last.state == TrackState::Closed || last.reserved ? last.start + last.size
                                                              : last.start + last.recorded) +
         last.ringAfter;
}

// Does not take capacity_ as it is: a single-layer DVD of 2298496 blocks measures 2298495, the
// distance from first to last address, and a configured ATIP lead-out changes the size of a CD.
std::uint32_t Medium::LabelRingBlocks(std::uint32_t start, std::uint32_t rows) const {
  if (rows == 0) return 0;
  const auto& traits = Traits();
  // The disc as the editor measures it: a DVD's data area from its structure,
  // a CD's from the lead-out of its ATIP; 120 mm unless a CD ends below 204800.
  std::int64_t capacity = capacity_;
  bool is120mm = true;
  std::int32_t mediaType = 0;
  if (traits.family == F::Dvd) {
    capacity = std::int64_t{DvdEndPsn() & 0xFFFFFF} - kDvdDataStartPsn;
    if (config_.kind == MediumKind::DvdMinusR) mediaType = 19;
    if (config_.kind == MediumKind::DvdPlusR) mediaType = 23;
  } else if (traits.family == F::Cd) {
    capacity = MsfToLba(AtipLeadOut());
    is120mm = capacity > 204800;
  }
  const auto estimate = EstimateLabelSectors(start, capacity, is120mm, static_cast<int>(rows),
                                             RingMarginFor(mediaType));
  // The clamp keeps a negative or oversized estimate from turning into a bogus unsigned count.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(estimate.sectors, 0, capacity_));
}

// Returns the blocks really used, 0 when no track can be written or no room is left. In an
// untouched track starting at 1000000 on a 2298496-block disc, a ring of 5000 moves the start to
// 1005000 and cuts the size to 1293496.
std::uint32_t Medium::AddLabelRing(std::uint32_t rows) {
  Track* track = WritableTrack();
  if (!track || rows == 0) return 0;
  // Sized from the start of the label session (the data's end the editor
  // measured), never past the disc.
  const std::uint32_t start = track->start;
  const std::uint32_t used = track->start + (track->reserved ? track->size : track->recorded);
  // Compare first: the unsigned subtraction would wrap to a huge room if the track and its earlier
  // rings already reached past the capacity.
  const std::uint32_t room = capacity_ > used + track->ringAfter ? capacity_ - used - track->ringAfter : 0;
  const std::uint32_t ring = std::min(LabelRingBlocks(start, rows), room);
  if (ring != 0) ++changes_;
  if (track->state == TrackState::Blank && !track->reserved) {
    // Nothing written in the session yet: the free space begins beyond the ring.
    track->start += ring;
    track->size -= std::min(ring, track->size);
    // Finalize() removes the empty track from the list, so track must not be used after it.
    if (track->size == 0) Finalize();
    return ring;
  }
  // With data in the track, or a reservation on it, its start has to stay; the ring is kept as a
  // distance behind it, which AllocatedEnd() adds when the next track is placed.
  track->ringAfter += ring;
  return ring;
}

// With no room for even one block the disc becomes finalized instead. The push can move the whole
// list in memory, so pointers to tracks that a caller holds are no longer valid afterwards.
void Medium::AddBlankTrackIfRoom(std::uint32_t session, std::uint32_t gap) {
  const std::uint32_t start = AllocatedEnd() + gap;
  if (start >= capacity_) {
    finalized_ = true;
    return;
  }
  const std::uint32_t number = tracks_.empty() ? 1 : tracks_.back().number + 1;
  tracks_.push_back({number, session, start, capacity_ - start, 0, TrackState::Blank});
}

Track* Medium::FindTrack(std::uint32_t number) {
  for (auto& t : tracks_)
    if (t.number == number) return &t;
  return nullptr;
}

// An empty track contains no block, as its end equals its start.
Track* Medium::TrackContaining(std::uint32_t lba) {
  for (auto& t : tracks_)
    if (lba >= t.start && lba < t.start + t.size) return &t;
  return nullptr;
}

// Reservation is not looked at here; InvisibleTrack() adds that test, because only unreserved
// space may be reserved or moved on to a new session.
Track* Medium::WritableTrack() {
  if (finalized_ || tracks_.empty()) return nullptr;
  auto& last = tracks_.back();
  return last.state == TrackState::Closed ? nullptr : &last;
}

Track* Medium::InvisibleTrack() {
  Track* last = WritableTrack();
  return last && !last->reserved ? last : nullptr;
}

std::uint32_t Medium::SessionCount() const {
  return tracks_.empty() ? 0 : tracks_.back().session;
}

std::uint32_t Medium::LastSessionFirstTrack() const {
  if (tracks_.empty()) return 0;
  const auto last = tracks_.back().session;
  for (const auto& t : tracks_)
    if (t.session == last) return t.number;
  return 0;
}

// Also true for an empty list, so a disc without tracks counts as blank. A reservation alone ends
// blankness.
bool Medium::IsBlank() const {
  return std::all_of(tracks_.begin(), tracks_.end(),
                     [](const Track& t) { return t.recorded == 0 && !t.reserved; });
}

// Random-access discs answer 2 from the start, since BuildLayout() marks them finalized.
std::uint8_t Medium::DiscStatus() const {
  if (finalized_) return 2;
  return IsBlank() ? 0 : 1;
}

// CloseSession() relies on 0 meaning that nothing was recorded or reserved in the last session;
// finalized_ is tested first so that a finished disc answers 3 whatever its last session holds.
std::uint8_t Medium::LastSessionState() const {
  if (finalized_) return 3;
  if (tracks_.empty()) return 0;
  const auto last = tracks_.back().session;
  for (const auto& t : tracks_)
    if (t.session == last && (t.recorded > 0 || t.reserved)) return 1;
  return 0;
}

// Unwritten tracks are passed over, or the start of the blank track would count as the end of the
// data.
std::uint32_t Medium::RecordedEnd() const {
  std::uint32_t end = 0;
  for (const auto& t : tracks_)
    if (t.recorded) end = std::max(end, t.start + t.recorded);
  return end;
}

// The finalized mark bars writing only on sequential discs; formatted random-access discs carry it
// too and stay writable.
bool Medium::Writable() const {
  const auto r = Traits().recording;
  return (r == R::WriteOnce || r == R::Rewritable) && !(SequentialWrites() && finalized_);
}

bool Medium::SequentialWrites() const {
  const auto& t = Traits();
  if (t.recording == R::WriteOnce) return true;
  // CD-RW is written like CD-R here; the other rewritable discs are random access.
  return t.recording == R::Rewritable && t.family == F::Cd;
}

// The checks come before the first change to tracks or data, so a refused write leaves the content
// as it was; only changes_ has risen. data must hold count blocks of kBlockSize bytes.
SenseCode Medium::WriteBlocks(std::uint32_t lba, std::uint32_t count, const std::uint8_t* data) {
  ++changes_;
  if (Traits().recording == R::ReadOnly || Traits().recording == R::None)
    return sense::kWriteProtected;
  if (!Writable()) return sense::kInvalidAddressForWrite;
  if (SequentialWrites()) {
    // Only at the next writable address of a track that is not closed.
    Track* track = nullptr;
    // Several reserved tracks can be open at the same time, each with its own next address, so the
    // whole list is searched.
    for (auto& t : tracks_)
      if (t.state != TrackState::Closed && t.NextWritable() == lba) track = &t;
    if (finalized_ || !track) return sense::kInvalidAddressForWrite;
    if (count > track->FreeBlocks()) return sense::kOutOfRange;
    // ReadBlocks() stops at recorded, so this step is what makes the new blocks readable.
    track->recorded += count;
    track->state = TrackState::Open;
  } else if (std::uint64_t{lba} + count > capacity_) {
    return sense::kOutOfRange;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* block = data + std::size_t{i} * kBlockSize;
    written_[lba + i].assign(block, block + kBlockSize);
  }
  return {};
}

// The first pass tests the whole range, so a failed read leaves out untouched. On a random-access
// disc the single track counts as recorded throughout, and blocks that were never written read as
// zeros.
SenseCode Medium::ReadBlocks(std::uint32_t lba, std::uint32_t count, std::uint8_t* out) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t block = lba + i;
    const Track* track = TrackContaining(block);
    if (!track || block >= track->start + track->recorded) return sense::kOutOfRange;
    if (IsOverwritten(block)) return sense::kUnrecoveredRead;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t block = lba + i;
    std::uint8_t* dst = out + std::size_t{i} * kBlockSize;
    if (auto it = written_.find(block); it != written_.end()) {
      std::memcpy(dst, it->second.data(), kBlockSize);
    } else if (image_ && block < imageBlocks_) {
      // The last image block may be partly filled; clearing first leaves zeros behind its data.
      std::memset(dst, 0, kBlockSize);
      image_->ReadAt(std::uint64_t{block} * kBlockSize, dst, kBlockSize);
    } else {
      std::memset(dst, 0, kBlockSize);
    }
  }
  return {};
}

// Cuts the reservation from the front of the free track, which must be untouched: one already
// written to has to be closed first. The remainder becomes a new blank track in the same session.
SenseCode Medium::ReserveTrack(std::uint32_t blocks) {
  ++changes_;
  if (!SequentialWrites()) return sense::kIncompatible;
  Track* invisible = InvisibleTrack();
  if (!invisible || invisible->state != TrackState::Blank) return sense::kSequenceError;
  // The free track is counted too, so with 99 tracks in the list no more can be reserved on a disc
  // with that limit.
  if (tracks_.size() >= LimitsOf(config_.kind).tracks) return sense::kNoMoreReservations;
  // DVDs are written in ECC blocks of 16, BDs in clusters of 32.
  const std::uint32_t unit = Traits().family == F::Bd ? 32 : Traits().family == F::Cd ? 1 : 16;
  // Round up to whole units, in 64 bits so that a huge request does not wrap: 100 blocks become
  // 112 on a DVD, 128 on a BD and stay 100 on a CD.
  const std::uint64_t size = (std::uint64_t{blocks} + unit - 1) / unit * unit;
  if (size == 0 || size > invisible->size) return sense::kInvalidField;
  invisible->size = static_cast<std::uint32_t>(size);
  invisible->state = TrackState::Open;
  // Must be set before the next call, since AllocatedEnd() would otherwise measure the track by
  // its recorded blocks, here 0.
  invisible->reserved = true;
  AddBlankTrackIfRoom(invisible->session);
  return {};
}

// False only for an unknown number; a closed or blank track is left as it is. An open unreserved
// track shrinks to what was recorded, and the space it gives up comes back as the next blank
// track.
bool Medium::CloseTrack(std::uint32_t number) {
  ++changes_;
  Track* track = FindTrack(number);
  if (!track) return false;
  if (track->state != TrackState::Open) return true;  // nothing to close
  // A reserved track keeps its size, the drive pads what was not written.
  if (track->reserved)
    track->recorded = track->size;
  else
    track->size = track->recorded;
  track->state = TrackState::Closed;
  // Closing an earlier reserved track leaves the free track at the end in place, so no second one
  // is added. The track pointer may be invalid after this call.
  if (track == &tracks_.back()) AddBlankTrackIfRoom(track->session);
  return true;
}

// Numbers are gathered first because CloseTrack() can add to tracks_, which would break a loop
// running over it.
void Medium::CloseOpenTracks() {
  std::vector<std::uint32_t> open;
  for (const auto& t : tracks_)
    if (t.state == TrackState::Open) open.push_back(t.number);
  for (std::uint32_t number : open) CloseTrack(number);
}

// Closing the open tracks leaves a blank track at the end if there is room. It still belongs to
// the session being closed, so it is moved on to the next: a first CD session ending at block
// 10000, with gaps on, moves it from 10000 to 21400, the same place BuildLayout() chooses.
void Medium::CloseSession(bool allowNextSession) {
  ++changes_;
  if (finalized_) return;
  CloseOpenTracks();
  if (LastSessionState() == 0) {
    // The last session holds nothing: only a disc that takes no further session changes.
    if (!allowNextSession && !IsBlank()) Finalize();
    return;
  }
  if (!allowNextSession) {
    Finalize();
    return;
  }
  Track* blank = InvisibleTrack();
  if (!blank) return;
  // Read the gap before the session number goes up; it depends on the session being closed.
  const std::uint32_t gap = SessionGap(blank->session);
  blank->session += 1;
  if (gap >= blank->size) {
    Finalize();  // no room for the next session's lead-in
    return;
  }
  blank->start += gap;
  blank->size -= gap;
}

// Closing comes first: it may add a blank track, which the next step then drops. A disc with
// nothing on it ends up with no tracks.
void Medium::Finalize() {
  ++changes_;
  CloseOpenTracks();
  if (!tracks_.empty() && tracks_.back().state == TrackState::Blank) tracks_.pop_back();
  finalized_ = true;
}

// Subtracting the start instead of adding the count avoids overflow near the top of the 32-bit
// range.
bool Medium::IsOverwritten(std::uint32_t lba) const {
  for (const auto& r : overwritten_)
    if (r.lbaCount && lba >= r.firstLba && lba - r.firstLba < r.lbaCount) return true;
  return false;
}

void Medium::MarkOverwritten(OverwrittenRange range) {
  ++changes_;
  overwritten_.push_back(range);
}

// Layer 0 takes half the blocks rounded up to a multiple of 16 and layer 1 the rest: 100 blocks
// split into 64 and 36. On a single-layer disc, layer 1 has none.
std::uint32_t Medium::LayerCapacity(int layer) const {
  const std::uint32_t layer0 = Traits().layers == 2 ? (capacity_ / 2 + 15) / 16 * 16 : capacity_;
  return layer == 0 ? layer0 : capacity_ - layer0;
}

std::uint32_t Medium::DvdEndPsnLayer0() const {
  return kDvdDataStartPsn + LayerCapacity(0) - 1;
}

// The complement is cut to 24 bits, the width of these addresses: a layer 0 ending at 0x22D7FF
// puts the start of layer 1 at 0xDD2800.
std::uint32_t Medium::DvdEndPsn() const {
  if (Traits().layers == 1) return DvdEndPsnLayer0();
  // Opposite track path: layer 1 runs outside-in from the complement of layer 0's end.
  const std::uint32_t layer1Start = ~DvdEndPsnLayer0() & 0xFFFFFF;
  return layer1Start + LayerCapacity(1) - 1;
}

// Kept out of user space at the start of the data zone, in clusters of 32 blocks. For a single
// layer, 4096 here and 8192 in BdOsaClusters() make 12288 clusters, the 393216 blocks that
// TraitsOf() takes off the rewritable capacity.
std::uint32_t Medium::BdIsa0Clusters() const {
  return Traits().recording == R::Rewritable ? 4096 : 0;
}
std::uint32_t Medium::BdOsaClusters() const {
  return Traits().recording == R::Rewritable ? (Traits().layers == 2 ? 4096 : 8192) : 0;
}
std::uint32_t Medium::BdIsa1Clusters() const {
  return Traits().recording == R::Rewritable && Traits().layers == 2 ? 4096 : 0;
}
std::uint32_t Medium::BdUserStartPsn() const {
  return kBdDataZoneStartPsn + BdIsa0Clusters() * 32;
}
// Last address of the zone on this layer, with the outer area included; MapOverwrite() takes that
// area off again to find the last user block.
std::uint32_t Medium::BdDataZoneEndPsnLayer0() const {
  return BdUserStartPsn() + LayerCapacity(0) + BdOsaClusters() * 32 - 1;
}

MsfTime Medium::AtipLeadIn() const {
  if (config_.atipLeadIn) return *config_.atipLeadIn;
  // The frame's units digit tells the dye: 5 or more is the second class.
  return Traits().recording == R::Rewritable ? MsfTime{97, 26, 60} : MsfTime{97, 26, 64};
}

// The default follows the capacity: 359849 blocks give 79:59:74.
MsfTime Medium::AtipLeadOut() const {
  if (config_.atipLeadOut) return *config_.atipLeadOut;
  return LbaToMsf(capacity_);
}

// Translates an address in one of several forms into logical blocks. The request is kept as it
// came; firstLba and lbaCount stay 0 if no block on the disc is found for its start, and
// IsOverwritten() then ignores the range.
OverwrittenRange Medium::MapOverwrite(std::uint32_t address, std::uint32_t length,
                                      AddressForm form) const {
  OverwrittenRange r{address, length, form, 0, 0};
  std::int64_t first = -1;
  const auto& traits = Traits();
  switch (form) {
    case AddressForm::Msf:
    case AddressForm::MsfLeadIn:
    case AddressForm::DriveSide:
      first = address;  // logical block addresses already
      break;
    case AddressForm::Physical:
      if (traits.family == F::Bd) {
        // end0 is the last user block of layer 0. Layer 1 begins at its mirror address, 0x1FFFFFF
        // - end0, and its logical blocks go on where those of layer 0 end.
        const std::uint32_t end0 = BdDataZoneEndPsnLayer0() - BdOsaClusters() * 32;
        const std::uint32_t layer1User = 0x1FFFFFF - end0;
        if (address >= BdUserStartPsn() && address <= end0) {
          first = address - BdUserStartPsn();
        } else if (traits.layers == 2 && address >= layer1User && address < 0x2000000) {
          first = std::int64_t{LayerCapacity(0)} + (address - layer1User);
        } else if (address < BdUserStartPsn() &&
                   address + std::uint64_t{length} > BdUserStartPsn()) {
          // The range starts before the user data, so only the part inside counts: 100 blocks
          // starting 64 early leave 36 from block 0.
          length -= BdUserStartPsn() - address;
          first = 0;
        }
      } else {
        // Layer 1 addresses come with the top byte set, like negative 24-bit numbers widened to 32
        // bits; the mask brings 0xFFDD2800 back to 0xDD2800, which can be compared with the start
        // of layer 1.
        if (address >= 0xFF000000u && traits.layers == 2) {
          const std::uint32_t layer1Start = ~DvdEndPsnLayer0() & 0xFFFFFF;
          const std::uint32_t psn = address & 0xFFFFFF;
          if (psn >= layer1Start) first = std::int64_t{LayerCapacity(0)} + (psn - layer1Start);
        } else if (address >= kDvdDataStartPsn) {
          first = address - kDvdDataStartPsn;
        } else if (address + std::uint64_t{length} > kDvdDataStartPsn) {
          length -= kDvdDataStartPsn - address;
          first = 0;
        }
      }
      break;
  }
  // first is still -1 when nothing matched. The count is cut at the disc's end: 64 blocks from 990
  // on a 1000-block disc leave 10.
  if (first >= 0 && first < capacity_) {
    r.firstLba = static_cast<std::uint32_t>(first);
    r.lbaCount = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(length, std::uint64_t{capacity_} - r.firstLba));
  }
  return r;
}

// Overlay file: a text part, one item a line, then "blocks N" and N records of
// a 4-byte big-endian block address and 2048 bytes of data.
bool Medium::SaveOverlay(const std::string& path, std::string* error) const {
  // Only the blocks in written_ go into the file, not those of the image, so the same image is
  // needed again to give the same content. Success is reported only after Commit().
  FileReplacer file(path);
  std::string out = "corvantis-overlay 1\n";
  auto line = [&out](std::initializer_list<std::string> words) {
    bool first = true;
    for (const std::string& word : words) {
      if (!first) out += ' ';
      out += word;
      first = false;
    }
    out += '\n';
  };
  using std::to_string;
  line({"medium", std::string(MediumKindName(config_.kind))});
  line({"finalized", finalized_ ? "1" : "0"});
  // LoadOverlay() reads these fields by position. A further one can only go at the end and must be
  // optional there, or files without it become unreadable.
  for (const auto& t : tracks_)
    line({"track", to_string(t.number), to_string(t.session), to_string(t.start), to_string(t.size),
          to_string(t.recorded), to_string(static_cast<int>(t.state)), t.reserved ? "1" : "0",
          to_string(t.ringAfter)});
  for (const auto& r : overwritten_)
    line({"overwritten", to_string(r.address), to_string(r.length),
          to_string(static_cast<int>(r.form)), to_string(r.firstLba), to_string(r.lbaCount)});
  // Row lines belong to the label line before them, and the row count on it lets the loader notice
  // an incomplete set.
  for (const auto& l : labels_) {
    line({"label", to_string(l.rowsBurned), l.stopped ? "1" : "0", to_string(l.rows.size())});
    // Each row as hexadecimal digits, without its trailing zero bytes.
    static constexpr char kHex[] = "0123456789abcdef";
    for (const auto& [index, row] : l.rows) {
      std::size_t used = row.size();
      while (used > 0 && row[used - 1] == 0) --used;
      std::string hex;
      hex.reserve(used * 2);
      for (std::size_t i = 0; i < used; ++i) {
        hex.push_back(kHex[row[i] >> 4]);
        hex.push_back(kHex[row[i] & 0x0F]);
      }
      // A row of nothing but zeros is written as a dash, because the loader takes an empty word
      // for a missing field.
      line({"row", to_string(index), hex.empty() ? "-" : hex});
    }
  }
  // This has to be the last text line: the loader takes the byte after its line end as the start
  // of the first record.
  line({"blocks", to_string(written_.size())});
  file.Write(out);
  for (const auto& [lba, data] : written_) {
    // Shifting out the bytes fixes their order in the file, whatever the machine's own order is.
    const char addr[4] = {static_cast<char>(lba >> 24), static_cast<char>(lba >> 16),
                          static_cast<char>(lba >> 8), static_cast<char>(lba)};
    file.Write(addr, 4);
    file.Write(data.data(), kBlockSize);
  }
  if (!file.Commit()) {
    if (error) *error = "the overlay file was not saved: " + file.Error();
    return false;
  }
  return true;
}

namespace {

// The words of one line of an overlay, read one after the other. Numbers are
// plain decimal digits (a sign where the value may be negative) that make up
// the whole word.
class Words {
 public:
  // Keeps a view, so the text must outlive the reader and the words taken from it.
  explicit Words(std::string_view line) : rest_(line) {}
  // The next word; empty at the end of the line.
  std::string_view Next() {
    const auto start = rest_.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
      rest_ = {};
      return {};
    }
    rest_.remove_prefix(start);
    const auto end = std::min(rest_.find_first_of(" \t\r"), rest_.size());
    const std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return word;
  }
  // Reads the next word as a number; false (and `ok` cleared for good) when
  // it is missing or not a number of that type.
  template <typename T>
  Words& operator>>(T& value) {
    const std::string_view word = Next();
    T parsed{};
    // from_chars skips no blanks and reports overflow, so 300 fails for an 8-bit type, and 12x
    // fails because end stops before the word does.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) {
      ok_ = false;
    } else if (ok_) {
      // Stored only while no earlier field has failed; after a failure the later variables keep
      // their defaults.
      value = parsed;
    }
    return *this;
  }
  explicit operator bool() const { return ok_; }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

// The text part of an overlay: at most this many bytes before the blocks.
constexpr std::size_t kOverlayTextLimit = 4 << 20;
constexpr std::size_t kOverlayRecord = 4 + kBlockSize;

}  // namespace

// The file is parsed and checked in local variables, and the medium is changed only at the end, so
// a failed load leaves it as it was. Tracks are measured against this medium's capacity, which the
// configuration may set, so an overlay can be refused by a smaller disc of the same kind.
bool Medium::LoadOverlay(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ": " + what;
    return false;
  };
  std::string why;
  const auto file = RegularFile::Open(path, &why);
  if (!file) {
    if (error) *error = "cannot use the overlay file: " + why;
    return false;
  }
  // The text part up to the end of its "blocks" line, read in pieces and no
  // further than its limit.
  std::string text;
  std::size_t textEnd = std::string::npos;
  while (textEnd == std::string::npos && text.size() < kOverlayTextLimit &&
         text.size() < file->Size()) {
    const std::size_t had = text.size();
    // Ask for up to 65536 more bytes, then shrink to what was read; a read that brings nothing
    // ends the loop. The last piece may run into the block records, which is why the text is cut
    // at textEnd later.
    text.resize(std::min<std::size_t>(had + 65536, kOverlayTextLimit));
    text.resize(had + file->ReadAt(had, text.data() + had, text.size() - had));
    if (text.size() == had) break;
    const auto blocksLine = text.find("\nblocks ", had >= 8 ? had - 8 : 0);
    if (blocksLine != std::string::npos) textEnd = text.find('\n', blocksLine + 1);
    if (textEnd != std::string::npos) ++textEnd;
  }
  if (textEnd == std::string::npos) {
    if (text.size() >= kOverlayTextLimit) {
      return fail("not an overlay file (no block list in its first " +
                  std::to_string(kOverlayTextLimit) + " bytes)");
    }
    textEnd = text.size();  // the lines tell what is wrong
  }
  // The text part line by line; the last line may lack its end.
  const std::string_view textPart = std::string_view(text).substr(0, textEnd);
  std::size_t lineAt = 0;
  std::string line;
  // Reuses line for each call, so views into the old text do not survive it.
  auto nextLine = [&]() {
    if (lineAt >= textPart.size()) return false;
    const auto end = std::min(textPart.find('\n', lineAt), textPart.size());
    line.assign(textPart.substr(lineAt, end - lineAt));
    lineAt = end + 1;
    return true;
  };
  if (!nextLine() || line != "corvantis-overlay 1") return fail("not an overlay file");
  std::vector<Track> tracks;
  std::vector<OverwrittenRange> overwritten;
  std::vector<BurnedLabel> labels;
  std::vector<std::size_t> labelRows;  // the row count each label line announced
  bool finalized = false;
  std::size_t blocks = 0;
  bool haveBlocks = false;
  while (!haveBlocks && nextLine()) {
    Words s(line);
    const std::string key(s.Next());
    if (key == "medium") {
      const std::string kind(s.Next());
      if (kind != MediumKindName(config_.kind))
        return fail("the overlay belongs to a " + kind + " disc, not to a " +
                    std::string(MediumKindName(config_.kind)) + " disc");
    } else if (key == "finalized") {
      int f = 0;
      s >> f;
      finalized = f != 0;
    } else if (key == "track") {
      Track t;
      int state = 0;
      int reserved = 0;
      s >> t.number >> t.session >> t.start >> t.size >> t.recorded >> state;
      if (s) {
        // Files of earlier versions have no reservation field, nor the label
        // ring's blocks after it.
        Words rest = s;
        // Tried on copies, since a failed read marks its reader as bad for good; s moves on only
        // past a field that was there.
        if (rest >> reserved) {
          s = rest;
          Words ring = s;
          if (ring >> t.ringAfter) s = ring;
          else t.ringAfter = 0;
        } else {
          reserved = 0;
        }
      }
      t.reserved = reserved == 1;
      const std::uint32_t expected = tracks.empty() ? 1 : tracks.back().number + 1;
      // The state is checked before the cast, and the sum is 64 bits wide so that large numbers
      // cannot wrap past the capacity test. Track numbers must run 1, 2, 3 without a gap.
      if (!s || state < 0 || state > 2 || reserved < 0 || reserved > 1 || t.recorded > t.size ||
          t.number != expected ||
          t.session == 0 || std::uint64_t{t.start} + t.size + t.ringAfter > capacity_)
        return fail("bad track line '" + line + "'");
      t.state = static_cast<TrackState>(state);
      tracks.push_back(t);
    } else if (key == "overwritten") {
      OverwrittenRange r;
      int form = 0;
      s >> r.address >> r.length >> form >> r.firstLba >> r.lbaCount;
      if (!s || form < 0 || form > 3) return fail("bad overwritten line");
      r.form = static_cast<AddressForm>(form);
      overwritten.push_back(r);
    } else if (key == "label") {
      BurnedLabel l;
      int stopped = 0;
      std::size_t rows = 0;
      s >> l.rowsBurned >> stopped >> rows;
      if (!s) return fail("bad label line");
      l.stopped = stopped != 0;
      labels.push_back(std::move(l));
      labelRows.push_back(rows);
    } else if (key == "row") {
      std::uint32_t index = 0;
      s >> index;
      std::string hex(s.Next());
      if (hex.empty()) return fail("bad row line");
      if (hex == "-") hex.clear();
      const bool digits = std::all_of(hex.begin(), hex.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
      });
      // Digits are checked before stoi is reached, which would throw on a pair it cannot read. A
      // row needs a label above it, an unused index that fits 16 bits, and at most kBlockSize - 4
      // bytes, two digits each.
      if (!s || labels.empty() || index > 0xFFFF || !digits || hex.size() % 2 ||
          hex.size() / 2 > kBlockSize - 4 || labels.back().rows.count(static_cast<std::uint16_t>(index)))
        return fail("bad row line");
      // Starts as zeros, which restores the trailing bytes that SaveOverlay() leaves out: 1f
      // becomes 0x1f followed by zeros.
      std::vector<std::uint8_t> row(kBlockSize - 4, 0);
      for (std::size_t i = 0; i < hex.size() / 2; ++i)
        row[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
      labels.back().rows[static_cast<std::uint16_t>(index)] = std::move(row);
    } else if (key == "blocks") {
      s >> blocks;
      if (!s) return fail("bad blocks line");
      haveBlocks = true;
    } else {
      return fail("unknown line '" + line + "'");
    }
  }
  if (!haveBlocks) return fail("the overlay is cut short");
  // Files of earlier versions kept no rows; otherwise every announced row is there.
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (!labels[i].rows.empty() && labels[i].rows.size() != labelRows[i])
      return fail("a label's rows are incomplete");
  // Every block at most once, and exactly the records the file holds.
  if (blocks > capacity_) return fail("the overlay lists more blocks than the disc holds");
  // A record is 2052 bytes, so 3 blocks need exactly 6156 bytes after the text. Bytes behind the
  // last record are refused as well.
  if (file->Size() - textEnd != blocks * kOverlayRecord)
    return fail("the overlay's block data is cut short or too long");
  std::map<std::uint32_t, std::vector<std::uint8_t>> written;
  for (std::size_t i = 0; i < blocks; ++i) {
    unsigned char addr[4];
    std::vector<std::uint8_t> data(kBlockSize);
    const std::uint64_t at = textEnd + std::uint64_t{i} * kOverlayRecord;
    if (file->ReadAt(at, addr, 4) != 4 || file->ReadAt(at + 4, data.data(), kBlockSize) != kBlockSize)
      return fail("the overlay's block data is cut short");
    const std::uint32_t lba = std::uint32_t{addr[0]} << 24 | std::uint32_t{addr[1]} << 16 |
                              std::uint32_t{addr[2]} << 8 | addr[3];
    written[lba] = std::move(data);
  }
  // No check follows from here on, so the new state replaces the old as a whole. Track pointers
  // taken before the load are no longer valid.
  tracks_ = std::move(tracks);
  overwritten_ = std::move(overwritten);
  labels_ = std::move(labels);
  written_ = std::move(written);
  finalized_ = finalized;
  ++changes_;
  return true;
}

}  // namespace corvantis::virtualdrive
