#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/hi_timer.h"

namespace corvantis {

// Result codes of a label burn.
namespace burn_result {
inline constexpr int kSuccess = 1000;
inline constexpr int kModePage = 1001;       // a mode page could not be read or written
inline constexpr int kNotReady = 1002;       // the drive did not become ready in time
inline constexpr int kEmptyDisc = 1003;      // no session to add a label to
inline constexpr int kReadError = 1004;      // track information of the last/previous track
inline constexpr int kUnableToWrite = 1005;  // track information of the open track
inline constexpr int kWriteFailure = 1006;   // a write, close or cache flush failed
inline constexpr int kCancelled = 1098;      // stopped while the rows were being sent
}  // namespace burn_result

// Numbers of the label texts (the language table) the burn shows.
namespace burn_text {
inline constexpr int kNone = 0;  // an empty status
inline constexpr int kReadingFileSystem = 32;
inline constexpr int kClosingPrevious = 33;
inline constexpr int kClosingSession = 35;
inline constexpr int kBurning = 36;
inline constexpr int kBurnCancelled = 37;
inline constexpr int kPreparing = 50;
inline constexpr int kEjectDisc = 51;
// The error text of a result code 1001-1006 (52-57); 0 for the others.
int ErrorTextFor(int result);
// What follows the burning text while the drive burns:
// " (Elapsed MM min SS sec)", minutes counted modulo 60.
std::string ElapsedSuffix(int seconds);
}  // namespace burn_text

// Where the burn reports to. Calls come from the thread running the burn; the
// window marshals them to its own thread and waits for each.
class BurnSink {
 public:
  virtual ~BurnSink() = default;
  // Status panel: text `text` of the language table (0 clears it). While the
  // drive burns, `elapsedSeconds` (>= 0) is shown after it as
  // " (Elapsed MM min SS sec)"; -1 shows the text alone.
  virtual void PostStatus(int text, int elapsedSeconds) = 0;
  // Progress panel: position of maximum.
  virtual void PostProgress(int position, int maximum) = 0;
};

// The label as plain RGB rows: row 0 is the innermost ring, pixel (x, y) is the
// three bytes at (y * width + x) * 3, red first.
struct LabelRgbRows {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// What the editor hands to the worker.
struct GlyphringJob {
  AtapiDevice* Drive = nullptr;
  LabelRgbRows Bitmap;
  BurnSink* StatusBar = nullptr;  // may be null: nothing is shown
  std::int32_t MediaType = 0;     // 19 DVD-R, 23 DVD+R, 4-11 CD-R
  bool LeaveOpen = true;          // "Finalize disc" not checked
  // Every sleep of the burn (write retries, the burn wait) runs on this clock;
  // null takes the drive's clock.
  Clock* SleepClock = nullptr;
};

// The label rows packed for the drive.
struct PackedRows {
  int RowCount = 0;
  int RowBytes = 0;
  std::vector<std::uint8_t> Bits;  // RowCount x RowBytes
};

// Packs the bitmap: a pixel whose red + green + blue exceeds 390 sets bit
// (x mod 8) of byte x / 8 of its row (least significant bit first).
PackedRows PackLabelRows(const LabelRgbRows& bitmap);

// Descriptor tag of a UDF volume structure (ECMA-167 7.2), all little-endian.
// The CRC-16 of the tag (polynomial 1021h, start 0, most significant bit
// first) over `length` bytes of `data` from byte `from`.
std::uint16_t TagCrc(const std::uint8_t* data, std::size_t from, std::size_t length);
// The sum modulo 256 of bytes 0-15 of a tag, byte 4 left out.
std::uint8_t TagChecksum(const std::uint8_t* tag);

// The label burn: a session of its own after the user's data, made of a copy
// of the previous track's first 272 sectors, the label rows, and a copy of its
// last 272 sectors; then the track and the session are closed (a DVD+R is
// finalized). A volume anchor found in the copies is re-stamped with its new
// address so that the file system stays readable in the new session.
//
// Once the opening copy is on the disc, every end of the burn (success, a
// stop, a failure while the drive still writes) leaves the session whole: the
// closing copy with its re-stamped anchors is written and the session closed,
// so the last session always carries a valid copy of the user's file system.
// The copies come from the last track that holds the user's data, found by its
// content: the last track whose head is not a copy of an earlier track's head
// (a label session's is), never a label track.
//
// Execute() runs the whole burn on the calling thread; the steps are public
// for tests. Every step returns true on success, or sets ErrorCode() and
// returns false. FailureDetail() says in words what the drive answered.
class GlyphringWorker {
 public:
  static constexpr std::uint32_t kSectorSize = 2048;
  static constexpr std::uint32_t kCopySectors = 272;
  static constexpr std::uint32_t kChunkSectors = 16;
  static constexpr std::uint32_t kChunkBytes = kChunkSectors * kSectorSize;  // 32768
  static constexpr std::uint32_t kCopyBytes = kCopySectors * kSectorSize;    // 557056
  static constexpr std::uint32_t kAnchorBytes = 512;
  static constexpr std::uint32_t kAnchorSector = 256;
  static constexpr std::uint32_t kLabelPageLength = 156;
  static constexpr std::uint32_t kWritePageLength = 60;
  static constexpr int kReadySeconds = 120;
  static constexpr int kReadyPollMs = 300;
  static constexpr float kBurnTimeoutSeconds = 180.0F;
  static constexpr float kNormalTimeoutSeconds = 60.0F;
  static constexpr int kCopyRetryMs = 300;
  static constexpr int kRowRetryMs = 100;
  // A write the drive keeps answering "long write in progress" (02/04/08) for
  // longer than this, counted on the sleep clock, fails (1006).
  static constexpr int kWriteBusyLimitSeconds = 60;
  // Closing a previous session that was left open is tried this often before
  // the burn gives up (1006): a drive that closes but never shows a blank
  // track must not keep the burn going round.
  static constexpr int kMaxPreviousCloses = 3;

  explicit GlyphringWorker(const GlyphringJob& job);
  ~GlyphringWorker();
  GlyphringWorker(const GlyphringWorker&) = delete;
  GlyphringWorker& operator=(const GlyphringWorker&) = delete;

  // The whole burn; returns the result code (also Result()). The label-enable
  // bit is cleared at the end, also when a step fails or throws.
  int Execute();
  int Result() const { return result_; }

  // Asks a running burn to stop (from any thread). Looked at after each row
  // and once a second while the drive burns.
  void RequestStop() { stop_.store(true); }
  bool StopRequested() const { return stop_.load(); }

  // The steps.
  void PackRows();
  bool SetLabelMode(bool on);
  bool SetWriteParameters();
  bool CopyFileSystemHead();
  bool BurnLabelRows();
  bool WriteClosingCopy();
  // `address` -1: the next writable address of the last track. `source`
  // null writes zeros.
  bool WriteSectors(std::uint32_t count, std::int64_t address, const std::uint8_t* source);
  bool CloseLabelSession();
  // The anchor copy stamped for `address` (also updates the anchor copy).
  std::array<std::uint8_t, kAnchorBytes> RestampAnchor(std::uint32_t address);

  int ErrorCode() const { return errorCode_; }
  const std::string& FailureDetail() const { return failureDetail_; }
  bool AnchorValid() const { return anchorValid_; }
  // The whole opening copy went to the disc in this run.
  bool HeadWritten() const { return headWritten_; }
  // The label session was closed in this run (also after a stop or a failure
  // once the opening copy was written: see Execute).
  bool SessionClosed() const { return sessionClosed_; }
  // The track the copies were taken from: the last track that holds the
  // user's data (0 before the copies were read).
  std::uint32_t DataTrack() const { return dataTrack_; }
  // The drive was told to stop burning before it had burned every row
  // ("Burning was cancelled"): the label on the disc is not whole.
  bool LabelCutShort() const { return labelCutShort_; }
  const PackedRows& Rows() const { return rows_; }
  const std::vector<std::uint8_t>& HeadCopy() const { return headCopy_; }
  const std::vector<std::uint8_t>& TailCopy() const { return tailCopy_; }

 private:
  bool Fail(int code, const std::string& what);
  bool WaitReady();
  // MODE SENSE(10) of `page` with `length` bytes into OutBuffer, checked.
  bool SensePage(std::uint8_t page, std::uint32_t length);
  bool SelectPage(std::uint32_t length);
  // READ TRACK INFORMATION of `track`, checked for its shape and number.
  bool TrackInfo(std::uint32_t track, std::uint32_t allocation);
  // WRITE(12) of `blocks` from OutBuffer at `lba`, repeated while the drive
  // answers long write in progress.
  bool WriteRetrying(std::uint32_t lba, std::uint32_t blocks, int retryMs);
  bool CloseTrackAndSession(std::uint32_t track);
  // The last track before `openTrack` that holds the user's data (see above),
  // with its start and size; 0 with ErrorCode() set when its track
  // information could not be read.
  std::uint32_t FindDataTrack(std::uint32_t openTrack, std::uint32_t& start, std::uint32_t& size);
  // After a stop or a failure with the opening copy on the disc: label
  // writing off, the closing copy, the session closed. The run's result and
  // its detail stay those of the stop or failure.
  void CompleteSession();
  void Status(int text, int elapsed = -1);
  void Progress(int position, int maximum);
  void Sleep(int milliseconds);
  std::string DriveSaid() const;
  static bool IsAnchor(const std::uint8_t* tag);
  // A descriptor tag: an identifier and a checksum that matches.
  static bool IsTag(const std::uint8_t* tag);

  GlyphringJob job_;
  AtapiDevice& drive_;
  Clock& clock_;
  std::atomic<bool> stop_{false};
  int errorCode_ = burn_result::kSuccess;
  int result_ = burn_result::kSuccess;
  std::string failureDetail_;

  std::vector<std::uint8_t> headCopy_;
  std::vector<std::uint8_t> tailCopy_;
  std::vector<std::uint8_t> lastSector_;
  std::array<std::uint8_t, kAnchorBytes> anchorCopy_{};
  bool anchorValid_ = false;
  std::uint32_t oldLastLba_ = 0;
  bool labelCutShort_ = false;
  bool headWritten_ = false;
  bool tailWritten_ = false;
  bool sectorsSent_ = false;  // the last WriteSectors sent every sector
  bool sessionClosed_ = false;
  std::uint32_t dataTrack_ = 0;

  PackedRows rows_;
  HiTimer stopwatch_;
};

}  // namespace corvantis
