// The label as a bitmap: the editor's design (text, font, styles, layout,
// picture) turned into `LabelBitmap`, one row per 0.1 mm of label height (row 0
// the outer edge), one column per 1/3528 of a turn. Window-free: the editor, the
// command-line preview and the benchmark call the same code. Needs a
// QGuiApplication for the fonts.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

#include "label/disc_geometry.h"
#include "label/label_disc_info.h"

namespace corvantis {

// The largest picture, in pixels on either side, that the editor takes.
inline constexpr int kMaxPictureSide = 16000;
// The largest repeat count the repeat edit (two characters) holds.
inline constexpr int kMaxRepeatCount = 99;

// What the user designed, as the editor's controls hold it.
struct LabelDesign {
  QString text;             // edtText
  QString fontName;         // cboFont
  int fontSize = 0;         // cboFontSize in points; 0 when empty (the font's default height)
  bool bold = false;        // chkBold
  bool italic = false;      // chkItalic
  bool underline = false;   // chkUnderline
  bool reverse = false;     // chkReverse: ink is the background, the text stays clear
  bool circle = false;      // chkCircle: spread the text over the whole turn
  bool repeat = false;      // chkDuplicate
  int repeatCount = 1;      // edtDuplicate; 0, 1 or a value above 99 draws the text once
  QImage picture;           // the loaded picture (LoadLabelPicture); null: no picture
};

// The font a design draws with. When its family is not installed the default
// font stands in and `notice` says so ("" otherwise).
struct LabelFont {
  QFont font;
  QString notice;
};
// The design's font at `size` points (pixel size = size x 96 / 72, rounded;
// size 0 or less takes 12 points, the default height).
LabelFont ResolveLabelFont(const LabelDesign& design, int size);
// Text height in label rows of the design's font at `size` points (the height
// of "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").
int LabelTextHeight(const LabelDesign& design, int size);

// The choices of the font-size box for a disc (Part of ApplyDisc): the range
// smallest..largest, the sizes (empty when largest < smallest) and the index to
// select first (-1 for an empty list).
struct LabelSizeChoices {
  int smallest = 0;
  int largest = 0;
  std::vector<int> sizes;
  int defaultIndex = -1;
  QString fontNotice;  // the font fell back to the default
};
LabelSizeChoices LabelSizeChoicesFor(const LabelDesign& design, const LabelDiscInfo& disc);

// The label estimate of a design on a disc (EstimateLabelSectors with the
// design's font height at its size): the sectors, the height in rows and mm.
LabelEstimate EstimateLabel(const LabelDesign& design, const LabelDiscInfo& disc);

// One thing drawn into the label: the picture or a text (a whole text, or one
// character of a spread circle) with its left column.
struct LabelPiece {
  enum class Kind { Picture, Text };
  Kind kind = Kind::Text;
  std::int64_t x = 0;
  QString text;  // empty for the picture
  bool operator==(const LabelPiece&) const = default;
};

// The label raster and the numbers the editor shows beside it.
struct LabelRender {
  // `LabelBitmap`: columns x rows, QImage::Format_RGB32, white with black ink
  // (a pixel is ink when its red byte is below 128). Null when either is 0.
  QImage bitmap;
  int columns = 0;          // 0 to 3528
  int rows = 0;             // the text height, limited by the disc's MaxLabelRows
  QImage pictureBitmap;     // `ImageBitmap`: the prepared picture, black and white
  std::int64_t pictureColumns = 0;  // q: the picture's width at the label height
  double innerRadius = 0.0; // r_in: DataEndRadius(NextWritable, Capacity)
  LabelEstimate estimate;   // of the font size (kept in lblGlyphringSize's tag)
  std::int64_t shownEstimate = 0;  // the estimate the capacity panel shows: 0 for an empty text
  QString fontNotice;       // the font fell back to the default
  std::vector<LabelPiece> pieces;  // the layout, in drawing order (also when no row is drawn)
};

// RenderLabel's layout: circle (spread when it fits), repeat (k = 2..99, a
// negative gap overlaps), picture in front, dye class 2 takes the whole turn,
// the disc's MaxLabelRows limits the height (0 rows: nothing). Nothing is drawn
// beyond column 3528. The last result is kept: the same design on the same disc
// (a turn of the highlights, a zoom) returns it without drawing again.
LabelRender RenderLabelBitmap(const LabelDesign& design, const LabelDiscInfo& disc);

// The status text after the language table's "Label Size": " : W = %03d, H = %03d".
QString LabelSizeStatus(int columns, int rows);

// A picture loaded for the label, or why it was refused (image null then).
struct LabelPicture {
  QImage image;
  QString error;
  bool ok() const { return error.isEmpty(); }
};
// Loads a picture file. Refused, with a message that names the file: a file that
// cannot be read or decoded, a picture of zero width or height, one wider or
// taller than 16000 pixels (checked from the file's header before decoding).
// A picture of more than 60 M pixels is read at a smaller size with the same
// proportions (the label uses at most 3528 columns of it). Qt's image memory
// limit is raised to what a picture within 16000 a side needs while decoding
// (just under 2 GiB for one of 16000 x 16000 pixels with 16-bit channels).
LabelPicture LoadLabelPicture(const QString& path);
// The same checks for a picture already in memory.
QString CheckLabelPicture(const QImage& image);

// The picture resized to width x height with interpolation, made grey, then
// black and white (1 bit per pixel) with dithering. Null for a width or height
// below 1.
QImage PrepareInsertedImage(const QImage& image, int width, int height);

}  // namespace corvantis
