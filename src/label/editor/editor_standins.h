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
