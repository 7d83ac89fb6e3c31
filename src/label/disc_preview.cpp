#include "label/disc_preview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "label/disc_geometry.h"

namespace corvantis {

namespace {

constexpr float kColumnAngleF = 0.0017809482163207444F;
// The mapping works through the turn in wedges of this many columns (3528 = 49 x 72).
constexpr int kBlockColumns = 504;
// A mapping entry for a pixel outside the preview.
constexpr std::uint32_t kOutside = UINT32_MAX;

// The bounding box of the circle of radius x mm on a preview of side s for a
// disc of diameter d: from s x (d/2 - x) / d to s x (d/2 + x) / d, truncated.
struct Box {
  int from;
  int to;
};
Box CircleBox(int side, int diameter, double radiusMm) {
  const double half = diameter / 2.0;
  return {static_cast<int>(side * (half - radiusMm) / diameter),
          static_cast<int>(side * (half + radiusMm) / diameter)};
}

// The same box as a QRect for QPainter, whose outline covers from..to - 1.
QRect CircleRect(int side, int diameter, double radiusMm) {
  const Box box = CircleBox(side, diameter, radiusMm);
  return {box.from, box.from, box.to - box.from - 1, box.to - box.from - 1};
}

// The pixels of one row that lie inside the ellipse inscribed in a box: [x0, x1).
struct Span {
  int x0 = 0;
  int x1 = 0;
  bool empty() const { return x1 <= x0; }
};
Span RowSpan(const Box& box, int y, int width) {
  const double centre = (box.from + box.to) / 2.0;
  const double radius = (box.to - box.from) / 2.0;
  if (radius <= 0.0) return {};
  const double dy = (y + 0.5 - centre) / radius;
  if (dy <= -1.0 || dy >= 1.0) return {};
  const double half = radius * std::sqrt(1.0 - dy * dy);
  Span span{static_cast<int>(std::ceil(centre - half - 0.5)), static_cast<int>(std::floor(centre + half - 0.5)) + 1};
  span.x0 = std::clamp(span.x0, 0, width);
  span.x1 = std::clamp(span.x1, 0, width);
  return span;
}

// Calls fill(y, x0, x1) for each span of the exclusive-or of two circles.
template <typename Fill>
void ForEachRingSpan(const QImage& image, int diameter, double radius1, double radius2, Fill fill) {
  const int side = image.height();
  const int width = image.width();
  const Box a = CircleBox(side, diameter, radius1);
  const Box b = CircleBox(side, diameter, radius2);
  const int top = std::max(0, std::min(a.from, b.from));
  const int bottom = std::min(image.height(), std::max(a.to, b.to));
  for (int y = top; y < bottom; ++y) {
    const Span sa = RowSpan(a, y, width);
    const Span sb = RowSpan(b, y, width);
    if (sa.empty() && sb.empty()) continue;
    if (sa.empty() || sb.empty()) {
      const Span& only = sa.empty() ? sb : sa;
      fill(y, only.x0, only.x1);
    } else if (std::max(sa.x0, sb.x0) <= std::min(sa.x1, sb.x1)) {
      // Overlapping (or touching): what lies in one only, left and right.
      if (sa.x0 != sb.x0) fill(y, std::min(sa.x0, sb.x0), std::max(sa.x0, sb.x0));
      if (sa.x1 != sb.x1) fill(y, std::min(sa.x1, sb.x1), std::max(sa.x1, sb.x1));
    } else {
      fill(y, sa.x0, sa.x1);
      fill(y, sb.x0, sb.x1);
    }
  }
}

void FillRing(QImage& image, int diameter, double radius1, double radius2, QRgb colour) {
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / 4;
  ForEachRingSpan(image, diameter, radius1, radius2, [&](int y, int x0, int x1) {
    QRgb* row = bits + y * stride;
    std::fill(row + x0, row + x1, colour);
  });
}

QRgb Blend(QRgb body, QRgb highlight, int i, int n) {
  const auto channel = [&](int from, int to) { return from + i * (to - from) / n; };
  return qRgb(channel(qRed(body), qRed(highlight)), channel(qGreen(body), qGreen(highlight)),
              channel(qBlue(body), qBlue(highlight)));
}

// A one-degree slice of the disc from `degrees` to `degrees` + 1, angles as
// the definition gives them: 0 at the top, growing anticlockwise on the
// screen, a point at angle a at (centre - r sin a, centre - r cos a). Drawn as
// the triangle of the centre and the two points on the rim: within a degree the
// arc lies less than a twentieth of a pixel outside the chord at the largest zoom.
void DrawSlice(QPainter& painter, const QRect& disc, int degrees) {
  constexpr double kRadiansPerDegree = 0.017453292;
  const QRectF box(disc);
  const QPointF centre = box.center();
  const double radius = box.width() / 2.0;
  const auto rim = [&](int angle) {
    const double a = angle * kRadiansPerDegree;
    return QPointF(centre.x() - radius * std::sin(a), centre.y() - radius * std::cos(a));
  };
  const QPointF triangle[3] = {centre, rim(degrees), rim(degrees + 1)};
  painter.drawPolygon(triangle, 3);
}

void DrawHighlight(QPainter& painter, const QRect& disc, QRgb body, QRgb highlight, int n, int centre) {
  painter.setPen(Qt::NoPen);
  for (int i = 1; i <= n; ++i) {
    painter.setBrush(QColor(Blend(body, highlight, i, n)));
    for (const int start : {centre + i - 1, centre - i}) {
      DrawSlice(painter, disc, start);
      DrawSlice(painter, disc, start + 180);
    }
  }
}

// The label image in the layout the mapping reads (32 bits, red in bits 16-23).
QImage AsRgb32(const QImage& label) {
  if (label.format() == QImage::Format_RGB32 || label.format() == QImage::Format_ARGB32) return label;
  return label.convertToFormat(QImage::Format_RGB32);
}

struct MappingScale {
  float innerPixels;   // e
  float pixelsPerRow;  // k
  int cx;
  int cy;
};
MappingScale ScaleOf(const QImage& preview, double innerRadius, bool is120mm) {
  const int side = preview.height();
  const int diameter = DiscDiameter(is120mm);
  return {static_cast<float>(side * innerRadius / diameter), static_cast<float>(side * 0.1 / diameter),
          preview.width() / 2, preview.height() / 2};
}

}  // namespace

QRgb FromColorRef(std::uint32_t bgr) {
  return qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
              static_cast<int>((bgr >> 16) & 0xFF));
}

namespace {
DiscPalette PaletteOf(const std::uint32_t (&colours)[9]) {
  return {FromColorRef(colours[0]),
          FromColorRef(colours[1]),
          FromColorRef(colours[2]),
          FromColorRef(colours[3]),
          FromColorRef(colours[4]),
          {FromColorRef(colours[5]), FromColorRef(colours[6]), FromColorRef(colours[7]), FromColorRef(colours[8])}};
}
}  // namespace

// Body, rim, data area, label ink, hub ring, highlights 1-4 (0x00BBGGRR).
DiscPalette DvdPalette() {
  static const std::uint32_t colours[9] = {0xBA426C, 0x800000, 0xCC6F8F, 0xCC6F8F, 0x800000,
                                           0xCF7A6A, 0xB35C9C, 0x969264, 0xA86E8D};
  return PaletteOf(colours);
}

DiscPalette CdrDye1Palette() {
  static const std::uint32_t colours[9] = {0xACAF87, 0xACAF87, 0xACCC9D, 0xACCC9D, 0x828851,
                                           0xC6DB86, 0x8AD683, 0xC29CA0, 0x90D0BB};
  return PaletteOf(colours);
}

DiscPalette CdrDye2Palette() {
  static const std::uint32_t colours[9] = {0x97CFD2, 0x97CFD2, 0x8BDEDC, 0x91D9D7, 0x70C5CB,
                                           0x79C5F0, 0xCBE7CD, 0x67F4C6, 0x7AECEA};
  return PaletteOf(colours);
}

DiscPalette PaletteForDisc(const LabelDiscInfo& disc) {
  if (disc.MediaType == 19 || disc.MediaType == 23) return DvdPalette();
  if (disc.DyeClass == 2) return CdrDye2Palette();
  if (disc.DyeClass == 1) return CdrDye1Palette();
  return DvdPalette();
}

DiscPreview::DiscPreview() : palette_(DvdPalette()) {}

void DiscPreview::DrawDiscBackground(int width, int height, bool is120mm, double dpiX, double dpiY,
                                     int highlightAngle) {
  is120mm_ = is120mm;
  image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  if (dpiX > 0.0) image_.setDotsPerMeterX(static_cast<int>(dpiX / 0.0254));
  if (dpiY > 0.0) image_.setDotsPerMeterY(static_cast<int>(dpiY / 0.0254));
  image_.fill(Qt::white);
  const int side = image_.height();
  const int diameter = DiscDiameter(is120mm);
  const double half = diameter / 2.0;
  const auto circle = [&](double radius) { return CircleRect(side, diameter, radius); };

  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPen black(Qt::black);
  painter.setPen(black);
  painter.setBrush(QColor(0xDD, 0xDD, 0xDD));
  painter.drawEllipse(QRect(0, 0, side - 2, side - 2));
  painter.setBrush(QColor(palette_.rim));
  painter.drawEllipse(circle(half - 1.0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(palette_.body));
  const QRect body = circle(half - 2.0);
  painter.drawEllipse(body);

  const struct {
    int halfWidth;
    int offset;
  } highlights[4] = {{28, 15}, {10, 55}, {24, 100}, {12, 150}};
  for (int h = 0; h < 4; ++h) {
    DrawHighlight(painter, body, palette_.body, palette_.highlight[h], highlights[h].halfWidth,
                  highlightAngle + highlights[h].offset);
  }

  painter.setPen(QColor(FromColorRef(0xC96387)));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(circle(24.0));
  painter.setPen(black);
  painter.setBrush(QColor(palette_.hubRing));
  painter.drawEllipse(circle(22.0));
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  const QColor lighter(0xDD, 0xDD, 0xDD);
  const QColor darker(0xCC, 0xCC, 0xCC);
  painter.setBrush(darker);
  painter.drawEllipse(circle(19.0));
  painter.setBrush(lighter);
  painter.drawEllipse(circle(16.5));
  painter.setBrush(darker);
  painter.drawEllipse(circle(11.0));
  painter.setBrush(lighter);
  painter.drawEllipse(circle(10.0));
  painter.setPen(black);
  painter.setBrush(Qt::white);
  painter.drawEllipse(circle(7.5));
  painter.end();
  background_ = image_.copy();
}

void DiscPreview::DrawDataArea(std::int64_t used, std::int64_t capacity, bool is120mm) {
  if (image_.isNull()) return;
  const double dataEnd = static_cast<float>(DataEndRadius(used, DrawingCapacity(static_cast<std::int32_t>(capacity)), is120mm));
  FillRing(image_, DiscDiameter(is120mm), 22.0, dataEnd, palette_.dataArea);
}

void DiscPreview::ClearFreeArea(std::int64_t used, std::int64_t capacity, bool is120mm) {
  if (image_.isNull() || background_.size() != image_.size()) return;
  const double dataEnd = static_cast<float>(DataEndRadius(used, DrawingCapacity(static_cast<std::int32_t>(capacity)), is120mm));
  auto* bits = reinterpret_cast<QRgb*>(image_.bits());
  const auto* saved = reinterpret_cast<const QRgb*>(background_.constBits());
  const qsizetype stride = image_.bytesPerLine() / 4;
  ForEachRingSpan(image_, DiscDiameter(is120mm), dataEnd, OuterRadius(is120mm), [&](int y, int x0, int x1) {
    std::memcpy(bits + y * stride + x0, saved + y * stride + x0, static_cast<std::size_t>(x1 - x0) * 4);
  });
}

void DiscPreview::DrawMarginRing(bool is120mm, double x, float ringMargin) {
  if (image_.isNull()) return;
  const double outer = static_cast<float>(x + static_cast<double>(ringMargin));
  FillRing(image_, DiscDiameter(is120mm), x, outer, palette_.dataArea);
}

void DiscPreview::EnsureMapping(int rows, double innerRadius, bool is120mm) {
  const int width = image_.width();
  const int height = image_.height();
  if (width == mappingWidth_ && height == mappingHeight_ && innerRadius == mappingRadius_ &&
      is120mm == mappingIs120mm_ && rows == mappingRows_) {
    return;
  }
  mappingWidth_ = width;
  mappingHeight_ = height;
  mappingRadius_ = innerRadius;
  mappingIs120mm_ = is120mm;
  mappingRows_ = rows;

  // The angle of each column once: the same 32-bit float values the
  // definition computes per pixel.
  static const std::vector<std::pair<float, float>> kSinCos = [] {
    std::vector<std::pair<float, float>> table(kLabelColumns);
    for (int j = 0; j < kLabelColumns; ++j) {
      const float angle = static_cast<float>(j) * kColumnAngleF;
      table[static_cast<std::size_t>(j)] = {std::sin(angle), std::cos(angle)};
    }
    return table;
  }();

  const MappingScale scale = ScaleOf(image_, innerRadius, is120mm);
  const float cx = static_cast<float>(scale.cx);
  const float cy = static_cast<float>(scale.cy);
  const auto rowCount = static_cast<std::size_t>(rows);
  mapping_.resize(rowCount * kLabelColumns);
  mappingRowInside_.assign(rowCount, true);
  for (std::size_t i = 0; i < rowCount; ++i) {
    // The radius of the row once, as the definition computes it.
    const float radius = static_cast<float>(i) * scale.pixelsPerRow + scale.innerPixels;
    for (int j = 0; j < kLabelColumns; ++j) {
      const auto [sine, cosine] = kSinCos[static_cast<std::size_t>(j)];
      const int x = static_cast<int>(cx + sine * radius);
      const int y = static_cast<int>(cy - cosine * radius);
      std::uint32_t offset = kOutside;
      if (x >= 0 && x < width && y >= 0 && y < height) {
        offset = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(width) + static_cast<std::uint32_t>(x);
      } else {
        mappingRowInside_[i] = false;
      }
      const auto block = static_cast<std::size_t>(j / kBlockColumns);
      mapping_[(block * rowCount + i) * kBlockColumns + static_cast<std::size_t>(j % kBlockColumns)] = offset;
    }
  }
}

void DiscPreview::DrawLabelOnDisc(const QImage& labelImage, std::int64_t used, std::int64_t capacity,
                                  bool is120mm, bool reverse) {
  if (image_.isNull() || labelImage.isNull()) return;
  const QImage label = AsRgb32(labelImage);
  const int rows = label.height();
  const int columns = std::min(label.width(), kLabelColumns);
  EnsureMapping(rows, DataEndRadius(used, capacity, is120mm), is120mm);

  auto* const target = reinterpret_cast<std::uint32_t*>(image_.bits());
  const std::uint32_t ink = palette_.labelInk;
  // After this exclusive-or, bit 23 (the top bit of the red byte) is set for ink.
  const std::uint32_t flip = reverse ? 0U : 0x00800000U;
  constexpr std::uint32_t kInkBit = 0x00800000U;
  const auto rowCount = static_cast<std::size_t>(rows);
  const uchar* const labelBits = label.constBits();
  const qsizetype labelStride = label.bytesPerLine();
  std::uint32_t spare = 0;
  const auto targetAddress = reinterpret_cast<std::uintptr_t>(target);
  const auto spareAddress = reinterpret_cast<std::uintptr_t>(&spare);
  // A wedge of 72 columns at a time, all its rows: the preview pixels it
  // touches stay in the cache.
  for (int first = 0; first < columns; first += kBlockColumns) {
    const int count = std::min(kBlockColumns, columns - first);
    const std::uint32_t* blockOffsets =
        mapping_.data() + static_cast<std::size_t>(first / kBlockColumns) * rowCount * kBlockColumns;
    for (std::size_t i = 0; i < rowCount; ++i) {
      const auto* line =
          reinterpret_cast<const std::uint32_t*>(labelBits + static_cast<qsizetype>(rowCount - 1 - i) * labelStride) + first;
      const std::uint32_t* offsets = blockOffsets + i * kBlockColumns;
      if (!mappingRowInside_[i]) {
        for (int j = 0; j < count; ++j) {
          if (((line[j] ^ flip) & kInkBit) != 0 && offsets[j] != kOutside) target[offsets[j]] = ink;
        }
        continue;
      }
      int j = 0;
      for (; j + 8 <= count; j += 8) {
        // Eight columns at a time: skipped when none is ink, written straight
        // when all are, else written without branching (a pixel that is not
        // ink is written to `spare`).
        std::uint32_t any = 0;
        std::uint32_t all = kInkBit;
        for (int b = 0; b < 8; ++b) {
          any |= line[j + b] ^ flip;
          all &= line[j + b] ^ flip;
        }
        if ((any & kInkBit) == 0) continue;
        if (all != 0) {
          for (int b = 0; b < 8; ++b) target[offsets[j + b]] = ink;
          continue;
        }
        for (int b = 0; b < 8; ++b) {
          const std::uintptr_t inkMask = std::uintptr_t{0} - (((line[j + b] ^ flip) & kInkBit) >> 23);
          const std::uintptr_t address =
              ((targetAddress + std::uintptr_t{offsets[j + b]} * 4) & inkMask) | (spareAddress & ~inkMask);
          *reinterpret_cast<std::uint32_t*>(address) = ink;
        }
      }
      for (; j < count; ++j) {
        if (((line[j] ^ flip) & kInkBit) != 0) target[offsets[j]] = ink;
      }
    }
  }
}

void DiscPreview::DrawLabel(const LabelRender& render, const LabelDiscInfo& disc, bool reverse) {
  ClearFreeArea(disc.NextWritable, disc.Capacity, disc.Is120mm);
  DrawLabelOnDisc(render.bitmap, disc.NextWritable, disc.Capacity, disc.Is120mm, reverse);
  if (render.rows >= 1) {
    DrawMarginRing(disc.Is120mm, render.innerRadius + render.rows * kLabelRowPitchMm,
                   RingMarginFor(disc.MediaType));
  }
}

void DrawLabelOnDiscLiteral(QImage& preview, const QImage& labelImage, std::int64_t used,
                            std::int64_t capacity, bool is120mm, bool reverse, QRgb ink) {
  if (preview.isNull() || labelImage.isNull()) return;
  const QImage label = AsRgb32(labelImage);
  const MappingScale scale = ScaleOf(preview, DataEndRadius(used, capacity, is120mm), is120mm);
  const int width = preview.width();
  const int height = preview.height();
  const int rows = label.height();
  const int columns = std::min(label.width(), kLabelColumns);
  auto* const bits = reinterpret_cast<QRgb*>(preview.bits());
  const qsizetype stride = preview.bytesPerLine() / 4;
  for (int i = 0; i < rows; ++i) {
    const auto* line = reinterpret_cast<const QRgb*>(label.constScanLine(rows - 1 - i));
    for (int j = 0; j < columns; ++j) {
      const int red = qRed(line[j]);
      if (reverse ? red < 128 : red >= 128) continue;
      const float radius = static_cast<float>(i) * scale.pixelsPerRow + scale.innerPixels;
      const float angle = static_cast<float>(j) * kColumnAngleF;
      const float sine = std::sin(angle);
      const float cosine = std::cos(angle);
      const int x = static_cast<int>(static_cast<float>(scale.cx) + sine * radius);
      const int y = static_cast<int>(static_cast<float>(scale.cy) - cosine * radius);
      if (x >= 0 && x < width && y >= 0 && y < height) bits[y * stride + x] = ink;
    }
  }
}

QImage DrawPreviewImage(const LabelRender& render, const LabelDesign& design, const LabelDiscInfo& disc,
                        int side, double dpi, int highlightAngle) {
  DiscPreview preview;
  preview.SetPalette(PaletteForDisc(disc));
  preview.DrawDiscBackground(side, side, disc.Is120mm, dpi, dpi, highlightAngle);
  preview.DrawDataArea(disc.NextWritable, disc.Capacity, disc.Is120mm);
  preview.DrawLabel(render, disc, design.reverse);
  return preview.Image();
}

}  // namespace corvantis
