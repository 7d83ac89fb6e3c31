// The true-scale picture of the disc with the label ring on it, drawn into a
// QImage without a window: the editor shows it, the command-line preview saves
// it, the benchmark times it. The disc diameter (120 or 80 mm) spans the side of
// the square image; column 0 of the label is at the top and the columns run
// clockwise.
#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

#include "label/label_disc_info.h"
#include "label/label_render.h"

namespace corvantis {

// The nine colours of the preview.
struct DiscPalette {
  QRgb body;
  QRgb rim;
  QRgb dataArea;
  QRgb labelInk;
  QRgb hubRing;
  QRgb highlight[4];
};
// A Windows colour value 0x00BBGGRR as a QRgb.
QRgb FromColorRef(std::uint32_t bgr);
DiscPalette DvdPalette();      // also the default
DiscPalette CdrDye1Palette();
DiscPalette CdrDye2Palette();
// DVD palette for DVD-R/DVD+R (19, 23), else the dye class 2 or 1 palette of a
// CD-R, else the DVD palette.
DiscPalette PaletteForDisc(const LabelDiscInfo& disc);

class DiscPreview {
 public:
  DiscPreview();

  void SetPalette(const DiscPalette& palette) { palette_ = palette; }
  const DiscPalette& Palette() const { return palette_; }

  // A new disc picture of width x height (the side is the height) with the
  // given resolution in pixels per inch, the highlights turned by
  // `highlightAngle` degrees; also kept as the background ClearFreeArea puts
  // back.
  void DrawDiscBackground(int width, int height, bool is120mm, double dpiX, double dpiY,
                          int highlightAngle = 0);
  // The recorded data: the ring from 22 mm to the data-end radius (capacity 0
  // counts as 2295104).
  void DrawDataArea(std::int64_t used, std::int64_t capacity, bool is120mm);
  // The background again between the data-end radius and R (capacity 0 counts
  // as 2295104).
  void ClearFreeArea(std::int64_t used, std::int64_t capacity, bool is120mm);
  // Every ink pixel of the label onto the ring outside the data-end radius, in
  // the label-ink colour. Reverse: the pixels with a red byte of 128 or more are
  // ink. The column angles and row radii are kept between calls while the
  // image size and the radius stay the same.
  void DrawLabelOnDisc(const QImage& label, std::int64_t used, std::int64_t capacity, bool is120mm,
                       bool reverse);
  // The written margin: the ring from x to x + margin (rounded to a float).
  void DrawMarginRing(bool is120mm, double x, float ringMargin);

  // RenderLabel's drawing: ClearFreeArea, DrawLabelOnDisc and, for a label of
  // at least one row, DrawMarginRing outside it.
  void DrawLabel(const LabelRender& render, const LabelDiscInfo& disc, bool reverse);

  const QImage& Image() const { return image_; }

 private:
  void EnsureMapping(int rows, double innerRadius, bool is120mm);

  DiscPalette palette_;
  QImage image_;
  QImage background_;
  bool is120mm_ = true;
  // For each wedge of 72 columns, each label row (from the inner edge outward)
  // and each column of the wedge: the offset of the preview pixel it lands on
  // (y x width + x). A row with a pixel outside the image is marked in
  // mappingRowInside_ and drawn with checks.
  std::vector<std::uint32_t> mapping_;
  std::vector<bool> mappingRowInside_;
  int mappingRows_ = 0;
  int mappingWidth_ = 0;
  int mappingHeight_ = 0;
  double mappingRadius_ = -1.0;
  bool mappingIs120mm_ = true;
};

// The mapping rule as the definition gives it: for each ink pixel one 32-bit
// float sine and cosine, radius = row x pixels per row + inner radius in
// pixels. The reference that DiscPreview::DrawLabelOnDisc is checked and timed
// against.
void DrawLabelOnDiscLiteral(QImage& preview, const QImage& label, std::int64_t used,
                            std::int64_t capacity, bool is120mm, bool reverse, QRgb ink);

// The whole preview as the editor shows it: background at side x side pixels,
// data area, label.
QImage DrawPreviewImage(const LabelRender& render, const LabelDesign& design,
                        const LabelDiscInfo& disc, int side, double dpi, int highlightAngle = 0);

}  // namespace corvantis
