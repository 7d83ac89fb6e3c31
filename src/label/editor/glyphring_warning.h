#pragma once

#include <QDialog>
#include <QString>
#include <QStringView>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace corvantis {

class SettingsStore;

// Where the label editor keeps what the user has acknowledged (current user's
// hive), and the two flags: 1 once the notice has been acknowledged; any other
// value, a value of the other type, none, or a store that cannot be read shows
// the notice again.
inline constexpr QStringView kGlyphringSettingsKey = u"\\SOFTWARE\\GLYPHRING";
inline constexpr QStringView kInformedCopyDiscValue = u"Informed_CopyDisc";
inline constexpr QStringView kInformedCloseDiscValue = u"Informed_CloseDisc";

// The notices the editor shows when it opens, in the order it shows them.
enum class StartupNotice {
  CopyDisc,   // the notice dialog, kind 0: labels cannot be copied (text 31)
  CloseDisc,  // the notice dialog, kind 1: the burn closes the disc (text 74)
  Contrast,   // a warning box: CD-R dye of class 2 gives little contrast (text 30)
};

// The notice dialog's kind: 0 the copy notice, 1 the close notice.
enum class NoticeKind : int { CopyDisc = 0, CloseDisc = 1 };

// True when the flag of the kind's notice reads 1.
bool IsInformed(const SettingsStore& store, NoticeKind kind);

// Which notices an opening of the editor shows, in order: the copy notice
// unless its flag is 1, the close notice unless its flag is 1, the contrast
// notice when the disc's dye class is 2.
std::vector<StartupNotice> StartupNotices(const SettingsStore& store, int dyeClass);

// Shows the notices of StartupNotices one after the other, each modal and owned
// by `owner`: the notice dialog for the first two, ShowWarning with text 30 for
// the contrast. Returns false without showing anything when called again while
// its notices are still open (their boxes dispatch events).
bool ShowStartupNotices(SettingsStore& store, int dyeClass, QWidget* owner);

// The notice dialog: borderless, 431 x 177 pixels, centred on the screen, with
// a caption bar titled "Notice", a warning picture, the message
// (lblMasterMessage, word-wrapped) and a bottom strip with the check box
// chkInformed and the button cmdOK. Its texts come from the selected language
// each time it is shown; the title stays English. OK with chkInformed ticked
// writes the kind's flag as 1; OK without the tick, Escape or closing writes
// nothing. Dragging its body with the left button moves it.
//
// Object names: advMessage (body), lblTitle, imgWarning, lblMasterMessage,
// pnlBottom, chkInformed, cmdOK.
class TGlyphringWarning : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 431;
  static constexpr int kHeight = 177;

  explicit TGlyphringWarning(SettingsStore& store, QWidget* owner = nullptr);

  NoticeKind kind() const { return kind_; }
  void SetKind(NoticeKind kind) { kind_ = kind; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void cmdOKClick();

  SettingsStore& store_;
  NoticeKind kind_ = NoticeKind::CopyDisc;
  QWidget* advMessage_ = nullptr;
  QLabel* lblMasterMessage_ = nullptr;
  QCheckBox* chkInformed_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
};

}  // namespace corvantis
