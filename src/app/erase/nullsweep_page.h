#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "app/erase/disc_eraser.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace corvantis {

class AtapiDevice;

// The message boxes the erase page shows; the program uses the standard ones,
// tests answer in their place.
class ErasePrompts {
 public:
  virtual ~ErasePrompts() = default;
  // True when the user agreed.
  virtual bool AskQuestion(const QString& text, QWidget* owner) = 0;
  virtual void ShowError(const QString& text, QWidget* owner) = 0;
  virtual void ShowInformation(const QString& text, QWidget* owner) = 0;
};

// The erase page of the main window ("Nullsweep"): the drive list, the quick
// and full erase buttons, and the explanatory pictures that show while the
// mouse is over a button. The window fills the list, keeps the drive-access
// object whose selected drive is the one erased, and shows the status and
// progress the page reports through its signals.
//
// The erase runs on the window's thread; its waits let the window handle its
// events (the program installs the event hook of the drive layer), and the
// list and both buttons stay disabled until it ends.
class NullsweepPage final : public QWidget, private EraseReporter {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Erase your disc with confidential information";

  explicit NullsweepPage(QWidget* parent = nullptr);
  ~NullsweepPage() override;

  QComboBox* DriveList() const { return cboNullsweepDrive_; }
  QPushButton* QuickEraseButton() const { return cmdQuickErase_; }
  QPushButton* FullEraseButton() const { return cmdFullErase_; }

  // The erase page's drive-access object (not owned); null disables erasing.
  void SetDevice(AtapiDevice* device);
  // Message boxes (not owned); null: the standard ones.
  void SetPrompts(ErasePrompts* prompts) { prompts_ = prompts; }

  // With no drive the list and both buttons are disabled.
  void SetDrivesAvailable(bool available);
  bool Erasing() const { return erasing_; }

  // The erase of the button: quick or full, on the device's selected drive.
  EraseOutcome EraseDisc(bool quick);

 signals:
  void statusChanged(const QString& text);
  // A new range 0..maximum with the position at 0.
  void progressRangeChanged(qint64 maximum);
  void progressChanged(qint64 position);
  // An erase starts (true), before the drive is opened, or has ended (false),
  // after it was closed.
  void erasingChanged(bool erasing);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cmdQuickEraseClick();
  void cmdFullEraseClick();
  void DrawPictures();
  // Shows the pictures of one button and hides the other's.
  void ShowPictures(bool quick);
  void HidePictures(bool quick);
  ErasePrompts& Prompts();

  // EraseReporter
  void ShowStatus(const std::string& text) override;
  void SetProgressRange(std::int64_t maximum) override;
  void SetProgressPosition(std::int64_t position) override;
  bool AskQuestion(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  void SetControlsEnabled(bool enabled) override;

  QComboBox* cboNullsweepDrive_;
  QPushButton* cmdQuickErase_;
  QPushButton* cmdFullErase_;
  QLabel* imgQuickErase_;
  QLabel* imgQuickEraseText_;
  QLabel* imgFullErase_;
  QLabel* imgFullEraseText_;
  AtapiDevice* device_ = nullptr;
  ErasePrompts* prompts_ = nullptr;
  bool drivesAvailable_ = false;
  bool erasing_ = false;
  bool picturesDrawn_ = false;
};

}  // namespace corvantis
