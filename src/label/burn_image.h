#pragma once

#include <QImage>

#include "label/burn_worker.h"

namespace corvantis {

// The label as the drive takes it: flipped vertically, so that the bitmap's
// bottom row (the innermost ring) becomes row 0, and, unless `reverse`,
// inverted, so that dark text on a bright ground is what gets burned.
QImage PrepareLabelImage(const QImage& label, bool reverse);

// A prepared image as the plain RGB rows the burn worker packs.
LabelRgbRows LabelRgbRowsFromImage(const QImage& prepared);

}  // namespace corvantis
