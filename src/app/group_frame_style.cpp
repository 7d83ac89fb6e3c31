#include "app/group_frame_style.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace corvantis {
namespace {

// Fusion's space above the frame.
constexpr int kFrameTopMargin = 3;

}  // namespace

GroupFrameStyle::GroupFrameStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void GroupFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
  if (element != PE_FrameGroupBox) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // Where Fusion puts it: below the title line unless there is neither a
  // title nor a check box.
  int top = kFrameTopMargin;
  const auto* box = qobject_cast<const QGroupBox*>(widget);
  if (box == nullptr || box->isCheckable() || !box->title().isEmpty()) {
    top += qMax(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                option->fontMetrics.height());
  }
  // Fusion's picture: a faint grey line with rounded corners one pixel in from
  // the top and left, a darker shade just inside it, the inside barely darker.
  const QRectF line = QRectF(option->rect.adjusted(0, top, 0, 0)).adjusted(1.5, 1.5, -0.5, -0.5);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QColor(117, 117, 117, 50));
  painter->setBrush(QColor(0, 0, 0, 3));
  painter->drawRoundedRect(line, 1.5, 1.5);
  painter->setPen(QColor(0, 0, 0, 4));
  painter->setBrush(Qt::NoBrush);
  painter->drawRoundedRect(line.adjusted(1, 1, -1, -1), 1, 1);
  painter->restore();
}

void DrawGroupFramesWithPainter() {
  if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
    return;
  QApplication::setStyle(new GroupFrameStyle);
}

}  // namespace corvantis
