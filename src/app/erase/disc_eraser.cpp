/*
 * Erases a write-once disc by having the drive overwrite chosen block ranges, or by letting the
 * drive run its own erase command. EraseDisc opens the drive, classifies the disc, asks the user,
 * picks a routine by disc family and speed, and closes the drive. A routine reads the disc's
 * layout, sends an overwrite, polls until the drive is ready, moves the bar, and ends in Finish,
 * which ejects the disc. Failures travel as a false return with the reason in failure_, while
 * refused BD overwrites gather in refusedUntested_ and surface in Finish. An overwrite must be
 * followed by a wait, because the drive may still be busy when the command returns.
 */
#include "app/erase/disc_eraser.h"

#include <cstdio>

namespace corvantis {
namespace {

// PollWhileBusy sorts the drive's answers by these values: 2/3A means the disc is gone, 2/04 means
// still working, and keys 3 and 4 end the wait as errors.
constexpr std::uint8_t kSenseNotReady = 2;
constexpr std::uint8_t kAscBecomingReady = 0x04;
constexpr std::uint8_t kAscNoMedium = 0x3A;
constexpr std::uint8_t kSenseMediumError = 3;
constexpr std::uint8_t kSenseHardwareError = 4;
constexpr std::uint8_t kDiscStatusMask = 0x03;  // READ DISC INFORMATION byte 2: 0 = empty
constexpr std::uint8_t kTrackByNumber = 1;

// Lengths and places of the overwrites.
constexpr std::uint32_t kTrackHeadBlocks = 2256;    // start of every CD or DVD track
constexpr std::uint32_t kBdTrackHeadBlocks = 4096;  // start of every BD track
constexpr std::int32_t kLeadInMargin = 1000;        // CD: blocks before the lead-in start
// The length is this value minus the lead-in start, and the range begins kLeadInMargin earlier, so
// the lead-in cancels out. With a lead-in at 438000 the range starts at 437000, takes 12999 blocks
// and stops just before 449999.
constexpr std::int32_t kCdLeadInEnd = 450999;       // CD: the lead-in range ends at 449999
constexpr std::uint32_t kDvdManagementStart = 0x20000;
constexpr std::uint32_t kDvdManagementBlocks = 0x10000;
constexpr std::uint32_t kDvdDataStart = 0x30000;
constexpr std::uint32_t kDvdDlMiddleStart = 0xFFFDA5E0;  // second layer's management area
constexpr std::uint32_t kDvdDlMiddleBlocks = 3008;
constexpr std::uint32_t kBdInnerStart = 0x20000;
constexpr std::uint32_t kBdSpareBlocks = 7552;
constexpr std::uint32_t kBdOuterSpare = 0x24000;
constexpr std::uint32_t kBdDualExtra = 1211137;
constexpr std::uint32_t kBdKind = 3;  // the BD form of the dual-layer address

// Self-erase: ticks of 250 ms.
constexpr double kTickMs = 250.0;

std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08Xh", value);
  return text;
}

}  // namespace

const char* OutcomeName(EraseOutcome outcome) {
  switch (outcome) {
    case EraseOutcome::Erased:
      return "erased";
    case EraseOutcome::NotRecordable:
      return "not-recordable";
    case EraseOutcome::NoMedium:
      return "no-medium";
    case EraseOutcome::NotSupported:
      return "not-supported";
    case EraseOutcome::Cancelled:
      return "cancelled";
    case EraseOutcome::DriveUnavailable:
      return "drive-unavailable";
    case EraseOutcome::Failed:
      return "failed";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new outcome lacks a name.
  return "failed";
}

// Code 0 falls through to None like other unlisted codes, so a caller that must tell an empty
// drive from an unsuitable disc has to test for 0 itself, as EraseDisc does.
EraseFamily EraseFamilyOf(std::uint8_t mediaType) {
  if (mediaType >= 4 && mediaType <= 11) return EraseFamily::Cd;
  if (mediaType == 19 || mediaType == 21 || mediaType == 23 || mediaType == 25) {
    return EraseFamily::Dvd;
  }
  if (mediaType == 28 || mediaType == 31) return EraseFamily::Bd;
  return EraseFamily::None;
}

// The timer sleeps on the same clock that the time-outs read, so waits and limits agree even in
// virtual time. Both arguments are kept as references and must outlive this object.
DiscEraser::DiscEraser(AtapiDevice& device, EraseReporter& reporter)
    : device_(device), reporter_(reporter), waitTimer_(device.GetClock()) {}

// With the reason "the disc was taken out" the text reads "The erase did not finish: the disc was
// taken out." and a second line warns about readable data. Reasons are therefore written in lower
// case and without a full stop.
std::string DiscEraser::FailureMessage() const {
  std::string text = std::string(erase_text::kNotFinished);
  if (!failure_.empty()) text += ": " + failure_;
  return text + ".\n" + erase_text::kMayBeReadable;
}

// The constant false lets a caller store the reason and leave in one statement. A later call
// replaces the earlier reason.
bool DiscEraser::Fail(std::string reason) {
  failure_ = std::move(reason);
  return false;
}

// A refusal reason takes precedence over sense data. Otherwise the sense text is cut into pairs,
// so "023A00" becomes "sense 02/3A/00". The text must hold at least four characters, since substr
// throws when its start lies past the end.
std::string DiscEraser::DriveSaid() const {
  if (!device_.LastRefusalReason().empty()) return device_.LastRefusalReason();
  const std::string sense = device_.SenseText();
  return "sense " + sense.substr(0, 2) + "/" + sense.substr(2, 2) + "/" + sense.substr(4, 2);
}

void DiscEraser::Range(std::int64_t maximum) {
  position_ = 0;
  reporter_.SetProgressRange(maximum);
}

// The position is kept here as well because the reporter cannot be asked for it, and
// DriveSideErase advances the bar from its last place.
void DiscEraser::Position(std::int64_t position) {
  position_ = position;
  reporter_.SetProgressPosition(position);
}

// ---------------------------------------------------------------------------
// The flow

EraseOutcome DiscEraser::EraseDisc(bool quick) {
  // The routines do not clear these themselves. A range left in refusedUntested_ from an earlier
  // run would make Finish report a failure for this one.
  failure_.clear();
  refusedUntested_.clear();
  reporter_.SetControlsEnabled(false);
  reporter_.ShowStatus(erase_text::kChecking);

  EraseOutcome outcome = EraseOutcome::Failed;
  // The flow sits in a lambda so that its early returns all lead to the shared clean-up below,
  // which closes the drive and enables the controls.
  const auto run = [&]() {
    if (!device_.SelectDrive()) {
      const HostProblem& problem = device_.LastOpenProblem();
      std::string text = "The drive cannot be opened";
      if (!problem.reason.empty()) text += ": " + problem.reason;
      text += ".";
      if (!problem.fix.empty()) text += "\nTo fix: " + problem.fix + ".";
      reporter_.ShowError(text);
      return EraseOutcome::DriveUnavailable;
    }
    std::uint8_t media = device_.GetMediaType(kReadySeconds);
    if (EraseFamilyOf(media) == EraseFamily::None) {
      reporter_.ShowError(media != 0 ? erase_text::kNotRecordable : erase_text::kNoMedia);
      return media != 0 ? EraseOutcome::NotRecordable : EraseOutcome::NoMedium;
    }
    // No erase command is sent before this answer. The self-erase command further down starts the
    // drive at once, so it too has to stay behind the question.
    if (!reporter_.AskQuestion(erase_text::kQuestion)) return EraseOutcome::Cancelled;

    bool finished = false;
    if (device_.IsEraseRangeSupported()) {
      // The question can stay open for a long time, so the type is read again and the fresh value
      // picks the routine. A CD swapped for a DVD meanwhile gets the DVD routine.
      media = device_.GetMediaType(kReadySeconds);
      switch (EraseFamilyOf(media)) {
        case EraseFamily::Cd:
          finished = quick ? QuickEraseCd() : FullEraseCd();
          break;
        case EraseFamily::Dvd:
          finished = quick ? QuickEraseDvd(media) : FullEraseDvd(media);
          break;
        case EraseFamily::Bd:
          finished = quick ? QuickEraseBd() : FullEraseBd();
          break;
        case EraseFamily::None:
          // The disc changed between the check and the erase.
          finished = Fail(media == 0 ? "the disc was taken out"
                                     : "the disc in the drive is no longer a recordable disc");
          break;
      }
    } else if (device_.StartDiscErase(true, quick ? 1 : 0)) {
      // The drive is already erasing at this point, as the condition above sent the command.
      // DriveSideErase just follows it to the end.
      finished = DriveSideErase(quick);
    } else {
      std::string text = erase_text::kNotSupported;
      // A command the system stopped never reached the drive: say so.
      if (!device_.LastRefusalReason().empty()) text += "\n" + device_.LastRefusalReason();
      reporter_.ShowError(text);
      return EraseOutcome::NotSupported;
    }
    if (!finished) {
      reporter_.ShowError(FailureMessage());
      return EraseOutcome::Failed;
    }
    return EraseOutcome::Erased;
  };
  outcome = run();

  device_.CloseDrive();
  reporter_.ShowStatus("");
  reporter_.SetControlsEnabled(true);
  return outcome;
}

// ---------------------------------------------------------------------------
// Common pieces

bool DiscEraser::ReadyCheck() {
  // Polls every 300 ms for up to 120 seconds. A missing disc gets its own wording; other causes
  // are reported with the drive's last answer.
  if (device_.WaitUntilReady(kReadySeconds, kReadyPollMs)) return true;
  if (device_.SenseKeyAscMatch(kSenseNotReady, kAscNoMedium)) {
    return Fail("the disc was taken out");
  }
  return Fail("the drive did not become ready within " + std::to_string(kReadySeconds) +
              " seconds (" + DriveSaid() + ")");
}

DiscEraser::BusyAnswer DiscEraser::PollWhileBusy(std::int64_t& otherSince) {
  if (device_.TestUnitReady()) return BusyAnswer::Ready;
  if (device_.SenseKeyIs(kSenseMediumError) || device_.SenseKeyIs(kSenseHardwareError)) {
    Fail("the drive reported an error while overwriting (" + DriveSaid() + ")");
    return BusyAnswer::Failed;
  }
  if (device_.SenseKeyAscMatch(kSenseNotReady, kAscNoMedium)) {
    Fail("the disc was taken out");
    return BusyAnswer::Failed;
  }
  if (device_.SenseKeyAscMatch(kSenseNotReady, kAscBecomingReady)) {
    // A busy answer restarts the count of unclear ones, so the 120-second limit applies to an
    // unbroken run. After 100 seconds of unclear answers, one busy answer and 100 seconds more,
    // the wait still goes on.
    otherSince = -1;
    return BusyAnswer::Busy;
  }
  // A unit attention, a refusal on the way, an answer we do not know: the
  // overwrite may still run, so the drive is only asked again.
  const std::int64_t now = device_.GetClock().NowNanoseconds();
  if (otherSince < 0) otherSince = now;
  // The multiplication is done in 64 bits because 120 seconds are 120,000,000,000 ns, far beyond a
  // 32-bit int.
  if (now - otherSince >= std::int64_t{kReadySeconds} * 1'000'000'000) {
    Fail("the drive did not answer ready within " + std::to_string(kReadySeconds) +
         " seconds after the overwrite (" + DriveSaid() + ")");
    return BusyAnswer::Failed;
  }
  return BusyAnswer::Other;
}

bool DiscEraser::WaitWhileBecomingReady(std::int64_t base, bool bd) {
  Clock& clock = device_.GetClock();
  const std::int64_t start = clock.NowNanoseconds();
  const auto limit = static_cast<std::int64_t>(kBusyLimitSeconds * 1e9);
  std::int64_t otherSince = -1;
  for (;;) {
    const BusyAnswer answer = PollWhileBusy(otherSince);
    if (answer == BusyAnswer::Ready) return true;
    if (answer == BusyAnswer::Failed) return false;
    if (answer == BusyAnswer::Busy) {
      std::uint32_t progress = device_.ProgressIndicator();
      if (bd) {
        // For BD the value comes from bytes 16 and 17 of a separate sense reply. If that request
        // fails, progress counts as 0 and the bar shows the base for this round; the wait itself
        // goes on.
        progress = device_.RequestSense(32) ? device_.GetBe16(16) : 0;
      }
      // Progress is a fraction of 65536, scaled to 0..99. With base 200, a reading of 32768 gives
      // 250. The full 100 is never reached here, so callers set it after the wait succeeds.
      Position(base + progress * 100 / 65536);
    }
    // Checked after the poll, so a ready answer wins even when the limit has just passed. The
    // limit covers one overwrite, not the whole erase.
    if (clock.NowNanoseconds() - start >= limit) {
      return Fail("the drive was still busy after " +
                  std::to_string(static_cast<int>(kBusyLimitSeconds / 3600)) + " hours");
    }
    waitTimer_.WaitSeconds(1.0);
  }
}

// True means the drive took the command, not that the blocks are overwritten. Callers must run
// WaitWhileBecomingReady before they send anything else.
bool DiscEraser::Overwrite(std::uint32_t start, std::uint32_t length) {
  if (device_.EraseRange(start, length, false, true)) return true;
  return Fail("the drive refused to overwrite " + std::to_string(length) + " blocks at " +
              Hex32(start) + " (" + DriveSaid() + ")");
}

// Serves the CD routines, which pass selector 0x00 for the recorded area and 0xFF for the lead-in.
// A refusal names the place as minute:second:frame.
bool DiscEraser::OverwriteMsf(std::int32_t start, std::uint32_t length, std::uint8_t selector) {
  if (device_.EraseRangeMsf(start, length, true, selector)) return true;
  const Msf msf = AtapiDevice::LbaToMsf(start);
  char at[16];
  std::snprintf(at, sizeof at, "%02u:%02u:%02u", msf.Minute, msf.Second, msf.Frame);
  return Fail("the drive refused to overwrite " + std::to_string(length) + " blocks at " + at +
              " (" + DriveSaid() + ")");
}

// A refusal becomes an entry such as "4096 blocks at 00030000h" followed by the drive's answer.
// The caller carries on with the next range, and Finish turns a non-empty list into a failure.
void DiscEraser::OverwriteUntested(std::uint32_t start, std::uint32_t length) {
  if (device_.EraseRange(start, length, false, true)) return;
  refusedUntested_.push_back(std::to_string(length) + " blocks at " + Hex32(start) + " (" +
                             DriveSaid() + ")");
}

bool DiscEraser::CountTracks(std::int64_t& tracks) {
  tracks = device_.CdTrackCount();
  if (tracks > 0) return true;
  // A failed query also counts no tracks: only an empty disc really has none.
  const std::string said = DriveSaid();
  // The first query's answer was saved above because this command can replace it, and the last
  // message must quote the earlier one. Three bytes are needed to read byte 2.
  if (!device_.ReadDiscInformation(256) || device_.LastTransferred() < 3) {
    return Fail("the drive did not tell how many tracks the disc holds (" + DriveSaid() + ")");
  }
  // An empty disc succeeds with no tracks: the callers' loops are then skipped and they go on to
  // the lead-in or management area.
  if ((device_.GetByte(2) & kDiscStatusMask) == 0) return true;
  return Fail("the drive did not tell how many tracks the disc holds (" + said + ")");
}

bool DiscEraser::ReadTrackStart(std::uint32_t track, std::uint32_t& start) {
  // The start address fills bytes 8 to 11, so a reply shorter than 12 bytes is refused rather than
  // read past its end.
  if (!device_.ReadTrackInformation(kTrackByNumber, track, 4096) ||
      device_.LastTransferred() < 12) {
    return Fail("the drive did not tell where track " + std::to_string(track) + " starts (" +
                DriveSaid() + ")");
  }
  start = device_.GetBe32(8);
  return true;
}

bool DiscEraser::ReadLeadInStart(std::int32_t& leadIn) {
  // Bytes 8, 9 and 10 are taken as minute, second and frame of the lead-in start, but only after
  // the reply has passed as an ATIP.
  if (!device_.ReadTocPmaAtip(true, 4, 0, 65534) || !device_.IsAtipReply(11)) {
    return Fail("the drive did not give the disc's ATIP (" + DriveSaid() + ")");
  }
  leadIn = AtapiDevice::MsfToLba(device_.GetByte(8), device_.GetByte(9), device_.GetByte(10));
  return true;
}

bool DiscEraser::ReadBdFormat8(std::uint32_t& a40, std::uint32_t& a48, std::uint32_t& a52) {
  // The last field used fills bytes 52 to 55, hence the minimum of 56.
  if (!device_.ReadDiscStructure(1, 0, 0, 0x08, 4096, 0) || device_.LastTransferred() < 56) {
    return Fail("the drive did not give the disc definition structure (" + DriveSaid() + ")");
  }
  a40 = device_.GetBe32(40);
  // The two sizes are multiplied by 32 to get blocks, so 256 becomes 8192. The product is formed
  // in 64 bits because a field of 0x08000000 would wrap to 0 in 32. If the first size does not
  // fit, the second is not tried and the reason stays that of the first.
  return Fits32(std::int64_t{device_.GetBe32(48)} * 32, "a spare area size", a48) &&
         Fits32(std::int64_t{device_.GetBe32(52)} * 32, "a spare area size", a52);
}

// Callers must do their sums in 64 bits before calling, or the wrap has already happened. An end
// of 1000 less a spare area of 8192 arrives as -7192 and is rejected; `out` then stays unchanged.
bool DiscEraser::Fits32(std::int64_t value, const char* what, std::uint32_t& out) {
  if (value >= 0 && value <= 0xFFFFFFFF) {
    out = static_cast<std::uint32_t>(value);
    return true;
  }
  // A sum or difference that leaves the 32 bits would wrap into some other
  // place on the disc: such an answer counts as a failed read.
  return Fail("the drive's answers give " + std::string(what) + " of " + std::to_string(value) +
              " blocks, which no block address can hold");
}

bool DiscEraser::Finish(bool bd) {
  // Refused ranges end the routine before the eject and the success message, even though the other
  // overwrites went through.
  if (!refusedUntested_.empty()) {
    std::string list;
    for (const auto& range : refusedUntested_) list += (list.empty() ? "" : ", ") + range;
    return Fail("the drive refused to overwrite " + list);
  }
  reporter_.ShowStatus("");
  Range(100);
  const bool ejected = device_.Eject(false);
  // A failed eject does not undo the success. For BD it adds the request to move the tray by hand;
  // for CD and DVD it goes unmentioned.
  if (bd && !ejected) {
    reporter_.ShowInformation(std::string(erase_text::kErased) + "\n" + erase_text::kTrayOutIn);
  } else {
    reporter_.ShowInformation(erase_text::kErased);
  }
  return true;
}

// ---------------------------------------------------------------------------
// CD

bool DiscEraser::QuickEraseCd() {
  if (!ReadyCheck()) return false;
  std::int64_t tracks = 0;
  if (!CountTracks(tracks)) return false;
  reporter_.ShowStatus(erase_text::kErasing);
  // Each track gets 100 steps and the lead-in the last 100, so three tracks give a range of 400.
  Range(tracks * 100 + 100);
  for (std::int64_t i = 1; i <= tracks; ++i) {
    std::uint32_t start = 0;
    if (!ReadTrackStart(static_cast<std::uint32_t>(i), start)) return false;
    if (!OverwriteMsf(static_cast<std::int32_t>(start), kTrackHeadBlocks, 0x00)) return false;
    if (!WaitWhileBecomingReady((i - 1) * 100, false)) return false;
    Position(i * 100);
  }
  Position(tracks * 100);
  std::int32_t leadIn = 0;
  if (!ReadLeadInStart(leadIn)) return false;
  if (!OverwriteMsf(leadIn - kLeadInMargin, static_cast<std::uint32_t>(kCdLeadInEnd - leadIn),
                    0xFF)) {
    return false;
  }
  if (!WaitWhileBecomingReady(tracks * 100, false)) return false;
  Position(tracks * 100 + 100);
  return Finish(false);
}

bool DiscEraser::FullEraseCd() {
  if (!ReadyCheck()) return false;
  std::int64_t end = device_.LastTrackNextWritable();
  if (end == -1) {
    if (!device_.ReadCapacity() || device_.LastTransferred() < 4) {
      return Fail("the drive did not tell how far the disc is recorded (" + DriveSaid() + ")");
    }
    // READ CAPACITY returns the address of the last block, so one is added to get a count: 299999
    // gives 300000. In 64 bits, 0xFFFFFFFF plus one goes to Fits32 as too large instead of
    // wrapping to 0.
    end = std::int64_t{device_.GetBe32(0)} + 1;
  }
  std::uint32_t length = 0;
  if (!Fits32(end, "a recorded end", length)) return false;
  reporter_.ShowStatus(erase_text::kErasing);
  Range(200);
  // The overwrite starts at block 0, so the recorded end serves directly as the length.
  if (!OverwriteMsf(0, length, 0x00)) return false;
  if (!WaitWhileBecomingReady(0, false)) return false;
  Position(100);
  std::int32_t leadIn = 0;
  if (!ReadLeadInStart(leadIn)) return false;
  if (!OverwriteMsf(leadIn - kLeadInMargin, static_cast<std::uint32_t>(kCdLeadInEnd - leadIn),
                    0xFF)) {
    return false;
  }
  if (!WaitWhileBecomingReady(100, false)) return false;
  Position(200);
  return Finish(false);
}

// ---------------------------------------------------------------------------
// DVD

bool DiscEraser::QuickEraseDvd(std::uint8_t mediaType) {
  if (!ReadyCheck()) return false;
  std::int64_t tracks = 0;
  if (!CountTracks(tracks)) return false;
  const auto dataStart = static_cast<std::uint32_t>(device_.DataAreaStart());
  const auto dataEnd = static_cast<std::uint32_t>(device_.DataAreaEnd());
  const bool dualLayerMinus = mediaType == 21 && device_.LayerCount() > 1;
  reporter_.ShowStatus(erase_text::kErasing);
  // Two tracks give 300 steps, or 400 when the middle area of a dual-layer disc of type 21 is
  // overwritten too.
  Range(tracks * 100 + (dualLayerMinus ? 200 : 100));
  for (std::int64_t i = 1; i <= tracks; ++i) {
    std::uint32_t start = 0;
    if (!ReadTrackStart(static_cast<std::uint32_t>(i), start)) return false;
    // The drive reports a track start as a logical address, while the overwrite takes a place on
    // the disc. The data area's bounds are needed for the conversion, so both are read before the
    // first overwrite.
    const std::uint32_t address =
        AtapiDevice::DualLayerAddress(mediaType, dataStart, start, dataEnd);
    if (!Overwrite(address, kTrackHeadBlocks)) return false;
    if (!WaitWhileBecomingReady((i - 1) * 100, false)) return false;
    Position(i * 100);
  }
  Position(tracks * 100);
  // Covers 0x20000 up to but not including 0x30000, so it ends exactly where the data area begins.
  if (!Overwrite(kDvdManagementStart, kDvdManagementBlocks)) return false;
  if (!WaitWhileBecomingReady(tracks * 100, false)) return false;
  Position(tracks * 100 + 100);
  if (dualLayerMinus) {
    if (!Overwrite(kDvdDlMiddleStart, kDvdDlMiddleBlocks)) return false;
    if (!WaitWhileBecomingReady(0, false)) return false;
    Position(tracks * 100 + 200);
  }
  return Finish(false);
}

bool DiscEraser::FullEraseDvd(std::uint8_t mediaType) {
  if (!ReadyCheck()) return false;
  const std::uint32_t last = device_.LastTrackNumber();
  if (!device_.ReadTrackInformation(kTrackByNumber, last, 4096) || device_.LastTransferred() < 16) {
    return Fail("the drive did not tell where the last track ends (" + DriveSaid() + ")");
  }
  std::uint32_t end = 0;
  // Bit 0 of byte 7 says whether the next writable address in bytes 12 to 15 is valid. If it is
  // not, the recorded end comes from the disc's capacity plus one.
  if ((device_.GetByte(7) & 0x01) != 0) {
    end = device_.GetBe32(12);
  } else if (device_.ReadCapacity() && device_.LastTransferred() >= 4) {
    if (!Fits32(std::int64_t{device_.GetBe32(0)} + 1, "a recorded end", end)) return false;
  } else {
    return Fail("the drive did not tell how far the disc is recorded (" + DriveSaid() + ")");
  }
  const bool dualLayerMinus = mediaType == 21 && device_.LayerCount() > 1;
  Range(dualLayerMinus ? 300 : 200);
  reporter_.ShowStatus(erase_text::kErasing);
  // `end` is a logical address counted from 0 and logical block 0 lies at kDvdDataStart, so it is
  // also the number of blocks to overwrite from there.
  if (!Overwrite(kDvdDataStart, end)) return false;
  if (!WaitWhileBecomingReady(0, false)) return false;
  Position(100);
  if (!Overwrite(kDvdManagementStart, kDvdManagementBlocks)) return false;
  if (!WaitWhileBecomingReady(100, false)) return false;
  Position(200);
  if (dualLayerMinus) {
    if (!Overwrite(kDvdDlMiddleStart, kDvdDlMiddleBlocks)) return false;
    if (!WaitWhileBecomingReady(200, false)) return false;
    Position(300);
  }
  return Finish(false);
}

// ---------------------------------------------------------------------------
// BD

bool DiscEraser::QuickEraseBd() {
  device_.TestUnitReady();
  if (!device_.ReadDiscInformation(256) || device_.LastTransferred() < 12) {
    return Fail("the drive did not give the disc information (" + DriveSaid() + ")");
  }
  // The track count is split over two bytes, high part in byte 11 and low part in byte 6: 1 and 44
  // give 300.
  const std::int64_t tracks = device_.GetByte(11) * 256 + device_.GetByte(6);
  const std::uint32_t dds = device_.BdDdsAddress();
  const std::uint32_t lastData = device_.BdLastDataAddress();
  std::uint32_t a40 = 0;
  std::uint32_t a48 = 0;
  std::uint32_t a52 = 0;
  if (!ReadBdFormat8(a40, a48, a52)) return false;
  std::uint32_t end0 = 0;
  // The first layer's end is the last data address less the spare size. 12000000 and 8192 give
  // 11991808; a last address smaller than the spare area fails here.
  if (!Fits32(std::int64_t{lastData} - a48, "an end of the first layer", end0)) return false;
  const std::uint32_t outer = AtapiDevice::DualLayerAddress(kBdKind, dds, a40, end0);
  if (!device_.ReadDiscStructure(1, 0, 0, 0x00, 4096, 0)) {
    return Fail("the drive did not give the disc information structure (" + DriveSaid() + ")");
  }
  // Only a disc with two layers has this far (and needs it).
  const std::uint32_t m140 = device_.LastTransferred() >= 144 ? device_.GetBe32(140) : 0;
  const bool twoLayers = device_.BdLayerField() == 2;
  // Every range of the areas, worked out before the first overwrite.
  std::uint32_t inner = 0, spare = 0, afterEnd0 = 0, middle = 0, afterOuter = 0, outerSpare = 0;
  // A field that makes no sense stops the routine while the disc is still untouched. The inner
  // area runs from kBdInnerStart to just before dds, and a spare size of 8192 gives a spare range
  // of 15744 blocks.
  if (!Fits32(std::int64_t{dds} - kBdInnerStart, "an inner area", inner) ||
      !Fits32(std::int64_t{a48} + kBdSpareBlocks, "a spare area", spare) ||
      !Fits32(std::int64_t{outer} + 1, "an outer area start", afterOuter)) {
    return false;
  }
  // Skipped for one layer, where m140 may be 0 and the middle start would come out as -7552. With
  // two layers that same negative result is the guard against a reply too short to hold the field.
  if (twoLayers &&
      (!Fits32(std::int64_t{end0} + 1, "a second layer start", afterEnd0) ||
       !Fits32(std::int64_t{m140} * 8 - kBdSpareBlocks, "a middle area start", middle) ||
       !Fits32(std::int64_t{a52} + kBdOuterSpare, "an outer spare area", outerSpare))) {
    return false;
  }

  reporter_.ShowStatus(erase_text::kErasing);
  Range(tracks * 100 + (twoLayers ? 400 : 200));
  for (std::int64_t i = 1; i <= tracks; ++i) {
    std::uint32_t start = 0;
    if (!ReadTrackStart(static_cast<std::uint32_t>(i), start)) return false;
    OverwriteUntested(AtapiDevice::DualLayerAddress(kBdKind, dds, start, end0), kBdTrackHeadBlocks);
    if (!WaitWhileBecomingReady((i - 1) * 100, true)) return false;
    Position(i * 100);
  }
  Position(tracks * 100);
  const std::int64_t base = tracks * 100;
  // `at` is the step's offset behind the tracks and must rise by 100 per call to match the range
  // set above. With two tracks, offset 100 moves the bar from 300 to 400. A refused range does not
  // stop the sequence; a failed wait does.
  const auto step = [&](std::uint32_t start, std::uint32_t length, std::int64_t at) {
    OverwriteUntested(start, length);
    if (!WaitWhileBecomingReady(base + at, true)) return false;
    Position(base + at + 100);
    return true;
  };
  if (!step(kBdInnerStart, inner, 0)) return false;
  // The area behind the outer address is overwritten in both cases, but its length comes from a48
  // with one layer and from a52 with two.
  if (!twoLayers) {
    if (!step(afterOuter, spare, 100)) return false;
  } else {
    if (!step(afterEnd0, spare, 100)) return false;
    if (!step(middle, spare, 200)) return false;
    if (!step(afterOuter, outerSpare, 300)) return false;
  }
  return Finish(true);
}

bool DiscEraser::FullEraseBd() {
  // The result is not used: if the drive is still not ready after 60 seconds, the reads that
  // follow decide whether the routine goes on.
  device_.WaitUntilReady(60, kReadyPollMs);
  if (!device_.ReadTrackInformation(kTrackByNumber, device_.LastTrackNumber(), 4096)) {
    return Fail("the drive did not give the last track's information (" + DriveSaid() + ")");
  }
  const std::uint32_t lastData = device_.BdLastDataAddress();
  std::uint32_t a40 = 0;
  std::uint32_t a48 = 0;
  std::uint32_t a52 = 0;
  if (!ReadBdFormat8(a40, a48, a52)) return false;
  reporter_.ShowStatus(erase_text::kErasing);
  Range(100);
  const std::uint8_t layers = device_.BdLayerField();
  std::uint32_t length = 0;
  if (layers == 1) {
    // Counts the blocks from kBdInnerStart through lastData and adds the spare blocks. A last
    // address of 1131071 gives 1000000 + 7552 = 1007552.
    if (!Fits32(std::int64_t{lastData} + 1 - kBdInnerStart + kBdSpareBlocks, "a data zone",
                length)) {
      return false;
    }
  } else if (layers == 2) {
    // With a48 and a52 at 8192 and a40 at 12000000 the sum is 16384 + 12000000 + 8192 + 1211137 =
    // 13235713. Widening the first term keeps the whole sum in 64 bits.
    if (!Fits32(2 * std::int64_t{a48} + a40 + a52 + kBdDualExtra, "a data zone", length)) {
      return false;
    }
  } else {
    return Fail("the drive reported " + std::to_string(layers) +
                " recording layers, so nothing was overwritten");
  }
  OverwriteUntested(kBdInnerStart, length);
  if (!WaitWhileBecomingReady(0, true)) return false;
  Position(100);
  return Finish(true);
}

// ---------------------------------------------------------------------------
// The drive erases by itself

bool DiscEraser::DriveSideErase(bool quick) {
  // Counted in ticks of 250 ms: the quick bar spans 60 seconds and the full one 200. These are
  // estimates for the bar; the drive may take longer.
  const std::int64_t limit = quick ? 240 : 800;
  const std::int64_t threshold = quick ? 190 : 650;
  // Four hours make 57600 ticks. Since `tick` grows on busy answers alone, runs of other answers
  // are limited by PollWhileBusy instead.
  const auto maxTicks = static_cast<std::int64_t>(kBusyLimitSeconds * 1000.0 / kTickMs);
  Range(limit);
  std::int64_t tick = 0;
  std::int64_t otherSince = -1;
  for (;;) {
    const BusyAnswer answer = PollWhileBusy(otherSince);
    if (answer == BusyAnswer::Ready) break;
    if (answer == BusyAnswer::Failed) return false;
    if (tick >= maxTicks) {
      return Fail("the drive was still erasing after " +
                  std::to_string(static_cast<int>(kBusyLimitSeconds / 3600)) + " hours");
    }
    // The pause stands before the `continue` below, so unclear answers are also spaced out instead
    // of flooding the drive with queries.
    waitTimer_.WaitMilliseconds(kTickMs);
    // Answers other than busy are asked again without moving the bar.
    if (answer != BusyAnswer::Busy) continue;
    // Until about 15 seconds of busy answers have passed, the status set by EraseDisc stays up.
    if (tick == 60) reporter_.ShowStatus(erase_text::kErasing);
    if (tick == 360) reporter_.ShowStatus(erase_text::kPleaseWait);
    if (tick > threshold) {
      reporter_.ShowStatus(erase_text::kPleaseWait);
      // The bar stops short of its end while the drive is busy: in a quick erase it reaches 234 of
      // 240 and holds there, so it never looks finished too early.
      if (tick < limit - 5 && position_ < limit - 5) Position(position_ + 1);
    } else {
      Position(tick);
    }
    ++tick;
  }
  return Finish(false);
}

}  // namespace corvantis
