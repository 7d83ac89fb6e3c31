// The preview: the fast label mapping draws exactly the pixels of the
// definition's rule; palettes, rings, highlights.
#include "label/disc_preview.h"

#include <QPainter>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "label/label_test_app.h"

namespace corvantis {
namespace {

class DiscPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::LabelTestApplication(); }

  static QImage TextLabel(int columns, int rows) {
    QImage label(columns, rows, QImage::Format_RGB32);
    label.fill(Qt::white);
    QPainter painter(&label);
    QFont font(QString::fromLatin1(testing::kTestFont));
    font.setPixelSize(rows * 3 / 4);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int x = 0; x < columns; x += 700) painter.drawText(x, rows * 3 / 4, QStringLiteral("Corvantis Wq"));
    return label;
  }
  static QImage ScatteredLabel(int columns, int rows, unsigned seed) {
    QImage label(columns, rows, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < rows; ++y) {
      auto* line = reinterpret_cast<QRgb*>(label.scanLine(y));
      // Grey levels around the threshold, so that 127 and 128 both occur.
      for (int x = 0; x < columns; ++x) {
        const int level = static_cast<int>(random() % 256);
        line[x] = qRgb(level, static_cast<int>(random() % 256), 255 - level);
      }
    }
    return label;
  }
  static int Differences(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
  }
};

TEST_F(DiscPreviewTest, FastMappingDrawsTheSamePixelsAsTheRule) {
  struct Row {
    const char* name;
    int side;
    bool is120mm;
    std::int64_t used, capacity;
    bool reverse;
    bool scattered;
    int columns, rows;
  } const rows[] = {
      {"text 120 mm at #", 1359, true, 1000000, 2295104, false, false, 2400, 120},
      {"reverse", 1359, true, 1000000, 2295104, true, false, 2400, 120},
      {"dye class 2, whole turn, reverse", 900, true, 100000, 359849, true, false, 3528, 40},
      {"80 mm", 680, false, 50000, 100000, false, false, 3528, 90},
      {"scattered ink", 1359, true, 1000000, 2295104, false, true, 3528, 300},
      {"scattered reverse", 453, true, 0, 2295104, true, true, 3528, 300},
      // 700 rows from 47.6 mm run far beyond the disc and the image.
      {"beyond the image", 600, true, 1000000, 2295104, false, true, 3528, 700},
      {"capacity 0", 453, true, 5000, 0, false, false, 1000, 60},
  };
  for (const Row& row : rows) {
    const QImage label = row.scattered ? ScatteredLabel(row.columns, row.rows, 7) : TextLabel(row.columns, row.rows);
    DiscPreview preview;
    preview.DrawDiscBackground(row.side, row.side, row.is120mm, 96, 96);
    preview.DrawDataArea(row.used, row.capacity, row.is120mm);
    QImage expected = preview.Image().copy();
    const QImage before = expected.copy();
    DrawLabelOnDiscLiteral(expected, label, row.used, row.capacity, row.is120mm, row.reverse,
                           preview.Palette().labelInk);
    preview.DrawLabelOnDisc(label, row.used, row.capacity, row.is120mm, row.reverse);
    EXPECT_GT(Differences(before, expected), 500) << row.name;
    EXPECT_EQ(Differences(preview.Image(), expected), 0) << row.name;

    // Again on the kept mapping, with another label of more rows.
    const QImage second = ScatteredLabel(row.columns, row.rows + 3, 11);
    DrawLabelOnDiscLiteral(expected, second, row.used, row.capacity, row.is120mm, row.reverse,
                           preview.Palette().labelInk);
    preview.DrawLabelOnDisc(second, row.used, row.capacity, row.is120mm, row.reverse);
    EXPECT_EQ(Differences(preview.Image(), expected), 0) << row.name << " (second label)";
  }
}

TEST_F(DiscPreviewTest, MappingFollowsANewRadiusAndSize) {
  const QImage label = ScatteredLabel(3528, 50, 3);
  DiscPreview preview;
  for (const auto& [side, used] : {std::pair{500, 100000}, std::pair{500, 900000}, std::pair{700, 900000}}) {
    preview.DrawDiscBackground(side, side, true, 96, 96);
    QImage expected = preview.Image().copy();
    DrawLabelOnDiscLiteral(expected, label, used, 2295104, true, false, preview.Palette().labelInk);
    preview.DrawLabelOnDisc(label, used, 2295104, true, false);
    EXPECT_EQ(Differences(preview.Image(), expected), 0) << side << " " << used;
  }
}

TEST_F(DiscPreviewTest, PalettesAreTheWindowsColoursOfTheTable) {
  EXPECT_EQ(FromColorRef(0xBA426C), qRgb(0x6C, 0x42, 0xBA));
  EXPECT_EQ(DvdPalette().body, qRgb(0x6C, 0x42, 0xBA));
  EXPECT_EQ(DvdPalette().highlight[3], qRgb(0x8D, 0x6E, 0xA8));
  EXPECT_EQ(CdrDye1Palette().hubRing, qRgb(0x51, 0x88, 0x82));
  EXPECT_EQ(CdrDye2Palette().labelInk, qRgb(0xD7, 0xD9, 0x91));
  EXPECT_EQ(CdrDye2Palette().highlight[0], qRgb(0xF0, 0xC5, 0x79));
  struct Row {
    std::int32_t mediaType, dyeClass;
    QRgb body;
  } const rows[] = {
      {19, 0, qRgb(0x6C, 0x42, 0xBA)}, {23, 2, qRgb(0x6C, 0x42, 0xBA)}, {5, 2, qRgb(0xD2, 0xCF, 0x97)},
      {5, 1, qRgb(0x87, 0xAF, 0xAC)},  {5, 3, qRgb(0x6C, 0x42, 0xBA)},
  };
  for (const Row& row : rows) {
    LabelDiscInfo disc;
    disc.MediaType = row.mediaType;
    disc.DyeClass = row.dyeClass;
    EXPECT_EQ(PaletteForDisc(disc).body, row.body) << row.mediaType << "/" << row.dyeClass;
  }
}

// On a side of 1200 pixels a 120 mm disc has 10 pixels per mm, centre (600, 600).
TEST_F(DiscPreviewTest, DataAreaFreeAreaAndMarginRing) {
  DiscPreview preview;
  preview.DrawDiscBackground(1200, 1200, true, 96, 96);
  const QImage background = preview.Image().copy();
  const QRgb data = DvdPalette().dataArea;
  const auto at = [&](int x, int y) { return preview.Image().pixel(x, y); };
  // Half full: the data ends at sqrt(1394 + 576) = 44.38 mm. Capacity 0 counts as 2295104.
  for (const std::int64_t capacity : {2295104, 0}) {
    preview.DrawDiscBackground(1200, 1200, true, 96, 96);
    preview.DrawDataArea(1147552, capacity, true);
    EXPECT_EQ(at(600, 600 - 225), data) << capacity;   // 22.5 mm
    EXPECT_EQ(at(600, 600 - 440), data) << capacity;   // 44.0 mm
    EXPECT_NE(at(600, 600 - 447), data) << capacity;   // 44.7 mm
    EXPECT_NE(at(600, 600 - 215), data) << capacity;   // 21.5 mm
  }
  // Ink over the free area, then cleared: the background again from the data to R.
  const QImage afterData = preview.Image().copy();
  preview.DrawLabelOnDisc(ScatteredLabel(3528, 120, 5), 1147552, 2295104, true, false);
  EXPECT_NE(at(600, 600 - 460), afterData.pixel(600, 600 - 460));
  preview.ClearFreeArea(1147552, 2295104, true);
  for (int radius = 446; radius < 578; radius += 3) {
    EXPECT_EQ(at(600, 600 - radius), background.pixel(600, 600 - radius)) << radius;
    EXPECT_EQ(at(600 + radius, 600), background.pixel(600 + radius, 600)) << radius;
  }
  // The margin ring from 50.0 to 50.3 mm (500 to 503 pixels).
  preview.DrawMarginRing(true, 50.0, 0.3F);
  EXPECT_EQ(at(600, 98), data);   // pixel centre at 501.5
  EXPECT_NE(at(600, 95), data);   // 504.5
  EXPECT_NE(at(600, 101), data);  // 498.5
  EXPECT_EQ(at(600, 1101), data);
}

TEST_F(DiscPreviewTest, HighlightsSitAtTheirAnglesAndTurn) {
  // Highlight 1 spans 28 degrees either side of 15 + the turn; its outermost
  // slices (27 to 28 degrees away) have the highlight's own colour.
  const QRgb highlight1 = DvdPalette().highlight[0];
  const auto pixelAt = [](const QImage& image, double degrees, double radiusPx) {
    const double a = degrees * 0.017453292;
    return image.pixel(static_cast<int>(600 - radiusPx * std::sin(a)), static_cast<int>(600 - radiusPx * std::cos(a)));
  };
  DiscPreview preview;
  preview.DrawDiscBackground(1200, 1200, true, 96, 96, 0);
  EXPECT_EQ(pixelAt(preview.Image(), 15 + 27.5, 500), highlight1);
  EXPECT_EQ(pixelAt(preview.Image(), 15 - 27.5, 500), highlight1);
  EXPECT_EQ(pixelAt(preview.Image(), 15 + 27.5 + 180, 500), highlight1);
  EXPECT_NE(pixelAt(preview.Image(), 15 + 29.5, 500), highlight1);
  EXPECT_EQ(preview.Image().pixel(600, 600), qRgb(255, 255, 255));  // the centre hole
  EXPECT_EQ(preview.Image().pixel(2, 2), qRgb(255, 255, 255));      // outside the disc
  preview.DrawDiscBackground(1200, 1200, true, 96, 96, 10);
  EXPECT_NE(pixelAt(preview.Image(), 15 + 27.5, 500), highlight1);
  EXPECT_EQ(pixelAt(preview.Image(), 25 + 27.5, 500), highlight1);
}

TEST_F(DiscPreviewTest, WholePreviewOfARenderedLabel) {
  LabelDesign design;
  design.text = QStringLiteral("Corvantis");
  design.fontName = QString::fromLatin1(testing::kTestFont);
  design.fontSize = 20;
  LabelDiscInfo disc;
  disc.MediaType = 5;
  disc.DyeClass = 2;  // its ink colour differs from its data-area colour
  disc.Capacity = 359849;
  disc.NextWritable = 100000;
  disc.Is120mm = true;
  disc.MaxLabelRows = 500;
  const LabelRender render = RenderLabelBitmap(design, disc);
  const QImage image = DrawPreviewImage(render, design, disc, 453, 96);
  ASSERT_EQ(image.size(), QSize(453, 453));
  int ink = 0;
  for (int y = 0; y < 453; ++y)
    for (int x = 0; x < 453; ++x) ink += image.pixel(x, y) == CdrDye2Palette().labelInk ? 1 : 0;
  EXPECT_GT(ink, 50);
}

}  // namespace
}  // namespace corvantis
