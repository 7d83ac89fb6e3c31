#include "label/burn_image.h"

#include <cstring>

namespace corvantis {

QImage PrepareLabelImage(const QImage& label, bool reverse) {
  QImage prepared = label.convertToFormat(QImage::Format_RGB888).mirrored(false, true);
  if (!reverse) prepared.invertPixels();
  return prepared;
}

LabelRgbRows LabelRgbRowsFromImage(const QImage& prepared) {
  const QImage image = prepared.convertToFormat(QImage::Format_RGB888);
  LabelRgbRows rows;
  rows.width = image.width();
  rows.height = image.height();
  const std::size_t rowBytes = std::size_t(image.width()) * 3;
  rows.rgb.resize(rowBytes * std::size_t(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(rows.rgb.data() + std::size_t(y) * rowBytes, image.constScanLine(y), rowBytes);
  }
  return rows;
}

}  // namespace corvantis
