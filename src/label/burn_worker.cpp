#include "label/burn_worker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <stdexcept>

namespace corvantis {
namespace {

constexpr std::uint8_t kTrackByNumber = 1;
constexpr std::uint8_t kLabelPage = 0x35;
constexpr std::uint8_t kWriteParametersPage = 0x05;
constexpr std::size_t kLabelEnableByte = 11;
constexpr std::uint8_t kLabelEnableBit = 0x80;
constexpr std::size_t kLabelWritingByte = 52;
constexpr std::uint8_t kLabelWritingOn = 2;
constexpr std::size_t kRowHeader = 4;
constexpr std::uint8_t kStopBurning = 0x40;  // SYNCHRONIZE CACHE control byte
constexpr std::uint8_t kFinalizeDisc = 5;
constexpr std::int32_t kDvdPlusR = 23;
constexpr std::uint16_t kAnchorTagId = 2;
constexpr std::size_t kMaxCrcLength = GlyphringWorker::kAnchorBytes - 16;  // 496
// Track information fields.
constexpr std::size_t kTrackStart = 8;
constexpr std::size_t kNextWritable = 12;
constexpr std::size_t kTrackSize = 24;
constexpr std::uint8_t kBlankBit = 0x40;  // byte 6

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

int burn_text::ErrorTextFor(int result) {
  if (result >= burn_result::kModePage && result <= burn_result::kWriteFailure) {
    return 52 + (result - burn_result::kModePage);
  }
  return 0;
}

std::string burn_text::ElapsedSuffix(int seconds) {
  char text[48];
  std::snprintf(text, sizeof text, " (Elapsed %02d min %02d sec)", (seconds / 60) % 60,
                seconds % 60);
  return text;
}

PackedRows PackLabelRows(const LabelRgbRows& bitmap) {
  PackedRows packed;
  if (bitmap.width <= 0 || bitmap.height <= 0) return packed;
  packed.RowCount = bitmap.height;
  packed.RowBytes = bitmap.width / 8 + (bitmap.width % 8 != 0 ? 1 : 0);
  packed.Bits.assign(std::size_t(packed.RowCount) * std::size_t(packed.RowBytes), 0);
  const std::size_t pixels = bitmap.rgb.size() / 3;  // only what is there
  for (int y = 0; y < bitmap.height; ++y) {
    std::uint8_t* row = packed.Bits.data() + std::size_t(y) * std::size_t(packed.RowBytes);
    for (int x = 0; x < bitmap.width; ++x) {
      const std::size_t index = std::size_t(y) * std::size_t(bitmap.width) + std::size_t(x);
      if (index >= pixels) break;
      const std::uint8_t* p = bitmap.rgb.data() + index * 3;
      if (int{p[0]} + int{p[1]} + int{p[2]} > 390) {
        row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (1U << (x % 8)));
      }
    }
  }
  return packed;
}

std::uint16_t TagCrc(const std::uint8_t* data, std::size_t from, std::size_t length) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < length; ++i) {
    crc = static_cast<std::uint16_t>(crc ^ (std::uint16_t{data[from + i]} << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

std::uint8_t TagChecksum(const std::uint8_t* tag) {
  unsigned sum = 0;
  for (int i = 0; i < 16; ++i) {
    if (i != 4) sum += tag[i];
  }
  return static_cast<std::uint8_t>(sum & 0xFF);
}

// ---------------------------------------------------------------------------

GlyphringWorker::GlyphringWorker(const GlyphringJob& job)
    : job_(job),
      drive_(job.Drive ? *job.Drive
                       : throw std::invalid_argument("a label burn needs a drive")),
      clock_(job.SleepClock ? *job.SleepClock : job.Drive->GetClock()),
      headCopy_(kCopyBytes, 0),
      tailCopy_(kCopyBytes, 0),
      lastSector_(kSectorSize, 0),
      stopwatch_(clock_) {}

GlyphringWorker::~GlyphringWorker() = default;

int GlyphringWorker::Execute() {
  // Clears the label-enable bit however the run ends: result, failure,
  // cancel or an exception on the way.
  struct LabelModeOff {
    GlyphringWorker* worker;
    ~LabelModeOff() {
      try {
        const int kept = worker->errorCode_;
        const std::string detail = worker->failureDetail_;
        worker->SetLabelMode(false);
        worker->errorCode_ = kept;
        worker->failureDetail_ = detail;
      } catch (...) {
        // Nothing more can be done for the drive here.
      }
    }
  };

  errorCode_ = burn_result::kSuccess;
  failureDetail_.clear();
  labelCutShort_ = false;
  headWritten_ = false;
  tailWritten_ = false;
  sessionClosed_ = false;
  dataTrack_ = 0;
  drive_.SetCommandTimeout(kBurnTimeoutSeconds);
  PackRows();
  LabelModeOff guard{this};
  SetLabelMode(true);  // a drive that refuses is caught by the row writes
  errorCode_ = burn_result::kSuccess;
  failureDetail_.clear();

  const bool done =
      CopyFileSystemHead() && BurnLabelRows() && WriteClosingCopy() && CloseLabelSession();
  // Stopped or failed after the opening copy: the session still gets its
  // closing copy and is closed, so that it never holds half a file system.
  if (!done && headWritten_ && !sessionClosed_) CompleteSession();
  if (done) {
    drive_.SetCommandTimeout(kNormalTimeoutSeconds);
    result_ = burn_result::kSuccess;
  } else {
    result_ = errorCode_;
  }
  return result_;
}

void GlyphringWorker::PackRows() { rows_ = PackLabelRows(job_.Bitmap); }

// ---------------------------------------------------------------------------
// Small pieces

bool GlyphringWorker::Fail(int code, const std::string& what) {
  errorCode_ = code;
  failureDetail_ = what;
  return false;
}

std::string GlyphringWorker::DriveSaid() const {
  if (!drive_.LastRefusalReason().empty()) return drive_.LastRefusalReason();
  const std::string sense = drive_.SenseText();
  return "sense " + sense.substr(0, 2) + "/" + sense.substr(2, 2) + "/" + sense.substr(4, 2);
}

void GlyphringWorker::Status(int text, int elapsed) {
  if (job_.StatusBar) job_.StatusBar->PostStatus(text, elapsed);
}

void GlyphringWorker::Progress(int position, int maximum) {
  if (job_.StatusBar) job_.StatusBar->PostProgress(position, maximum);
}

void GlyphringWorker::Sleep(int milliseconds) {
  clock_.SleepNanoseconds(std::int64_t{milliseconds} * 1'000'000);
}

bool GlyphringWorker::WaitReady() {
  if (drive_.WaitUntilReady(kReadySeconds, kReadyPollMs)) return true;
  return Fail(burn_result::kNotReady, "the drive did not become ready within " +
                                          std::to_string(kReadySeconds) + " seconds (" +
                                          DriveSaid() + ")");
}

bool GlyphringWorker::SensePage(std::uint8_t page, std::uint32_t length) {
  const std::string name = "mode page " + std::string(page == kLabelPage ? "35h" : "05h");
  if (!drive_.ModeSense10(false, 0, page, length)) {
    return Fail(burn_result::kModePage, name + " could not be read (" + DriveSaid() + ")");
  }
  // The whole page, right behind a header without block descriptors.
  if (drive_.LastTransferred() < length || (drive_.GetByte(8) & 0x3F) != page ||
      drive_.GetBe16(6) != 0) {
    return Fail(burn_result::kModePage,
                name + ": the drive answered " + std::to_string(drive_.LastTransferred()) +
                    " bytes that are not the page asked for");
  }
  if (drive_.OutBufferCapacity() < length && !drive_.EnsureOutBuffer(length)) {
    return Fail(burn_result::kModePage, "no memory for the mode page");
  }
  std::memcpy(drive_.OutBuffer(), drive_.InBuffer(), length);
  return true;
}

bool GlyphringWorker::SelectPage(std::uint32_t length) {
  if (drive_.ModeSelect10(false, static_cast<std::int32_t>(length))) return true;
  const std::uint8_t page = drive_.OutBuffer()[8] & 0x3F;
  return Fail(burn_result::kModePage, "mode page " + std::string(page == kLabelPage ? "35h" : "05h") +
                                          " was not accepted (" + DriveSaid() + ")");
}

bool GlyphringWorker::TrackInfo(std::uint32_t track, std::uint32_t allocation) {
  if (!drive_.ReadTrackInformation(kTrackByNumber, track, allocation)) return false;
  if (drive_.LastTransferred() < 28) return false;
  std::uint32_t number = drive_.GetByte(2);
  if (drive_.LastTransferred() > 32) number |= std::uint32_t{drive_.GetByte(32)} << 8;
  return number == (track & 0xFFFF);
}

bool GlyphringWorker::WriteRetrying(std::uint32_t lba, std::uint32_t blocks, int retryMs) {
  const std::int64_t limit = std::int64_t{kWriteBusyLimitSeconds} * 1'000'000'000;
  std::int64_t started = -1;  // the clock is read from the first busy answer on
  while (true) {
    if (drive_.Write12(false, lba, blocks, false, false, 0, kSectorSize)) return true;
    if (started < 0) started = clock_.NowNanoseconds();
    const std::string where = "the write of " + std::to_string(blocks) + " sectors at " +
                              std::to_string(lba);
    if (!drive_.SenseMatches(2, 0x04, 0x08)) {
      return Fail(burn_result::kWriteFailure, where + " failed (" + DriveSaid() + ")");
    }
    if (clock_.NowNanoseconds() - started >= limit) {
      return Fail(burn_result::kWriteFailure, where + " failed: the drive was still busy after " +
                                                  std::to_string(kWriteBusyLimitSeconds) +
                                                  " seconds");
    }
    Sleep(retryMs);
  }
}

bool GlyphringWorker::CloseTrackAndSession(std::uint32_t track) {
  if (!drive_.CloseTrackSessionBits(false, true, false, track)) {
    return Fail(burn_result::kWriteFailure,
                "track " + std::to_string(track) + " could not be closed (" + DriveSaid() + ")");
  }
  if (!drive_.CloseTrackSessionBits(false, false, true, track)) {
    return Fail(burn_result::kWriteFailure,
                "the session could not be closed (" + DriveSaid() + ")");
  }
  return true;
}

bool GlyphringWorker::IsTag(const std::uint8_t* tag) {
  return Le16(tag) != 0 && tag[4] == TagChecksum(tag);
}

bool GlyphringWorker::IsAnchor(const std::uint8_t* tag) {
  if (Le16(tag) != kAnchorTagId) return false;
  const std::size_t length = Le16(tag + 10);
  if (length > kMaxCrcLength) return false;
  return TagCrc(tag, 16, length) == Le16(tag + 8);
}

// ---------------------------------------------------------------------------
// Mode pages

bool GlyphringWorker::SetLabelMode(bool on) {
  if (!WaitReady()) return false;
  if (!SensePage(kLabelPage, kLabelPageLength)) return false;
  std::uint8_t* out = drive_.OutBuffer();
  out[kLabelEnableByte] = static_cast<std::uint8_t>(
      on ? out[kLabelEnableByte] | kLabelEnableBit : out[kLabelEnableByte] & ~kLabelEnableBit);
  return SelectPage(kLabelPageLength);
}

bool GlyphringWorker::SetWriteParameters() {
  if (!SensePage(kWriteParametersPage, kWritePageLength)) return false;
  const bool plus = job_.MediaType == kDvdPlusR;
  std::uint8_t* out = drive_.OutBuffer();
  // Byte 10: under-run free for DVD+R, no link size, no test write, packet/incremental.
  out[10] = static_cast<std::uint8_t>((out[10] & 0x80) | (plus ? 0x40 : 0x00));
  // Byte 11: multi-session, no fixed packet, no copy, track mode.
  out[11] = static_cast<std::uint8_t>((job_.LeaveOpen ? 0xC0 : 0x00) | (plus ? 4 : 5));
  return SelectPage(kWritePageLength);
}

// ---------------------------------------------------------------------------
// The steps

bool GlyphringWorker::CopyFileSystemHead() {
  std::uint32_t last = 0;
  for (int closes = 0;; ++closes) {
    // Shown again after a previous session was closed: the copies are read now.
    Status(burn_text::kReadingFileSystem);
    if (!WaitReady()) return false;
    if (drive_.IsDiscEmpty()) {
      return Fail(burn_result::kEmptyDisc, "the disc holds no session to add a label to");
    }
    last = drive_.LastTrackNumber();
    if (!TrackInfo(last, 4096)) {
      return Fail(burn_result::kReadError,
                  "the information of track " + std::to_string(last) + " could not be read (" +
                      DriveSaid() + ")");
    }
    if (drive_.GetByte(6) & kBlankBit) break;
    if (closes >= kMaxPreviousCloses) {
      return Fail(burn_result::kWriteFailure,
                  "the last track is still not blank after closing the previous session " +
                      std::to_string(kMaxPreviousCloses) + " times");
    }
    Status(burn_text::kClosingPrevious);
    if (!CloseTrackAndSession(last)) return false;
  }

  if (last < 2) {
    return Fail(burn_result::kReadError, "the disc holds no track before the open track");
  }
  std::uint32_t start = 0;
  std::uint32_t size = 0;
  dataTrack_ = FindDataTrack(last, start, size);
  if (dataTrack_ == 0) return false;
  const std::uint32_t end = start + size;

  const auto readChunks = [this](std::uint32_t from, std::vector<std::uint8_t>& into) {
    for (std::uint32_t i = 0; i < kCopySectors / kChunkSectors; ++i) {
      // A chunk that cannot be read stays zero.
      if (drive_.Read10(false, from + kChunkSectors * i, kChunkSectors)) {
        const std::uint32_t got = std::min(drive_.LastTransferred(), kChunkBytes);
        std::memcpy(into.data() + std::size_t{i} * kChunkBytes, drive_.InBuffer(), got);
      }
    }
  };
  readChunks(start, headCopy_);
  readChunks(end - kCopySectors, tailCopy_);
  if (drive_.Read10(false, end - 1, 1)) {
    std::memcpy(lastSector_.data(), drive_.InBuffer(),
                std::min(drive_.LastTransferred(), kSectorSize));
  }
  oldLastLba_ = end - 1;

  if (!TrackInfo(last, 4096)) {
    return Fail(burn_result::kUnableToWrite,
                "the information of the open track could not be read (" + DriveSaid() + ")");
  }
  std::uint32_t address = drive_.GetBe32(kNextWritable);
  if (!SetWriteParameters()) return false;

  std::memcpy(anchorCopy_.data(), headCopy_.data() + std::size_t{kAnchorSector} * kSectorSize,
              kAnchorBytes);
  anchorValid_ = IsAnchor(anchorCopy_.data());

  if (drive_.OutBufferCapacity() < kChunkBytes && !drive_.EnsureOutBuffer(kChunkBytes)) {
    return Fail(burn_result::kWriteFailure, "no memory for the writes");
  }
  for (std::uint32_t k = 0; k < kCopySectors / kChunkSectors; ++k) {
    std::memcpy(drive_.OutBuffer(), headCopy_.data() + std::size_t{k} * kChunkBytes, kChunkBytes);
    if (k == 16 && anchorValid_) {
      const auto anchor = RestampAnchor(address);
      std::memcpy(drive_.OutBuffer(), anchor.data(), kAnchorBytes);
    }
    if (!WriteRetrying(address, kChunkSectors, kCopyRetryMs)) return false;
    address += kChunkSectors;
  }
  headWritten_ = true;
  if (!drive_.SynchronizeCache(false, 0, 0)) {
    return Fail(burn_result::kWriteFailure,
                "the drive could not flush the copy (" + DriveSaid() + ")");
  }
  return WaitReady();
}

std::uint32_t GlyphringWorker::FindDataTrack(std::uint32_t openTrack, std::uint32_t& start,
                                             std::uint32_t& size) {
  // A fingerprint of each 16-sector chunk of a track's first 272 sectors,
  // read as the opening copy reads them: a chunk that cannot be read counts
  // as zeros (that is what a copy of it holds). The start of sector 256 is
  // left out, as a copy carries the anchor re-stamped there.
  struct Chunk {
    bool readable = false;
    std::uint64_t print = 0;
  };
  // Track -> start and size; none when its information could not be read or
  // it holds nothing.
  std::map<std::uint32_t, std::optional<std::pair<std::uint32_t, std::uint32_t>>> extents;
  std::map<std::pair<std::uint32_t, std::uint32_t>, Chunk> chunks;
  std::vector<std::uint8_t> buffer(kChunkBytes);
  const auto extentOf = [&](std::uint32_t track) {
    if (auto it = extents.find(track); it != extents.end()) return it->second;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> extent;
    if (TrackInfo(track, 4096) && !(drive_.GetByte(6) & kBlankBit)) {
      extent = std::make_pair(drive_.GetBe32(kTrackStart), drive_.GetBe32(kTrackSize));
    }
    extents[track] = extent;
    return extent;
  };
  const auto startOf = [&](std::uint32_t track) -> std::optional<std::uint32_t> {
    const auto extent = extentOf(track);
    if (!extent) return std::nullopt;
    return extent->first;
  };
  const auto chunkOf = [&](std::uint32_t track, std::uint32_t index) -> Chunk {
    const auto key = std::make_pair(track, index);
    if (auto it = chunks.find(key); it != chunks.end()) return it->second;
    Chunk chunk;
    std::fill(buffer.begin(), buffer.end(), 0);
    const auto trackStart = startOf(track);
    if (trackStart && drive_.Read10(false, *trackStart + kChunkSectors * index, kChunkSectors) &&
        drive_.LastTransferred() >= kChunkBytes) {
      chunk.readable = true;
      std::memcpy(buffer.data(), drive_.InBuffer(), kChunkBytes);
    }
    if (index == kAnchorSector / kChunkSectors) std::fill_n(buffer.begin(), kAnchorBytes, 0);
    std::uint64_t hash = 0xCBF29CE484222325ULL;  // FNV-1a
    for (const std::uint8_t byte : buffer) hash = (hash ^ byte) * 0x100000001B3ULL;
    chunk.print = hash;
    chunks[key] = chunk;
    return chunk;
  };
  // `copy` holds a copy of the head of `original`: every chunk it holds, and
  // at least the first, equals the original's.
  const auto isCopyOf = [&](std::uint32_t copy, std::uint32_t original) {
    if (!startOf(original)) return false;
    for (std::uint32_t i = 0; i < kCopySectors / kChunkSectors; ++i) {
      const Chunk mine = chunkOf(copy, i);
      if (!mine.readable) return i > 0;
      if (mine.print != chunkOf(original, i).print) return false;
    }
    return true;
  };
  for (std::uint32_t candidate = openTrack - 1; candidate >= 1; --candidate) {
    if (!startOf(candidate)) {
      if (candidate == openTrack - 1) {
        Fail(burn_result::kReadError, "the information of track " + std::to_string(candidate) +
                                          " could not be read (" + DriveSaid() + ")");
        return 0;
      }
      continue;
    }
    bool ours = false;
    for (std::uint32_t earlier = candidate - 1; earlier >= 1 && !ours; --earlier) {
      ours = isCopyOf(candidate, earlier);
    }
    if (!ours) {
      start = extentOf(candidate)->first;
      size = extentOf(candidate)->second;
      return candidate;
    }
  }
  // Every later track is a copy of an earlier one: the first holds the data.
  const auto first = extentOf(1);
  if (!first) {
    Fail(burn_result::kReadError, "the information of track 1 could not be read (" + DriveSaid() + ")");
    return 0;
  }
  start = first->first;
  size = first->second;
  return 1;
}

void GlyphringWorker::CompleteSession() {
  const int code = errorCode_;
  const std::string detail = failureDetail_;
  // Label writing off, so that the drive takes data again; then the closing
  // copy (unless it is on the disc already) and the close, as after a whole
  // label.
  const bool completed = WaitReady() && SensePage(kLabelPage, kLabelPageLength) &&
                         [this] {
                           drive_.OutBuffer()[kLabelWritingByte] = 0;
                           return SelectPage(kLabelPageLength);
                         }() &&
                         (tailWritten_ || WriteClosingCopy()) && CloseLabelSession();
  std::string note =
      completed ? "; the label session was completed with the closing copy and closed"
                : "; the label session could not be completed (" + failureDetail_ +
                      "): the next label burn closes it and copies the data again";
  errorCode_ = code;
  failureDetail_ = detail + note;
}

bool GlyphringWorker::BurnLabelRows() {
  if (!WaitReady()) return false;
  if (!SensePage(kLabelPage, kLabelPageLength)) return false;
  drive_.OutBuffer()[kLabelEnableByte] |= kLabelEnableBit;
  drive_.OutBuffer()[kLabelWritingByte] = kLabelWritingOn;
  if (!SelectPage(kLabelPageLength)) return false;

  Status(burn_text::kBurning);
  stopwatch_.Start(true);
  const int rows = rows_.RowCount;
  const std::size_t rowBytes =
      std::min<std::size_t>(std::size_t(rows_.RowBytes), kSectorSize - kRowHeader);
  if (drive_.OutBufferCapacity() < kSectorSize && !drive_.EnsureOutBuffer(kSectorSize)) {
    return Fail(burn_result::kWriteFailure, "no memory for the label rows");
  }
  for (int i = 0; i < rows; ++i) {
    std::uint8_t* out = drive_.OutBuffer();
    std::memset(out, 0, kSectorSize);
    out[2] = static_cast<std::uint8_t>(i >> 8);
    out[3] = static_cast<std::uint8_t>(i);
    std::memcpy(out + kRowHeader, rows_.Bits.data() + std::size_t(i) * std::size_t(rows_.RowBytes),
                rowBytes);
    if (!WriteRetrying(0, 1, kRowRetryMs)) return false;
    if (StopRequested()) {
      return Fail(burn_result::kCancelled, "the burn was cancelled while the rows were sent");
    }
  }

  Progress(1, rows + 1);
  if (!drive_.SynchronizeCache(false, 0, 0)) {
    return Fail(burn_result::kWriteFailure,
                "the drive did not take the label rows (" + DriveSaid() + ")");
  }
  drive_.TestUnitReady();
  Progress(0, rows);
  bool burning = drive_.SenseMatches(2, 0x04, 0x08);
  while (burning) {
    if (drive_.RequestSense(18) && drive_.LastTransferred() >= 18) {
      const int p = ((drive_.GetByte(16) & 0x0F) * 128) | ((drive_.GetByte(17) & 0xFE) / 2);
      Progress(p + 1, rows + 1);
    }
    Status(burn_text::kBurning, static_cast<int>(stopwatch_.ElapsedSeconds()));
    Sleep(1000);
    drive_.TestUnitReady();
    burning = drive_.SenseMatches(2, 0x04, 0x08);
    // A stop asked for once the drive has burned every row changes nothing:
    // the label is whole and the burn ends as one.
    if (StopRequested() && burning) {
      if (!drive_.SynchronizeCache(false, 0, 0, kStopBurning)) {
        return Fail(burn_result::kWriteFailure,
                    "the drive did not stop burning (" + DriveSaid() + ")");
      }
      labelCutShort_ = true;
      Status(burn_text::kBurnCancelled);
      break;
    }
  }

  if (!WaitReady()) return false;
  if (!SensePage(kLabelPage, kLabelPageLength)) return false;
  drive_.OutBuffer()[kLabelWritingByte] = 0;
  drive_.OutBuffer()[kLabelEnableByte] |= kLabelEnableBit;
  if (!SelectPage(kLabelPageLength)) return false;

  Sleep(1000);
  Progress(rows + 1, rows + 1);
  stopwatch_.Stop();
  Progress(0, rows);
  Status(burn_text::kNone);
  return true;
}

bool GlyphringWorker::WriteClosingCopy() {
  if (!WaitReady()) return false;
  if (!anchorValid_) {
    const bool written = WriteSectors(kCopySectors, -1, tailCopy_.data());
    tailWritten_ = sectorsSent_;
    return written;
  }

  const std::uint32_t last = drive_.LastTrackNumber();
  if (!TrackInfo(last, 256)) {
    return Fail(burn_result::kUnableToWrite,
                "the information of the open track could not be read (" + DriveSaid() + ")");
  }
  std::uint32_t address = drive_.GetBe32(kNextWritable);
  if (drive_.OutBufferCapacity() < kChunkBytes && !drive_.EnsureOutBuffer(kChunkBytes)) {
    return Fail(burn_result::kWriteFailure, "no memory for the writes");
  }
  for (std::uint32_t i = 0; i < kCopySectors / kChunkSectors; ++i) {
    std::uint8_t* out = drive_.OutBuffer();
    std::memcpy(out, tailCopy_.data() + std::size_t{i} * kChunkBytes, kChunkBytes);
    if (i == 1) {
      const auto anchor = RestampAnchor(address);
      std::memcpy(out, anchor.data(), kAnchorBytes);
    }
    if (i == 16 && IsTag(lastSector_.data())) {
      // The previous track's last sector, its tag moved to the new last sector.
      // A last sector that holds no descriptor tag is copied as it is.
      PutLe32(lastSector_.data() + 12,
              Le32(lastSector_.data() + 12) + (address + 15 - oldLastLba_));
      lastSector_[4] = TagChecksum(lastSector_.data());
      std::memcpy(out + kChunkBytes - kSectorSize, lastSector_.data(), kSectorSize);
    }
    if (!WriteRetrying(address, kChunkSectors, kCopyRetryMs)) return false;
    address += kChunkSectors;
  }
  tailWritten_ = true;
  if (!drive_.SynchronizeCache(false, 0, 0)) {
    return Fail(burn_result::kWriteFailure,
                "the drive could not flush the copy (" + DriveSaid() + ")");
  }
  return WaitReady();
}

bool GlyphringWorker::WriteSectors(std::uint32_t count, std::int64_t address,
                                   const std::uint8_t* source) {
  sectorsSent_ = false;
  if (!WaitReady()) return false;
  if (address == -1) {
    const std::uint32_t last = drive_.LastTrackNumber();
    if (!TrackInfo(last, 4096)) {
      return Fail(burn_result::kUnableToWrite,
                  "the information of the open track could not be read (" + DriveSaid() + ")");
    }
    address = drive_.GetBe32(kNextWritable);
  }
  constexpr std::uint32_t kZeroed = 65536;
  if (drive_.OutBufferCapacity() < kZeroed && !drive_.EnsureOutBuffer(kZeroed)) {
    return Fail(burn_result::kWriteFailure, "no memory for the writes");
  }
  std::memset(drive_.OutBuffer(), 0, kZeroed);
  auto lba = static_cast<std::uint32_t>(address);
  for (std::uint32_t i = 0; i < count / kChunkSectors; ++i) {
    if (source) {
      std::memcpy(drive_.OutBuffer(), source + std::size_t{i} * kChunkBytes, kChunkBytes);
    }
    if (!WriteRetrying(lba, kChunkSectors, kCopyRetryMs)) return false;
    lba += kChunkSectors;
  }
  sectorsSent_ = true;
  if (!drive_.SynchronizeCache(false, 0, 0)) {
    return Fail(burn_result::kWriteFailure,
                "the drive could not flush the copy (" + DriveSaid() + ")");
  }
  return WaitReady();
}

bool GlyphringWorker::CloseLabelSession() {
  Status(burn_text::kClosingSession);
  if (!WaitReady()) return false;
  if (!SetWriteParameters()) return false;
  const std::uint32_t last = drive_.LastTrackNumber();
  if (!TrackInfo(last, 4096)) {
    return Fail(burn_result::kReadError, "the information of the label track could not be read (" +
                                             DriveSaid() + ")");
  }
  const std::uint32_t track = drive_.GetByte(2);
  if (!drive_.CloseTrackSessionBits(false, true, false, track)) {
    return Fail(burn_result::kWriteFailure,
                "the label track could not be closed (" + DriveSaid() + ")");
  }
  const bool closed = job_.MediaType == kDvdPlusR
                          ? drive_.CloseTrackSession(false, kFinalizeDisc, 0)
                          : drive_.CloseTrackSessionBits(false, false, true, track);
  if (!closed) {
    return Fail(burn_result::kWriteFailure,
                std::string(job_.MediaType == kDvdPlusR ? "the disc could not be finalized"
                                                        : "the label session could not be closed") +
                    " (" + DriveSaid() + ")");
  }
  sessionClosed_ = true;
  Status(burn_text::kNone);
  return true;
}

std::array<std::uint8_t, GlyphringWorker::kAnchorBytes> GlyphringWorker::RestampAnchor(
    std::uint32_t address) {
  std::uint8_t* tag = anchorCopy_.data();
  PutLe32(tag + 12, address);
  const std::size_t length = std::min<std::size_t>(Le16(tag + 10), kMaxCrcLength);
  const std::uint16_t crc = TagCrc(tag, 16, length);
  tag[8] = static_cast<std::uint8_t>(crc);
  tag[9] = static_cast<std::uint8_t>(crc >> 8);
  tag[4] = TagChecksum(tag);
  return anchorCopy_;
}

}  // namespace corvantis
