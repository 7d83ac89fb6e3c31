// The label layouts (circle, repeat, picture, dye class 2, the row limit), the
// font fallback and the picture checks.
#include "label/label_render.h"

#include <QColor>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "label/label_test_app.h"

namespace corvantis {
namespace {

using Kind = LabelPiece::Kind;

class LabelRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::LabelTestApplication(); }

  // Capacity 0: the label starts at 24 mm, where 0.1 mm of width takes
  // f = 0.1 / (24 x 2 pi / 3528) = 2.3395... columns.
  static LabelDiscInfo Disc(int maxRows) {
    LabelDiscInfo disc;
    disc.MediaType = 19;
    disc.Is120mm = true;
    disc.MaxLabelRows = maxRows;
    return disc;
  }
  static LabelDesign Design(const QString& text) {
    LabelDesign design;
    design.text = text;
    design.fontName = QString::fromLatin1(testing::kTestFont);
    design.fontSize = 48;  // 64 pixels: taller than the 40-row limit below
    return design;
  }
  // A black picture of 100 x 50: at 40 rows it is trunc(100 x 40 / 50) = 80 wide,
  // trunc(80 x 2.3395...) = 187 columns at the inner edge.
  static QImage BlackPicture() {
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
  }
  static int Width(const LabelDesign& design, const QString& text) {
    return QFontMetrics(ResolveLabelFont(design, design.fontSize).font).horizontalAdvance(text);
  }
  static bool Ink(const QImage& bitmap, int x, int y) { return qRed(bitmap.pixel(x, y)) < 128; }
};

TEST_F(LabelRenderTest, PictureLayoutsTable) {
  struct Row {
    const char* name;
    bool circle, repeat;
    int count;
    int columns;
    std::vector<std::int64_t> pictureAt;
  } const rows[] = {
      // Picture alone: its own width.
      {"plain", false, false, 1, 187, {0}},
      // Circle with a picture and no text: g = (3528 - 0 - 187) / (0 + 1).
      {"circle", true, false, 1, 3528, {0}},
      // Repeat twice: g = (3528 - 187 x 2) / 2 = 1577, the copy at 187 + 1577.
      {"repeat 2", false, true, 2, 3528, {0, 1764}},
      // 19 copies do not fit: g = (3528 - 3553) / 19 = -1, so they overlap by a column.
      {"repeat 19",
       false,
       true,
       19,
       3528,
       {0, 186, 372, 558, 744, 930, 1116, 1302, 1488, 1674, 1860, 2046, 2232, 2418, 2604, 2790, 2976,
        3162, 3348}},
      // A count the edit cannot hold, 0 and 1 draw once.
      {"repeat 100", false, true, 100, 187, {0}},
      {"repeat 0", false, true, 0, 187, {0}},
      {"repeat 1", false, true, 1, 187, {0}},
      {"repeat -3", false, true, -3, 187, {0}},
  };
  for (const Row& row : rows) {
    LabelDesign design = Design({});
    design.picture = BlackPicture();
    design.circle = row.circle;
    design.repeat = row.repeat;
    design.repeatCount = row.count;
    const LabelRender render = RenderLabelBitmap(design, Disc(40));
    EXPECT_EQ(render.pictureColumns, 187) << row.name;
    EXPECT_EQ(render.rows, 40) << row.name;
    EXPECT_EQ(render.columns, row.columns) << row.name;
    std::vector<LabelPiece> expected;
    for (const std::int64_t x : row.pictureAt) expected.push_back({Kind::Picture, x, {}});
    EXPECT_EQ(render.pieces, expected) << row.name;
  }
}

TEST_F(LabelRenderTest, RepeatedPictureInkCoversExactlyItsCopies) {
  LabelDesign design = Design({});
  design.picture = BlackPicture();
  design.repeat = true;
  design.repeatCount = 2;
  const LabelRender render = RenderLabelBitmap(design, Disc(40));
  ASSERT_EQ(render.bitmap.size(), QSize(3528, 40));
  ASSERT_EQ(render.pictureBitmap.size(), QSize(187, 40));
  for (const int y : {0, 39}) {
    EXPECT_TRUE(Ink(render.bitmap, 0, y));
    EXPECT_TRUE(Ink(render.bitmap, 186, y));
    EXPECT_FALSE(Ink(render.bitmap, 187, y));
    EXPECT_FALSE(Ink(render.bitmap, 1763, y));
    EXPECT_TRUE(Ink(render.bitmap, 1764, y));
    EXPECT_TRUE(Ink(render.bitmap, 1950, y));
    EXPECT_FALSE(Ink(render.bitmap, 1951, y));
    EXPECT_FALSE(Ink(render.bitmap, 3527, y));
  }
}

TEST_F(LabelRenderTest, CircleSpreadsTheCharactersWithAndWithoutAPicture) {
  LabelDesign design = Design(QStringLiteral("ABC"));
  const int a = Width(design, QStringLiteral("A"));
  const int b = Width(design, QStringLiteral("B"));
  const int c = Width(design, QStringLiteral("C"));
  design.circle = true;
  {
    // g = (3528 - sum) / n
    const int g = (3528 - (a + b + c)) / 3;
    const LabelRender render = RenderLabelBitmap(design, Disc(1000));
    EXPECT_EQ(render.columns, 3528);
    const std::vector<LabelPiece> expected = {{Kind::Text, 0, QStringLiteral("A")},
                                              {Kind::Text, a + g, QStringLiteral("B")},
                                              {Kind::Text, a + g + b + g, QStringLiteral("C")}};
    EXPECT_EQ(render.pieces, expected);
  }
  {
    // With the picture (187 columns at 40 rows): g = (3528 - sum - q) / (n + 1), text from q + g.
    design.picture = BlackPicture();
    const int g = (3528 - (a + b + c) - 187) / 4;
    const LabelRender render = RenderLabelBitmap(design, Disc(40));
    EXPECT_EQ(render.columns, 3528);
    const std::vector<LabelPiece> expected = {{Kind::Picture, 0, {}},
                                              {Kind::Text, 187 + g, QStringLiteral("A")},
                                              {Kind::Text, 187 + g + a + g, QStringLiteral("B")},
                                              {Kind::Text, 187 + g + a + g + b + g, QStringLiteral("C")}};
    EXPECT_EQ(render.pieces, expected);
  }
}

TEST_F(LabelRenderTest, CircleTextWiderThanTheTurnIsDrawnOnceAndCut) {
  LabelDesign design = Design(QString(200, QLatin1Char('W')));
  design.circle = true;
  ASSERT_GE(Width(design, design.text), 3528);
  const LabelRender render = RenderLabelBitmap(design, Disc(1000));
  EXPECT_EQ(render.columns, 3528);
  ASSERT_EQ(render.pieces.size(), 1U);
  EXPECT_EQ(render.pieces[0].x, 0);
}

TEST_F(LabelRenderTest, RepeatedTextTwiceAndOverlapping) {
  LabelDesign design = Design(QStringLiteral("Corvantis"));
  const int w = Width(design, design.text);
  design.repeat = true;
  design.repeatCount = 2;
  {
    const int g = (3528 - 2 * w) / 2;
    const LabelRender render = RenderLabelBitmap(design, Disc(1000));
    EXPECT_EQ(render.columns, 3528);
    const std::vector<LabelPiece> expected = {{Kind::Text, 0, design.text}, {Kind::Text, w + g, design.text}};
    EXPECT_EQ(render.pieces, expected);
  }
  {
    // More copies than fit: a negative gap, each copy starts inside the one before.
    design.repeatCount = 99;
    const int g = (3528 - 99 * w) / 99;
    ASSERT_LT(g, 0);
    const LabelRender render = RenderLabelBitmap(design, Disc(1000));
    ASSERT_EQ(render.pieces.size(), 99U);
    EXPECT_EQ(render.pieces[1].x, w + g);
    EXPECT_EQ(render.pieces[98].x, (w + g) * 98);
    EXPECT_LT(render.pieces[1].x, w);
    EXPECT_EQ(render.bitmap.width(), 3528);
  }
}

TEST_F(LabelRenderTest, WidthRowsAndEstimateTable) {
  LabelDesign text = Design(QStringLiteral("Hi"));
  const int textWidth = Width(text, text.text);
  const int fontHeight = LabelTextHeight(text, 48);
  ASSERT_GT(fontHeight, 40);
  struct Row {
    const char* name;
    QString text;
    int dyeClass;
    int maxRows;
    int columns;
    int rows;
    bool bitmap;
  } const rows[] = {
      {"text", text.text, 0, 1000, textWidth, fontHeight, true},
      // The drive's row limit cuts the label; 0 rows leaves nothing to draw.
      {"row limit", text.text, 0, 40, textWidth, 40, true},
      {"no rows", text.text, 0, 0, textWidth, 0, false},
      // Dye class 2: always the whole turn, even for an empty text.
      {"dye 2", text.text, 2, 1000, 3528, fontHeight, true},
      {"dye 2 empty", QString(), 2, 1000, 3528, fontHeight, true},
      // An empty text: as high as "Aq" and of width 0.
      {"empty", QString(), 0, 1000, 0, fontHeight, false},
  };
  for (const Row& row : rows) {
    LabelDesign design = Design(row.text);
    LabelDiscInfo disc = Disc(row.maxRows);
    disc.MediaType = row.dyeClass == 2 ? 5 : 19;
    disc.DyeClass = row.dyeClass;
    const LabelRender render = RenderLabelBitmap(design, disc);
    EXPECT_EQ(render.columns, row.columns) << row.name;
    EXPECT_EQ(render.rows, row.rows) << row.name;
    EXPECT_EQ(!render.bitmap.isNull(), row.bitmap) << row.name;
    if (row.bitmap) {
      EXPECT_EQ(render.bitmap.size(), QSize(row.columns, row.rows)) << row.name;
    }
  }
}

TEST_F(LabelRenderTest, EmptyTextShowsAnEstimateOfZeroButKeepsTheComputedOne) {
  LabelDiscInfo disc = Disc(1000);
  disc.Capacity = 2295104;
  disc.NextWritable = 1000000;
  const LabelRender empty = RenderLabelBitmap(Design({}), disc);
  const LabelRender text = RenderLabelBitmap(Design(QStringLiteral("Hi")), disc);
  EXPECT_EQ(empty.shownEstimate, 0);
  EXPECT_GT(empty.estimate.sectors, 0);
  EXPECT_EQ(text.shownEstimate, text.estimate.sectors);
  EXPECT_EQ(text.estimate.sectors, empty.estimate.sectors);
  EXPECT_EQ(LabelSizeStatus(3528, 75), QStringLiteral(" : W = 3528, H = 075"));
  EXPECT_EQ(LabelSizeStatus(7, 0), QStringLiteral(" : W = 007, H = 000"));
}

TEST_F(LabelRenderTest, AMissingFontFallsBackToTheDefaultWithANotice) {
  LabelDesign design = Design(QStringLiteral("Hi"));
  design.fontName = QStringLiteral("No Such Font Corvantis");
  LabelDiscInfo disc = Disc(1000);
  disc.Capacity = 2295104;
  disc.NextWritable = 1000000;
  const LabelSizeChoices choices = LabelSizeChoicesFor(design, disc);
  EXPECT_TRUE(choices.fontNotice.contains(QStringLiteral("No Such Font Corvantis")));
  EXPECT_FALSE(choices.sizes.empty());
  EXPECT_GE(choices.defaultIndex, 0);
  const LabelRender render = RenderLabelBitmap(design, disc);
  EXPECT_FALSE(render.fontNotice.isEmpty());
  EXPECT_GT(render.columns, 0);
  EXPECT_GT(render.rows, 0);
  // An installed font: no notice.
  EXPECT_TRUE(LabelSizeChoicesFor(Design({}), disc).fontNotice.isEmpty());
}

TEST_F(LabelRenderTest, SizeChoicesOfADvd) {
  LabelDiscInfo disc = Disc(1000);
  disc.Capacity = 2295104;
  disc.NextWritable = 1000000;
  const LabelDesign design = Design({});
  const LabelSizeChoices choices = LabelSizeChoicesFor(design, disc);
  ASSERT_FALSE(choices.sizes.empty());
  EXPECT_EQ(choices.sizes.front(), choices.smallest);
  EXPECT_EQ(choices.sizes.back(), choices.largest);
  // The smallest size is the first whose text is taller than 2.5 mm (25 rows).
  EXPECT_GT(LabelTextHeight(design, choices.smallest), 25);
  EXPECT_LE(LabelTextHeight(design, choices.smallest - 1), 25);
  // The default is the first size 10 mm (100 rows) high.
  const int defaultSize = choices.sizes[static_cast<std::size_t>(choices.defaultIndex)];
  EXPECT_GE(LabelTextHeight(design, defaultSize), 100);
  EXPECT_LT(LabelTextHeight(design, defaultSize - 1), 100);
}

TEST_F(LabelRenderTest, PictureRefusals) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  {
    QFile file(path("garbage.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a picture");
  }
  {
    // A PNG whose header says 0 x 10 pixels.
    static const char kZeroWidth[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x00\x00\x00\x00\x0a"
        "\x08\x00\x00\x00\x00\xbf\x7b\x00\xa8\x00\x00\x00\x08\x49\x44\x41\x54\x78\x9c\x03\x00\x00\x00\x00"
        "\x01\x48\x06\x89\xd2\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    QFile file(path("zero.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kZeroWidth, sizeof kZeroWidth - 1);
  }
  const auto save = [&](const char* name, int width, int height) {
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    ASSERT_TRUE(image.save(path(name), "PNG"));
  };
  save("wide.png", 16001, 1);
  save("tall.png", 1, 16001);
  save("limit.png", 16000, 2);

  for (const char* name : {"missing.png", "garbage.png", "zero.png", "wide.png", "tall.png"}) {
    const LabelPicture picture = LoadLabelPicture(path(name));
    EXPECT_FALSE(picture.ok()) << name;
    EXPECT_TRUE(picture.image.isNull()) << name;
    EXPECT_TRUE(picture.error.contains(QString::fromLatin1(name))) << name << ": " << picture.error.toStdString();
  }
  EXPECT_TRUE(LoadLabelPicture(path("wide.png")).error.contains(QStringLiteral("16001 x 1")));
  const LabelPicture accepted = LoadLabelPicture(path("limit.png"));
  EXPECT_TRUE(accepted.ok()) << accepted.error.toStdString();
  EXPECT_EQ(accepted.image.size(), QSize(16000, 2));

  EXPECT_FALSE(CheckLabelPicture(QImage()).isEmpty());
  EXPECT_TRUE(CheckLabelPicture(QImage(3, 3, QImage::Format_RGB32)).isEmpty());
}

// A photo of 8000 x 6000 pixels (48 M pixels, 183 MiB at 4 bytes a pixel:
// more than Qt's default image memory limit of 128 MiB) is read whole, as PNG
// and as JPEG.
TEST_F(LabelRenderTest, APhotoOf8000x6000PixelsIsAccepted) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    QImage photo(8000, 6000, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    // PNG quality 80: zlib level 1, quick for one colour.
    ASSERT_TRUE(photo.save(dir.filePath("photo.png"), "PNG", 80));
    ASSERT_TRUE(photo.save(dir.filePath("photo.jpg"), "JPEG", 50));
  }
  for (const char* name : {"photo.png", "photo.jpg"}) {
    const LabelPicture picture = LoadLabelPicture(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(picture.ok()) << name << ": " << picture.error.toStdString();
    EXPECT_EQ(picture.image.size(), QSize(8000, 6000)) << name;
    EXPECT_NEAR(qRed(picture.image.pixel(4000, 3000)), 200, 8) << name;
  }
}

// A FIFO or a device named as the picture is refused at once, never waited on.
TEST_F(LabelRenderTest, PicturesThatAreNotFilesAreRefusedWithoutWaiting) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString fifo = dir.filePath(QStringLiteral("waiting.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const struct {
    QString path;
    const char* why;
  } cases[] = {
      {fifo, "it is a FIFO, not a regular file"},
      {QStringLiteral("/dev/zero"), "it is a character device, not a regular file"},
      {dir.path(), "it is a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    const LabelPicture picture = LoadLabelPicture(c.path);
    EXPECT_FALSE(picture.ok()) << c.why;
    EXPECT_TRUE(picture.error.contains(QString::fromLatin1(c.why))) << picture.error.toStdString();
  }
}

TEST_F(LabelRenderTest, PreparedPictureIsBlackAndWhiteAtTheAskedSize) {
  QImage grey(60, 30, QImage::Format_RGB32);
  grey.fill(QColor(128, 128, 128));
  const QImage prepared = PrepareInsertedImage(grey, 80, 20);
  ASSERT_EQ(prepared.size(), QSize(80, 20));
  EXPECT_EQ(prepared.format(), QImage::Format_Mono);
  int black = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) black += qRed(prepared.pixel(x, y)) == 0 ? 1 : 0;
  // Dithered mid grey: about half of the pixels black, none of them grey.
  EXPECT_GT(black, 1600 * 3 / 10);
  EXPECT_LT(black, 1600 * 7 / 10);
  EXPECT_TRUE(PrepareInsertedImage(grey, 0, 20).isNull());
  EXPECT_TRUE(PrepareInsertedImage(grey, 80, 0).isNull());
}

TEST_F(LabelRenderTest, AHugeLowPictureIsCutAtTheEndOfTheTurn) {
  // 16000 x 1 at 40 rows: 640000 x 2.34 columns; only 3528 are kept.
  LabelDesign design = Design({});
  design.picture = QImage(16000, 1, QImage::Format_RGB32);
  design.picture.fill(Qt::black);
  const LabelRender render = RenderLabelBitmap(design, Disc(40));
  EXPECT_EQ(render.pictureColumns, 1497329);  // trunc(640000 x 2.33957766...)
  EXPECT_EQ(render.columns, 3528);
  EXPECT_EQ(render.pictureBitmap.size(), QSize(3528, 40));
}

}  // namespace
}  // namespace corvantis
