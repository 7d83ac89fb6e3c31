// STAND-IN (temporary, not done): placeholders for the label library's geometry,
// rendering and preview, the texts and the notice dialog, the media names and the
// burn runner, used until the branches that own them are merged. Replaced
// by the real calls before this work is finished.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

#include <cmath>
#include <memory>

#include "label/label_disc_info.h"

namespace corvantis {
class SettingsStore;
class GlyphringBurner;
class QWidgetPlaceholder;
}  // namespace corvantis

class QWidget;

namespace corvantis::standin {

inline void SelectLanguageFromLocale() {}

inline QString LabelText(int n) {
  switch (n) {
    case 1: return QStringLiteral("Enter your text here: ");
    case 2: return QStringLiteral("Text Property");
    case 3: return QStringLiteral("Font");
    case 4: return QStringLiteral("Bold");
    case 5: return QStringLiteral("Italic");
    case 6: return QStringLiteral("Underline");
    case 7: return QStringLiteral("Inverse the text");
    case 8: return QStringLiteral("Font size");
    case 9: return QStringLiteral("Layout Options");
    case 10: return QStringLiteral("Stretch Text into a complete circle");
    case 11: return QStringLiteral("Repeat");
    case 12: return QStringLiteral("Please enter the number of repetition desired");
    case 13: return QStringLiteral("Finalize disc");
    case 14: return QStringLiteral("Warning : Once a disc is finalized, you may not add data to this disc");
    case 15: return QStringLiteral("Zoom");
    case 16: return QStringLiteral("Label Height");
    case 17: return QStringLiteral("Use the slide to adjust the label height you wish to create");
    case 18: return QStringLiteral("Preview");
    case 19: return QStringLiteral("Use this slide to zoom in or out");
    case 20: return QStringLiteral("The optimized scale for current screen resolution");
    case 21: return QStringLiteral("Disc status");
    case 22: return QStringLiteral("Disc Capacity: ");
    case 23: return QStringLiteral("Spaces Used (Data): ");
    case 24: return QStringLiteral("Glyphring Image Size (estimate): ");
    case 25: return QStringLiteral("Free Space Left (estimate): ");
    case 26: return QStringLiteral("&Cancel");
    case 27: return QStringLiteral("Exit from Glyphring Editor");
    case 28: return QStringLiteral("&Burn");
    case 29: return QStringLiteral("Start Label burning");
    case 47: return QStringLiteral("Please enter text for your label");
    case 48: return QStringLiteral("Label Size");
    case 49: return QStringLiteral("Please create Glyphring image first.");
    case 50: return QStringLiteral("Preparing image for printing ...");
    case 51: return QStringLiteral("Eject Disc");
    case 61: return QStringLiteral("Do you want to quit editing?");
    case 68: return QStringLiteral("Do you want to cancel the burning ?");
    case 69: return QStringLiteral("Label Design View");
    case 72: return QStringLiteral("Insert Image");
    case 73: return QStringLiteral("The full path of inserted image");
    default: return QStringLiteral("text %1").arg(n);
  }
}

struct FontChoice {
  QString family;
  bool bold = false, italic = false, underline = false;
};

inline int TextHeight(const FontChoice& f, int size) {
  QFont font(f.family);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  if (size > 0) font.setPointSize(size);
  return QFontMetrics(font).height();
}

inline double DataEnd(const LabelDiscInfo& d) {
  const double r = d.Is120mm ? 58 : 38;
  if (d.Capacity <= 0) return 24;
  return std::sqrt(double(d.NextWritable) / d.Capacity * (r * r - 576) + 576);
}
inline double MinimumBand(int dye) { return dye == 2 ? 4.0 : 2.5; }
inline double AvailableBand(const LabelDiscInfo& d, float margin) {
  return (d.Is120mm ? 57.8 : 37.8) - DataEnd(d) - margin;
}
inline int FontSizeForBand(const FontChoice& f, bool largest, double band) {
  const double t = band * 10;
  const int h1 = TextHeight(f, 1);
  for (int s = 2; s < 512; ++s) {
    const int h = TextHeight(f, s);
    if (!largest && t < h && t >= h1) return s;
    if (largest && t <= h && t > h1) return s - 1;
  }
  return 48;
}
struct Estimated {
  int rows = 0;
  int sectors = 0;
};
inline Estimated EstimateLabelSectors(const FontChoice& f, int size, const LabelDiscInfo& d,
                                      float) {
  const int rows = TextHeight(f, size);
  const double rin = DataEnd(d), rout = rin + rows * 0.1;
  return {rows, int((rout * rout - rin * rin) * d.Capacity / (d.Is120mm ? 2788 : 868))};
}

inline QString MediaTypeName(int code) { return QStringLiteral("media %1").arg(code); }

inline QImage LoadPicture(const QString& path, QString* refusal) {
  QImage image(path);
  if (image.isNull()) *refusal = QStringLiteral("The picture could not be read: ") + path;
  return image;
}

inline void ShowNotice(int, SettingsStore*, QWidget*) {}

struct Design {
  FontChoice font;
  int size = 0;
  QString text;
  bool reverse = false, circle = false, repeat = false;
  int repeatCount = 1;
  QImage picture;
};

inline QImage RenderLabelBitmap(const Design& design, const LabelDiscInfo& disc) {
  QFont font(design.font.family);
  font.setBold(design.font.bold);
  if (design.size > 0) font.setPointSize(design.size);
  QFontMetrics metrics(font);
  const QString text = design.text.isEmpty() ? QStringLiteral("Aq") : design.text;
  const int h = metrics.height();
  int w = design.text.isEmpty() ? 0 : metrics.horizontalAdvance(design.text);
  if (design.circle || disc.DyeClass == 2) w = 3528;
  QImage image(std::min(w, 3528), h, QImage::Format_RGB888);
  image.fill(Qt::white);
  if (w > 0) {
    QPainter p(&image);
    p.setFont(font);
    p.drawText(0, metrics.ascent(), design.text);
  }
  return image;
}

inline QImage DrawDiscBackground(int side, bool, int, int) {
  QImage image(std::max(side, 1), std::max(side, 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setBrush(QColor(0x6C, 0x42, 0xBA));
  p.drawEllipse(0, 0, side - 1, side - 1);
  return image;
}

inline void DrawDataAndLabel(QImage& preview, const LabelDiscInfo& disc, int, float,
                             const QImage& label, bool) {
  const int s = preview.height();
  const double D = disc.Is120mm ? 120 : 80;
  const double e = s * DataEnd(disc) / D, k = s * 0.1 / D;
  for (int i = 0; i < label.height(); ++i)
    for (int j = 0; j < label.width(); ++j)
      if (qRed(label.pixel(j, label.height() - 1 - i)) < 128) {
        const float a = float(j) * 0.0017809482163207444f;
        const double r = i * k + e;
        const int x = int(s / 2 + std::sin(a) * r), y = int(s / 2 - std::cos(a) * r);
        if (x >= 0 && y >= 0 && x < s && y < s) preview.setPixel(x, y, qRgb(0x8F, 0x6F, 0xCC));
      }
}

std::unique_ptr<GlyphringBurner> MakeBurner();

}  // namespace corvantis::standin
