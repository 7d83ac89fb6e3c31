#include "label/label_render.h"

#include "common/user_file.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>

namespace corvantis {

namespace {

// Points to pixels as a 96 pixels-per-inch canvas does (rounded like MulDiv).
int PixelSizeOf(int points) {
  if (points <= 0) points = 12;
  return std::max(1, static_cast<int>((static_cast<std::int64_t>(points) * 96 + 36) / 72));
}

// The characters of a text as the user sees them (a surrogate pair or a letter
// with its accents is one).
QStringList Characters(const QString& text) {
  QStringList characters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  while (finder.toNextBoundary() != -1) {
    const qsizetype end = finder.position();
    if (end > start) characters.append(text.mid(start, end - start));
    start = end;
  }
  return characters;
}

int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, -(1 << 30), 1 << 30));
}

// A picture of more pixels than this is read at a smaller size with the same
// proportions (the image reader's memory limit is 256 MB; the label needs at
// most 3528 columns of the picture anyway).
constexpr double kPictureReadPixels = 60.0 * 1024 * 1024;

}  // namespace

LabelFont ResolveLabelFont(const LabelDesign& design, int size) {
  LabelFont result;
  QString family = design.fontName;
  if (family.isEmpty() || !QFontDatabase::hasFamily(family)) {
    const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (!family.isEmpty()) {
      result.notice = QStringLiteral("The font \"%1\" is not installed; the label uses \"%2\".")
                          .arg(family, fallback);
    }
    family = fallback;
  }
  QFont font(family);
  font.setPixelSize(PixelSizeOf(size));
  font.setBold(design.bold);
  font.setItalic(design.italic);
  font.setUnderline(design.underline);
  // The label is burned in black and white: plain pixels, no grey edges.
  font.setStyleStrategy(QFont::NoAntialias);
  result.font = font;
  return result;
}

int LabelTextHeight(const LabelDesign& design, int size) {
  // The height of any one-line text, the alphabet's included, is the font's
  // ascent plus descent.
  return QFontMetrics(ResolveLabelFont(design, size).font).height();
}

LabelSizeChoices LabelSizeChoicesFor(const LabelDesign& design, const LabelDiscInfo& disc) {
  LabelSizeChoices choices;
  choices.fontNotice = ResolveLabelFont(design, 1).notice;
  // Each size is measured once, only when the search reaches it.
  std::vector<int> heights(512, -1);
  const TextHeightAt heightAt = [&](int size) {
    if (size < 0 || size >= static_cast<int>(heights.size())) return LabelTextHeight(design, size);
    int& height = heights[static_cast<std::size_t>(size)];
    if (height < 0) height = LabelTextHeight(design, size);
    return height;
  };
  const LabelSizeRange range = LabelSizeRangeFor(disc, RingMarginFor(disc.MediaType), heightAt);
  choices.smallest = range.smallest;
  choices.largest = range.largest;
  choices.sizes = range.Sizes();
  choices.defaultIndex = DefaultSizeIndex(choices.sizes, heightAt);
  return choices;
}

LabelEstimate EstimateLabel(const LabelDesign& design, const LabelDiscInfo& disc) {
  return EstimateLabelSectors(disc.NextWritable, disc.Capacity, disc.Is120mm,
                              LabelTextHeight(design, design.fontSize), RingMarginFor(disc.MediaType));
}

namespace {

bool SameInputs(const LabelDesign& a, const LabelDiscInfo& discA, const LabelDesign& b,
                const LabelDiscInfo& discB) {
  return a.text == b.text && a.fontName == b.fontName && a.fontSize == b.fontSize && a.bold == b.bold &&
         a.italic == b.italic && a.underline == b.underline && a.reverse == b.reverse &&
         a.circle == b.circle && a.repeat == b.repeat && a.repeatCount == b.repeatCount &&
         a.picture.cacheKey() == b.picture.cacheKey() && discA.MediaType == discB.MediaType &&
         discA.Capacity == discB.Capacity && discA.NextWritable == discB.NextWritable &&
         discA.Is120mm == discB.Is120mm && discA.DyeClass == discB.DyeClass &&
         discA.MaxLabelRows == discB.MaxLabelRows;
}

LabelRender Render(const LabelDesign& design, const LabelDiscInfo& disc);

}  // namespace

LabelRender RenderLabelBitmap(const LabelDesign& design, const LabelDiscInfo& disc) {
  // The last label is kept: a redraw that changes nothing in the label (a
  // turn of the highlights, a zoom) takes it again instead of drawing it anew.
  struct Last {
    std::mutex mutex;
    bool valid = false;
    LabelDesign design;
    LabelDiscInfo disc;
    LabelRender render;
  };
  static Last last;
  {
    const std::lock_guard lock(last.mutex);
    if (last.valid && SameInputs(design, disc, last.design, last.disc)) return last.render;
  }
  LabelRender render = Render(design, disc);
  const std::lock_guard lock(last.mutex);
  last.valid = true;
  last.design = design;
  last.disc = disc;
  last.render = render;
  return render;
}

namespace {

LabelRender Render(const LabelDesign& design, const LabelDiscInfo& disc) {
  LabelRender render;
  render.innerRadius = DataEndRadius(disc.NextWritable, disc.Capacity, disc.Is120mm);
  // Columns that 0.1 mm of width takes at the inner edge of the label.
  const double innerRadius = static_cast<float>(render.innerRadius);
  const double columnFactor =
      innerRadius > 0.0 ? 0.1 / (innerRadius * 2.0 * std::numbers::pi / kLabelColumns) : 0.0;

  const LabelFont labelFont = ResolveLabelFont(design, design.fontSize);
  render.fontNotice = labelFont.notice;
  const QFontMetrics metrics(labelFont.font);
  const int textHeight = metrics.height();
  render.estimate = EstimateLabelSectors(disc.NextWritable, disc.Capacity, disc.Is120mm, textHeight,
                                         RingMarginFor(disc.MediaType));
  render.shownEstimate = design.text.isEmpty() ? 0 : render.estimate.sectors;

  // The drive takes at most MaxLabelRows rows (none when it reports 0).
  render.rows = std::min(textHeight, std::max(0, disc.MaxLabelRows));
  const int rows = render.rows;

  // The picture at the label height, widened to keep its proportions at the inner edge.
  const QImage& picture = design.picture;
  const bool hasPicture = !picture.isNull() && picture.width() > 0 && picture.height() > 0;
  std::int64_t q = 0;
  if (hasPicture) {
    const std::int64_t scaledWidth = static_cast<std::int64_t>(picture.width()) * rows / picture.height();
    q = static_cast<std::int64_t>(static_cast<double>(scaledWidth) * columnFactor);
    render.pictureColumns = q;
    if (q > kLabelColumns) {
      // Only the first 3528 columns can show: prepare just the part of the picture they hold.
      const int sourceWidth = static_cast<int>(
          std::min<std::int64_t>(picture.width(), (static_cast<std::int64_t>(picture.width()) * kLabelColumns + q - 1) / q));
      render.pictureBitmap = PrepareInsertedImage(picture.copy(0, 0, sourceWidth, picture.height()),
                                                  kLabelColumns, rows);
    } else {
      render.pictureBitmap = PrepareInsertedImage(picture, static_cast<int>(q), rows);
    }
    if (!render.pictureBitmap.isNull())
      render.pictureBitmap = render.pictureBitmap.convertToFormat(QImage::Format_RGB32);
  }

  const QString& text = design.text;
  const bool empty = text.isEmpty() && !hasPicture;
  const std::int64_t textWidth = metrics.horizontalAdvance(text);
  const QStringList characters = Characters(text);
  const std::int64_t n = characters.size();
  const int repeatCount = design.repeatCount;
  const bool repeating = design.repeat && repeatCount >= 2 && repeatCount <= kMaxRepeatCount && !empty;

  bool spread = false;
  std::int64_t spreadGap = 0;
  std::int64_t columns = 0;
  if (design.circle && !empty) {
    columns = kLabelColumns;
    if (textWidth + q < kLabelColumns) {
      spread = true;
      std::int64_t sum = 0;
      for (const QString& character : characters) sum += metrics.horizontalAdvance(character);
      spreadGap = (kLabelColumns - sum - q) / (hasPicture ? n + 1 : n);
    }
  } else if (repeating) {
    columns = kLabelColumns;
  } else {
    columns = textWidth + q;
  }
  columns = std::clamp<std::int64_t>(columns, 0, kLabelColumns);
  if (disc.DyeClass == 2) columns = kLabelColumns;
  render.columns = static_cast<int>(columns);

  // The layout first, the drawing after it.
  std::vector<LabelPiece>& pieces = render.pieces;
  const auto placePicture = [&](std::int64_t x) {
    if (hasPicture) pieces.push_back({LabelPiece::Kind::Picture, x, {}});
  };
  const auto placeText = [&](std::int64_t x, const QString& what) {
    if (!what.isEmpty()) pieces.push_back({LabelPiece::Kind::Text, x, what});
  };
  if (spread) {
    std::int64_t x = 0;
    if (hasPicture) {
      placePicture(0);
      x = q + spreadGap;
    }
    for (const QString& character : characters) {
      placeText(x, character);
      x += metrics.horizontalAdvance(character) + spreadGap;
    }
  } else {
    placePicture(0);
    placeText(q, text);
    if (repeating) {
      const std::int64_t k = repeatCount;
      const std::int64_t gap = (kLabelColumns - (textWidth + q) * k) / k;
      for (std::int64_t copy = 1; copy < k; ++copy) {
        const std::int64_t x = (q + textWidth + gap) * copy;
        placePicture(x);
        placeText(x + q, text);
      }
    }
  }

  if (render.columns < 1 || rows < 1) return render;
  render.bitmap = QImage(render.columns, rows, QImage::Format_RGB32);
  render.bitmap.fill(Qt::white);
  QPainter painter(&render.bitmap);
  painter.setFont(labelFont.font);
  painter.setPen(Qt::black);
  const int baseline = metrics.ascent();
  for (const LabelPiece& piece : pieces) {
    // Nothing starts at or beyond the end of the turn; the bitmap cuts the rest.
    if (piece.x >= render.columns) continue;
    const int x = ClampToInt(piece.x);
    if (piece.kind == LabelPiece::Kind::Picture) {
      if (!render.pictureBitmap.isNull()) painter.drawImage(x, 0, render.pictureBitmap);
    } else {
      painter.drawText(x, baseline, piece.text);
    }
  }
  return render;
}

}  // namespace

QString LabelSizeStatus(int columns, int rows) {
  return QStringLiteral(" : W = %1, H = %2")
      .arg(columns, 3, 10, QLatin1Char('0'))
      .arg(rows, 3, 10, QLatin1Char('0'));
}

namespace {

QString PictureSizeProblem(int width, int height) {
  if (width < 1 || height < 1) {
    return QStringLiteral("The picture has no pixels (%1 x %2); the label stays as it was.")
        .arg(width)
        .arg(height);
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    return QStringLiteral(
               "The picture is %1 x %2 pixels; pictures of up to %3 x %3 pixels can be used. "
               "The label stays as it was.")
        .arg(width)
        .arg(height)
        .arg(kMaxPictureSide);
  }
  return {};
}

// Qt refuses to decode a picture whose image would take more than
// QImageReader::allocationLimit() MiB (128 by default, less than an 8000 x 6000
// picture needs at 4 bytes a pixel). The limit is raised, for the whole program,
// to what a picture of `size` can take (8 bytes a pixel, as a PNG of 16-bit
// channels decodes); the side limit keeps that under 2 GiB.
void AllowPictureAllocation(QSize size) {
  const std::int64_t bytes = std::int64_t{size.width()} * size.height() * 8;
  const int needed = static_cast<int>((bytes + (1 << 20) - 1) >> 20) + 1;
  const int limit = QImageReader::allocationLimit();
  if (limit != 0 && limit < needed) QImageReader::setAllocationLimit(needed);
}

}  // namespace

QString CheckLabelPicture(const QImage& image) {
  if (image.isNull()) return QStringLiteral("The picture cannot be read; the label stays as it was.");
  return PictureSizeProblem(image.width(), image.height());
}

LabelPicture LoadLabelPicture(const QString& path) {
  LabelPicture result;
  const QString prefix = QStringLiteral("\"%1\": ").arg(QFileInfo(path).fileName());
  // Opened without waiting, so that a FIFO or a device named as the picture
  // is refused instead of blocking.
  QFile file;
  QString openProblem;
  if (!OpenRegularFileForReading(path, file, &openProblem)) {
    result.error = prefix + QStringLiteral("The picture cannot be read (%1); the label stays as it was.")
                                .arg(openProblem);
    return result;
  }
  QImageReader reader(&file);
  // The size from the file's header, before anything is decoded.
  const QSize size = reader.size();
  if (size.isValid()) {
    const QString problem = PictureSizeProblem(size.width(), size.height());
    if (!problem.isEmpty()) {
      result.error = prefix + problem;
      return result;
    }
    AllowPictureAllocation(size);
    const double pixels = static_cast<double>(size.width()) * size.height();
    if (pixels > kPictureReadPixels) {
      const double scale = std::sqrt(kPictureReadPixels / pixels);
      reader.setScaledSize(QSize(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
                                 std::max(1, static_cast<int>(std::lround(size.height() * scale)))));
    }
  }
  QImage image = reader.read();
  if (image.isNull()) {
    result.error = prefix + QStringLiteral("The picture cannot be read (%1); the label stays as it was.")
                                .arg(reader.errorString());
    return result;
  }
  const QString problem = CheckLabelPicture(image);
  if (!problem.isEmpty()) {
    result.error = prefix + problem;
    return result;
  }
  result.image = image;
  return result;
}

QImage PrepareInsertedImage(const QImage& image, int width, int height) {
  if (image.isNull() || width < 1 || height < 1) return {};
  QImage source = image;
  if (source.hasAlphaChannel()) {
    // Transparent parts are paper.
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, source);
    painter.end();
    source = flat;
  }
  const QImage resized = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage grey = resized.convertToFormat(QImage::Format_Grayscale8);
  return grey.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::DiffuseDither);
}

}  // namespace corvantis
