#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "label/label_disc_check.h"
#include "label/label_disc_info.h"

class QCheckBox;
class QComboBox;

namespace corvantis {

class DriveLists;
class WindowPrompts;

// The label editor as the Glyphring page opens it. The editor window
// implements it; tests put a fake in its place.
class LabelEditorHost {
 public:
  virtual ~LabelEditorHost() = default;
  // Opens the editor for the disc the page measured and returns when it
  // closes: enables its Burn button, empties its label text, applies `disc`
  // (not layout only) and shows the editor modally. `disc.Drive` is open
  // (the label drive) and stays open until this returns; `disc.PollDrive`
  // is the drive-access object for the editor's polling.
  virtual void ShowEditor(const LabelDiscInfo& disc) = 0;
  // Debug mode: shows the editor modally without any disc check and without
  // handing over a record; returns when it closes.
  virtual void ShowEditorWithoutDisc() = 0;
  // Hides the editor (the Preview box was unchecked).
  virtual void HideEditor() = 0;
  // Whether a label burn runs in the editor.
  virtual bool BurnRunning() const { return false; }
  // The program is asked to end: a running burn is asked to stop at its next
  // safe point, without a question, and `ended` is called on the window's
  // thread once the worker has ended (at once when no burn runs).
  virtual void StopBurn(std::function<void()> ended) { ended(); }
};

// Page 1 of the main window, "Burn a Label/Image for your disc": the list of
// Glyphring-ready drives and the Preview box that checks the disc in the
// chosen drive and opens the label editor for it. Ctrl held while the box is
// checked opens the editor without any check ("Debug mode activated.").
//
// The checks run on the window's thread and their status texts and error
// boxes let events run: while they run and while the editor is open the page
// reports itself busy (busyChanged), and the window leaves the label drive
// and the polling drive alone (no rescan, no drive change, no detector).
class GlyphringPage final : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Burn a Label/Image for your disc";
  static constexpr const char* kCheckingText = "Checking disc ...";
  static constexpr const char* kEditorLoadedText = "Glyphring editor loaded";
  static constexpr const char* kDebugModeText = "Debug mode activated.";

  explicit GlyphringPage(QWidget* parent = nullptr);
  ~GlyphringPage() override;

  QComboBox* DriveList() const { return cboGlyphringDrive_; }
  QCheckBox* PreviewBox() const { return chkGlyphringPreview_; }

  // The window's drive objects and message boxes (not owned).
  void SetDrives(DriveLists* drives) { drives_ = drives; }
  void SetPrompts(WindowPrompts* prompts) { prompts_ = prompts; }
  // The editor the Preview box opens (not owned); without one the box is off.
  void SetEditor(LabelEditorHost* editor);
  LabelEditorHost* Editor() const { return editor_; }
  // With no Glyphring-ready drive the list and the box are off.
  void SetDrivesAvailable(bool available);
  // While an erase runs the box is off: the erase may be using the drive.
  void SetEraseRunning(bool running);

  // The checks run or the editor is open.
  bool Busy() const { return busy_; }
  // What the last checks decided (Accepted after the editor was shown).
  const LabelDiscCheck& LastCheck() const { return lastCheck_; }

  // The Preview box's click: `checked` is the box's new state, `ctrlHeld`
  // whether Ctrl was down.
  void chkGlyphringPreviewClick(bool checked, bool ctrlHeld);

 signals:
  void statusChanged(const QString& text);
  // The page starts using the label drive (true), before it is opened, or
  // has stopped (false), after it was closed and the editor is shut.
  void busyChanged(bool busy);

 private:
  void OpenEditorWithoutChecks();
  void CheckDiscAndOpenEditor();
  void Refuse(const QString& text);
  void UpdateEnabled();

  QComboBox* cboGlyphringDrive_;
  QCheckBox* chkGlyphringPreview_;
  DriveLists* drives_ = nullptr;
  WindowPrompts* prompts_ = nullptr;
  LabelEditorHost* editor_ = nullptr;
  LabelDiscCheck lastCheck_;
  bool drivesAvailable_ = false;
  bool eraseRunning_ = false;
  bool busy_ = false;
};

}  // namespace corvantis
