#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace corvantis {

// The erase page: the drive list and the quick and full erase buttons with
// their explanatory pictures. The main window fills the list (see DriveLists)
// and tells the page whether it has drives.
class ErasePage : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "Erase your disc with confidential information";

  explicit ErasePage(QWidget* parent = nullptr);

  QComboBox* DriveList() const { return driveList_; }
  QPushButton* QuickEraseButton() const { return quickErase_; }
  QPushButton* FullEraseButton() const { return fullErase_; }

  // With no drive the list and both buttons are disabled.
  void SetDrivesAvailable(bool available);

 private:
  QComboBox* driveList_;
  QPushButton* quickErase_;
  QPushButton* fullErase_;
};

}  // namespace corvantis
