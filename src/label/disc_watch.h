// The label editor's watch over its drive while it is open: one tick a second
// notices an opened tray, a drive that is spinning up, the same disc put back,
// another disc (asked about, then checked) and an empty drive, and tells the
// editor what to show through DiscWatchView. No window in here: the editor
// implements the view and runs Tick from its polling timer.
#pragma once

#include <string>

#include "label/label_disc_info.h"

namespace corvantis {

// Numbers of the texts the watch shows, in the editor's language table.
namespace watch_text {
inline constexpr int kNone = 0;             // an empty status text
inline constexpr int kDriveNotReady = 62;   // "Drive is not ready"
inline constexpr int kNoMedia = 63;         // "Warning: No media detected, label setting will be reset."
inline constexpr int kResetPreview = 64;    // "NOTE: Original target disc is no longer present, reset preview ?"
inline constexpr int kNotEnoughRoom = 65;   // "Error: There is not enough free size to create Glyphring image."
inline constexpr int kFinalized = 66;       // "Error: Target disc was finalized! Can not create Glyphring image."
inline constexpr int kNotSupported = 67;    // "Current media is not supported by Glyphring. Please reset your design."
}  // namespace watch_text

// What the watch needs of the editor window.
class DiscWatchView {
 public:
  virtual ~DiscWatchView() = default;

  // The disc the editor designs for (its `Disc`); the watch reads its drive
  // references and compares a disc found in the drive with it.
  virtual const LabelDiscInfo& CurrentDisc() const = 0;

  virtual bool BurnEnabled() const = 0;
  virtual void SetBurnEnabled(bool enabled) = 0;
  // Status panel 0: the text of `textNumber`, or empty for watch_text::kNone.
  virtual void SetStatusText(int textNumber) = 0;
  // Status panel 2: the short media name; an empty text empties the panel.
  virtual void SetMediaName(const std::string& name) = 0;
  // The hourglass (true) or the normal cursor.
  virtual bool BusyCursor() const = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // Modal question with OK and Cancel; true for OK.
  virtual bool AskQuestion(int textNumber) = 0;
  // Modal error box.
  virtual void ShowError(int textNumber) = 0;

  // A new disc qualified and the user agreed: empty the label text, apply the
  // disc (full, then layout only), draw the preview afresh for it. The
  // editor's `Disc` becomes `disc`.
  virtual void TakeDisc(const LabelDiscInfo& disc) = 0;
  // After a refused or missing disc: empty the label text and apply `disc`
  // (the old disc with the new capacity and next writable address 0), not
  // layout only. The editor's `Disc` becomes `disc`.
  virtual void ResetDisc(const LabelDiscInfo& disc) = 0;
  // Starts the CD-R contrast notice that follows a disc change (10 ms later).
  virtual void ArmContrastNotice() = 0;
};

// What one tick did.
enum class DiscWatchStep {
  Busy,            // a tick was already running, or the editor has no drive: nothing done
  TrayOpen,        // Burn off, panels emptied, the disc will be compared again
  NotReady,        // spinning up or unit attention: hourglass
  Ready,           // ready, nothing to compare (already compared, or Burn is on)
  SameDisc,        // the disc came back: Burn on
  Declined,        // another disc, the user kept the design: Burn stays off
  NotSupported,    // another disc that takes no label (text 67), design reset
  Finalized,       // another disc, closed (text 66), design reset
  NotEnoughRoom,   // another disc, too full (text 65), design reset
  Taken,           // another disc, taken: Burn on
  NoDisc,          // the drive is empty (text 63), design reset
};

class DiscWatch {
 public:
  explicit DiscWatch(DiscWatchView& view) : view_(view) {}

  // One poll of the editor's polling drive. The editor's timer stops before it
  // and starts again after it; the boxes it shows let events run, and a tick
  // that arrives meanwhile does nothing (Busy).
  DiscWatchStep Tick();

  // The Burn button's comparison flag (its Tag): 0 after the tray was seen
  // open, 1 once the disc in the drive has been compared.
  int BurnTag() const { return burnTag_; }
  void SetBurnTag(int tag) { burnTag_ = tag; }
  // The disc the last comparison read (the editor's `NewDisc`).
  const LabelDiscInfo& NewDisc() const { return newDisc_; }
  bool Ticking() const { return ticking_; }

 private:
  DiscWatchStep Poll(AtapiDevice& pollDrive);
  DiscWatchStep Compare();
  DiscWatchStep Reset(DiscWatchStep step, int textNumber);

  DiscWatchView& view_;
  LabelDiscInfo newDisc_;
  int burnTag_ = 0;
  bool ticking_ = false;
};

}  // namespace corvantis
