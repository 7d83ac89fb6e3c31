#pragma once

#include "common/task_dialog_layout.h"

#include <QRectF>

class QPainter;

namespace corvantis {

// The message dialog's pictures, drawn as shapes so that they stay sharp at any
// screen scale.

// A status picture (information, error, warning) filling `box`.
void PaintStatusImage(QPainter& painter, const QRectF& box, TaskDialogImage image);

// The four pictures of the details arrow: Image1 and Image2 are the normal and
// hot arrow that opens the details, Image3 and Image4 those that close them.
enum class ExpandArrowPicture { Image1, Image2, Image3, Image4 };
void PaintExpandArrow(QPainter& painter, const QRectF& box, ExpandArrowPicture picture);

}  // namespace corvantis
