#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QWidget>

class QMouseEvent;

namespace corvantis {

// The parts the program's borderless dialogs share: their colours, the framed
// panels they are made of, dragging by the body and centring on the screen.

inline const QColor kDialogCaptionBarColour{51, 153, 255};
inline const QColor kDialogBorderColour{160, 160, 160};
inline const QColor kDialogStripColour{240, 240, 240};
inline const QColor kDialogStripBorderColour{213, 213, 213};

// A filled panel with a 1-pixel border and, optionally, a caption bar of that
// height across its top.
class FramedPanel : public QWidget {
 public:
  FramedPanel(QWidget* parent, QColor fill, QColor border, int captionBarHeight = 0);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor border_;
  int captionBarHeight_;
};

// Lets a borderless window be dragged by its body with the left button: the
// window system moves it as by a caption where it can; elsewhere the window
// follows the mouse. It takes the body's own presses, moves and releases
// (children that handle their mouse themselves keep theirs). Owned by the body.
class BodyDrag : public QObject {
 public:
  BodyDrag(QWidget* window, QWidget* body);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MouseDown(QMouseEvent* event);

  QWidget* window_;
  bool dragging_ = false;
  QPoint offset_;
};

// Moves a window to the centre of the available area of its screen (or of the
// primary screen).
void CentreOnScreen(QWidget* window);

}  // namespace corvantis
