#pragma once

#include "common/task_dialog_layout.h"
#include "common/task_dialog_pictures.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvantis {

// The font every message text is set in.
inline constexpr char kMessageFontName[] = "Segoe UI";
inline constexpr double kMessageFontSize = 8;

// The program's own message window: borderless, always on top, centred on the
// screen, with a coloured caption bar for the title, a status picture, the
// message, an optional details text opened and closed by an arrow button, an
// optional footer line and OK and/or Cancel. Dragging anywhere on its
// background with the left button moves it. Show it with exec(); GetResult()
// then gives 1 for OK and 2 for Cancel. Escape or closing the window gives 2
// when the box shows Cancel (a question is never confirmed that way), else 1.
//
// Its controls carry these object names: advMessage (background), lblTitle,
// imgInfo, imgError, imgWarning, lblMasterMessage, memExpand, pnlExpand,
// imgExpand, lblExpandControlMessage, cmdCancel, cmdOK, lblFooterMessage.
class TTaskMessageDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TTaskMessageDialog(QWidget* owner = nullptr);

  // Each setter hides its part for an empty text; otherwise it sets the font
  // and the text and shows it.
  void SetTitle(const QString& text, const QString& fontName, double fontSize);
  void SetMasterMessage(const QString& text, const QString& fontName, double fontSize);
  void SetExpandControlMessage(const QString& text, const QString& fontName, double fontSize);
  // Also sets the height: the footer line below the button strip, or none.
  void SetFooterMessage(const QString& text, const QString& fontName, double fontSize);
  // An empty text hides the arrow and its caption, so the details cannot open.
  void SetExpandText(const QString& text, const QString& fontName, double fontSize);
  // TaskDialogIcon: 0 warning, 1 error, any other information.
  void SetIconKind(int iconCode);
  // TaskDialogButtons: 2 Cancel, 3 OK and Cancel, any other OK.
  void SetButtons(int buttonsCode);

  void CollapseDetails();
  void ExpandDetails();
  int GetResult() const { return result_; }

  // Title, message, details caption, details text and footer in one go, with
  // the picture and buttons of each kind of box.
  void PresetInformation(const QString& title, const QString& message,
                         const QString& expanderCaption, const QString& expanderText,
                         const QString& footer);
  void PresetError(const QString& title, const QString& message, const QString& expanderCaption,
                   const QString& expanderText, const QString& footer);
  void PresetWarning(const QString& title, const QString& message, const QString& expanderCaption,
                     const QString& expanderText, const QString& footer);
  void PresetQuestion(const QString& title, const QString& message, const QString& expanderCaption,
                      const QString& expanderText, const QString& footer);

  const TaskDialogLayout& layout() const { return layout_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the window's close button end up here.
  void reject() override;

 private:
  void Preset(TaskDialogPreset preset, const QString& title, const QString& message,
              const QString& expanderCaption, const QString& expanderText, const QString& footer);
  void ApplyLayout();
  void SetArrowPictures(ExpandArrowPicture normal, ExpandArrowPicture hot);

  void imgExpandClick();
  void cmdOKClick();
  void cmdCancelClick();

  TaskDialogLayout layout_;
  int result_ = kTaskDialogResultOk;
  bool cancelOffered_ = false;

  QWidget* advMessage_;
  QLabel* lblTitle_;
  QWidget* imgInfo_;
  QWidget* imgError_;
  QWidget* imgWarning_;
  QLabel* lblMasterMessage_;
  QPlainTextEdit* memExpand_;
  QWidget* pnlExpand_;
  QWidget* imgExpand_;
  QLabel* lblExpandControlMessage_;
  QPushButton* cmdCancel_;
  QPushButton* cmdOK_;
  QLabel* lblFooterMessage_;
};

}  // namespace corvantis
