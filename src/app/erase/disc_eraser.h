#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/hi_timer.h"

namespace corvantis {

// Texts the erase shows, as the user reads them.
namespace erase_text {
inline constexpr const char* kChecking = "Checking disc ...";
inline constexpr const char* kErasing = "Erasing ...";
inline constexpr const char* kPleaseWait = "Please wait ...";
inline constexpr const char* kQuestion = "Do you really want to erase your disc ?";
inline constexpr const char* kNotRecordable = "Nullsweep is only for recordable disc.";
inline constexpr const char* kNoMedia = "Media not present.";
inline constexpr const char* kNotSupported = "Your drive may not support this feature.";
inline constexpr const char* kErased = "The disc has been erased successfully !";
inline constexpr const char* kTrayOutIn = "Please tray out/in to refresh the computer";
inline constexpr const char* kNotFinished = "The erase did not finish";
inline constexpr const char* kMayBeReadable = "The disc may still be readable.";
}  // namespace erase_text

// Where the erase reports to and whom it asks. The window maps this onto its
// status bar, progress panel and message boxes; the command-line tool onto a
// progress bar and a prompt. Every call comes from the thread running the erase.
class EraseReporter {
 public:
  virtual ~EraseReporter() = default;
  // Status line text; empty clears it.
  virtual void ShowStatus(const std::string& text) = 0;
  // A new progress range 0..maximum with the position at 0.
  virtual void SetProgressRange(std::int64_t maximum) = 0;
  virtual void SetProgressPosition(std::int64_t position) = 0;
  // True when the user agrees.
  virtual bool AskQuestion(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // Lines are separated by '\n'.
  virtual void ShowInformation(const std::string& text) = 0;
  // Disables (false) the controls that could start another erase, or enables them.
  virtual void SetControlsEnabled(bool enabled) { (void)enabled; }
};

// How an erase ended.
enum class EraseOutcome : std::uint8_t {
  Erased,            // every overwrite accepted; the success message was shown
  NotRecordable,     // the disc is not write-once (or not known)
  NoMedium,          // no disc in the drive
  NotSupported,      // the drive has neither erase command
  Cancelled,         // the user said no
  DriveUnavailable,  // the drive could not be opened
  Failed,            // the erase started but did not finish
};

// Short English name of an outcome ("erased", "not-recordable", ...).
const char* OutcomeName(EraseOutcome outcome);

// Which erase routines a media type code gets.
enum class EraseFamily : std::uint8_t { None, Cd, Dvd, Bd };
EraseFamily EraseFamilyOf(std::uint8_t mediaType);

// The Nullsweep erase on the selected drive of one drive-access object: checks
// the disc, asks, and overwrites it by the drive's vendor erase commands, or
// lets the drive erase by itself when it has only the self-erase command.
//
// The waits sleep on the device's clock in short slices and let the program
// handle its events between them (see event_hook.h), so a window stays alive
// and an erase in virtual time runs at once.
class DiscEraser {
 public:
  // Longest time one overwrite may keep the drive busy before the erase gives up.
  static constexpr double kBusyLimitSeconds = 4.0 * 3600.0;
  // Ready check before an erase: time-out and poll interval.
  static constexpr int kReadySeconds = 120;
  static constexpr int kReadyPollMs = 300;

  DiscEraser(AtapiDevice& device, EraseReporter& reporter);

  // The whole flow on the drive the device has selected: open, classify, ask,
  // erase, close. Every path ends with the drive closed, the status cleared and
  // the controls enabled again.
  EraseOutcome EraseDisc(bool quick);

  // The routines, on the open drive. Each returns whether it finished; on
  // false FailureReason() tells why, and nothing has been shown.
  bool QuickEraseCd();
  bool FullEraseCd();
  bool QuickEraseDvd(std::uint8_t mediaType);
  bool FullEraseDvd(std::uint8_t mediaType);
  bool QuickEraseBd();
  bool FullEraseBd();
  bool DriveSideErase(bool quick);

  const std::string& FailureReason() const { return failure_; }
  // The message shown when a routine did not finish.
  std::string FailureMessage() const;

 private:
  // One answer to TEST UNIT READY while the drive works on a long command.
  enum class BusyAnswer : std::uint8_t {
    Ready,   // done
    Busy,    // 2/04: still at work
    Other,   // another answer; the drive may still be at work
    Failed,  // an error of the medium or the drive, the disc gone, or no
             // ready answer in time: the reason is set
  };

  bool Fail(std::string reason);
  bool ReadyCheck();
  // TEST UNIT READY until the drive leaves 2/04, with the bar at base + progress.
  // `bd`: progress from a REQUEST SENSE, else from the TEST UNIT READY sense.
  // Only a ready answer ends the wait: an error of the medium or the drive
  // (sense key 3 or 4) fails it, and after any other answer the drive is
  // asked again, never given the next command while it may still be busy.
  bool WaitWhileBecomingReady(std::int64_t base, bool bd);
  // Sends TEST UNIT READY and sorts the answer. `otherSince` holds when the
  // answers that were neither ready nor busy began (-1: the last was busy).
  BusyAnswer PollWhileBusy(std::int64_t& otherSince);
  // The number of recorded tracks of a CD or DVD. A count of 0 is believed
  // only for a disc that reads as empty.
  bool CountTracks(std::int64_t& tracks);
  // An overwrite whose refusal ends the routine.
  bool Overwrite(std::uint32_t start, std::uint32_t length);
  bool OverwriteMsf(std::int32_t start, std::uint32_t length, std::uint8_t selector);
  // An overwrite whose refusal does not stop the routine; it is remembered and
  // keeps the routine from reporting success.
  void OverwriteUntested(std::uint32_t start, std::uint32_t length);
  bool ReadTrackStart(std::uint32_t track, std::uint32_t& start);
  bool ReadLeadInStart(std::int32_t& leadIn);
  bool ReadBdFormat8(std::uint32_t& a40, std::uint32_t& a48, std::uint32_t& a52);
  // `value`, worked out from the drive's fields, as a block address or count;
  // false (the routine fails, naming `what`) when it does not fit 32 bits.
  bool Fits32(std::int64_t value, const char* what, std::uint32_t& out);
  // The routine's last step: eject and the success message, or the failure
  // when an untested overwrite was refused.
  bool Finish(bool bd);

  void Range(std::int64_t maximum);
  void Position(std::int64_t position);
  std::string DriveSaid() const;

  AtapiDevice& device_;
  EraseReporter& reporter_;
  HiTimer waitTimer_;
  std::int64_t position_ = 0;
  std::string failure_;
  std::vector<std::string> refusedUntested_;
};

}  // namespace corvantis
