#pragma once

#include <QProxyStyle>

namespace corvantis {

// Fusion draws a group box's frame from a picture. Reading it makes Qt's
// image reader load every image-format plugin (and the JPEG library) in the
// middle of the window's first paint: time and about 0.6 MiB for one rounded
// rectangle. This style draws the same frame with the painter.
class GroupFrameStyle final : public QProxyStyle {
 public:
  // Over a new Fusion style.
  GroupFrameStyle();
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Puts GroupFrameStyle over the application's style when that is Fusion;
// any other style draws its frames its own way and is left as it is.
void DrawGroupFramesWithPainter();

}  // namespace corvantis
