#include "common/borderless_parts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace corvantis {

FramedPanel::FramedPanel(QWidget* parent, QColor fill, QColor border, int captionBarHeight)
    : QWidget(parent), fill_(fill), border_(border), captionBarHeight_(captionBarHeight) {}

void FramedPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fill_);
  if (captionBarHeight_ > 0) {
    painter.fillRect(QRect(1, 1, width() - 2, captionBarHeight_), kDialogCaptionBarColour);
  }
  painter.setPen(border_);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

BodyDrag::BodyDrag(QWidget* window, QWidget* body) : QObject(body), window_(window) {
  body->installEventFilter(this);
}

void BodyDrag::MouseDown(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QWindow* handle = window_->windowHandle();
  if (handle != nullptr && handle->startSystemMove()) return;
  dragging_ = true;
  offset_ = event->globalPosition().toPoint() - window_->pos();
}

bool BodyDrag::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parent()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      MouseDown(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (dragging_ && (mouse->buttons() & Qt::LeftButton)) {
        window_->move(mouse->globalPosition().toPoint() - offset_);
      }
      return true;
    }
    case QEvent::MouseButtonRelease:
      dragging_ = false;
      return true;
    default:
      return false;
  }
}

void CentreOnScreen(QWidget* window) {
  QScreen* target =
      window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (target != nullptr)
    window->move(target->availableGeometry().center() - window->rect().center());
}

}  // namespace corvantis
