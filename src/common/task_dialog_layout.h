#pragma once

#include <QRect>

namespace corvantis {

// Answers of the message dialog.
inline constexpr int kTaskDialogResultOk = 1;
inline constexpr int kTaskDialogResultCancel = 2;

// The status picture a TaskDialogIcon code chooses: 0 warning, 1 error, any
// other value information.
enum class TaskDialogImage { Warning, Error, Information };
TaskDialogImage ImageForIconCode(int iconCode);

// The buttons a TaskDialogButtons code shows: 2 Cancel alone, 3 OK and Cancel,
// any other value OK alone.
struct TaskDialogButtonSet {
  bool ok;
  bool cancel;
  bool operator==(const TaskDialogButtonSet&) const = default;
};
TaskDialogButtonSet ButtonsForCode(int buttonsCode);

// The four ready-made boxes: the icon code each applies and whether it shows
// Cancel. They leave OK as it is (shown).
enum class TaskDialogPreset { Information, Error, Warning, Question };
struct TaskDialogPresetChoice {
  int iconCode;
  bool cancelShown;
  bool operator==(const TaskDialogPresetChoice&) const = default;
};
TaskDialogPresetChoice ChoiceForPreset(TaskDialogPreset preset);

// Where the message dialog's parts sit, in the dialog's client coordinates, and
// how they move when the footer or the details area comes and goes. Starts as a
// newly created dialog: details closed, no footer, the height cut to the button
// strip.
class TaskDialogLayout {
 public:
  // The design: client area and the parts whose place changes.
  static constexpr int kWidth = 379;
  static constexpr int kDesignHeight = 234;
  static constexpr QRect kDesignMessage{56, 44, 313, 37};
  static constexpr QRect kDesignDetails{56, 88, 313, 73};
  static constexpr QRect kDesignButtonStrip{1, 167, 376, 39};
  static constexpr QRect kDesignFooter{7, 213, 346, 13};

  TaskDialogLayout();

  // From the top of the details box to the top of the button strip (79).
  int DetailsHeight() const { return detailsHeight_; }
  // The room below the button strip that holds the footer (31).
  int FooterGap() const { return footerGap_; }

  int clientHeight() const { return clientHeight_; }
  bool detailsOpen() const { return detailsOpen_; }
  QRect message() const { return message_; }
  QRect details() const { return details_; }
  QRect buttonStrip() const { return buttonStrip_; }
  QRect footer() const { return footer_; }

  // The client height for a footer line (bottom of the strip + FooterGap) or
  // none (bottom of the strip + 2).
  void SetFooterShown(bool shown);
  // Close or open the details area: the strip and the footer move up or down by
  // DetailsHeight and the dialog shrinks or grows by as much. Nothing happens
  // when the area is already in that state.
  void CollapseDetails();
  void ExpandDetails();
  // Makes room for a message taller than its line box: everything below the
  // message moves down by the extra height (and back up for a shorter one).
  void SetMessageTextHeight(int height);

 private:
  void MoveBelowMessage(int dy);

  int detailsHeight_;
  int footerGap_;
  int clientHeight_;
  bool detailsOpen_ = true;
  QRect message_ = kDesignMessage;
  QRect details_ = kDesignDetails;
  QRect buttonStrip_ = kDesignButtonStrip;
  QRect footer_ = kDesignFooter;
};

}  // namespace corvantis
