#include "common/task_dialog_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvantis {
namespace {

// Maps unit coordinates (0..1 across the box) to the box.
QPointF At(const QRectF& box, double x, double y) {
  return {box.left() + x * box.width(), box.top() + y * box.height()};
}

void PaintDisc(QPainter& painter, const QRectF& box, QColor light, QColor dark) {
  const QRectF disc = box.adjusted(box.width() * 0.04, box.height() * 0.04, -box.width() * 0.04,
                                   -box.height() * 0.04);
  QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
  fill.setColorAt(0, light);
  fill.setColorAt(1, dark);
  painter.setBrush(fill);
  painter.setPen(QPen(dark.darker(125), box.width() * 0.04));
  painter.drawEllipse(disc);
}

void PaintInformation(QPainter& painter, const QRectF& box) {
  PaintDisc(painter, box, QColor(0x5c, 0xa8, 0xf0), QColor(0x17, 0x65, 0xc0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  const double w = box.width();
  painter.drawEllipse(At(box, 0.5, 0.29), w * 0.08, w * 0.08);
  const QRectF bar(At(box, 0.43, 0.42), At(box, 0.57, 0.77));
  painter.drawRoundedRect(bar, w * 0.03, w * 0.03);
}

void PaintError(QPainter& painter, const QRectF& box) {
  PaintDisc(painter, box, QColor(0xf2, 0x6b, 0x5e), QColor(0xc0, 0x22, 0x18));
  painter.setPen(QPen(Qt::white, box.width() * 0.12, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(At(box, 0.34, 0.34), At(box, 0.66, 0.66));
  painter.drawLine(At(box, 0.66, 0.34), At(box, 0.34, 0.66));
}

void PaintWarning(QPainter& painter, const QRectF& box) {
  const double w = box.width();
  QPainterPath triangle;
  triangle.moveTo(At(box, 0.5, 0.07));
  triangle.lineTo(At(box, 0.96, 0.9));
  triangle.lineTo(At(box, 0.04, 0.9));
  triangle.closeSubpath();
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0, QColor(0xff, 0xe0, 0x6a));
  fill.setColorAt(1, QColor(0xf2, 0xa9, 0x00));
  painter.setBrush(fill);
  painter.setPen(
      QPen(QColor(0xb0, 0x78, 0x00), w * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(triangle);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x33, 0x26, 0x00));
  QPainterPath mark;
  mark.moveTo(At(box, 0.44, 0.34));
  mark.lineTo(At(box, 0.56, 0.34));
  mark.lineTo(At(box, 0.535, 0.64));
  mark.lineTo(At(box, 0.465, 0.64));
  mark.closeSubpath();
  painter.drawPath(mark);
  painter.drawEllipse(At(box, 0.5, 0.76), w * 0.065, w * 0.065);
}

}  // namespace

void PaintStatusImage(QPainter& painter, const QRectF& box, TaskDialogImage image) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  switch (image) {
    case TaskDialogImage::Information:
      PaintInformation(painter, box);
      break;
    case TaskDialogImage::Error:
      PaintError(painter, box);
      break;
    case TaskDialogImage::Warning:
      PaintWarning(painter, box);
      break;
  }
  painter.restore();
}

void PaintExpandArrow(QPainter& painter, const QRectF& box, ExpandArrowPicture picture) {
  const bool hot = picture == ExpandArrowPicture::Image2 || picture == ExpandArrowPicture::Image4;
  const bool opens = picture == ExpandArrowPicture::Image1 || picture == ExpandArrowPicture::Image2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double w = box.width();
  const QRectF disc = box.adjusted(w * 0.05, w * 0.05, -w * 0.05, -w * 0.05);
  QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
  fill.setColorAt(0, hot ? QColor(0xe8, 0xf4, 0xff) : QColor(0xff, 0xff, 0xff));
  fill.setColorAt(1, hot ? QColor(0xbf, 0xe0, 0xff) : QColor(0xe4, 0xe4, 0xe4));
  painter.setBrush(fill);
  painter.setPen(QPen(hot ? QColor(0x33, 0x99, 0xff) : QColor(0x9a, 0x9a, 0x9a), w * 0.06));
  painter.drawEllipse(disc);

  // A chevron pointing down opens the details, one pointing up closes them.
  const double tip = opens ? 0.64 : 0.36;
  const double base = opens ? 0.40 : 0.60;
  QPainterPath chevron;
  chevron.moveTo(At(box, 0.30, base));
  chevron.lineTo(At(box, 0.50, tip));
  chevron.lineTo(At(box, 0.70, base));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(hot ? QColor(0x1c, 0x5f, 0xa8) : QColor(0x4a, 0x4a, 0x4a), w * 0.11,
                      Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(chevron);
  painter.restore();
}

}  // namespace corvantis
