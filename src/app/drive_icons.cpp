#include "app/drive_icons.h"

#include <QPainter>
#include <QPixmap>

namespace corvantis {
namespace {

constexpr int kSize = 32;

// A disc in `face` colour with a hole, and an optional mark in the corner.
QPixmap Disc(const QColor& face, const QColor& mark, const QString& letter) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(face.darker(160), 1.5));
  painter.setBrush(face);
  painter.drawEllipse(QRectF(2, 2, kSize - 4, kSize - 4));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(kSize / 2.0 - 4, kSize / 2.0 - 4, 8, 8));
  if (mark.isValid()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    painter.drawEllipse(QRectF(kSize - 13, kSize - 13, 12, 12));
  }
  if (!letter.isEmpty()) {
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(kSize - 13, kSize - 13, 12, 12), Qt::AlignCenter, letter);
  }
  return pixmap;
}

}  // namespace

QIcon DriveMenuIcon(DriveMenuImage image) {
  switch (image) {
    case DriveMenuImage::CdRom:
      return QIcon(Disc(QColor(0xc8, 0xc8, 0xd0), QColor(0x40, 0x80, 0x40), QStringLiteral("C")));
    case DriveMenuImage::DvdRom:
      return QIcon(Disc(QColor(0xb8, 0xc8, 0xe8), QColor(0x30, 0x60, 0xb0), QStringLiteral("D")));
    case DriveMenuImage::Writer:
      return QIcon(Disc(QColor(0xe8, 0xc8, 0x90), QColor(0xc0, 0x30, 0x30), QStringLiteral("W")));
    case DriveMenuImage::Generic:
      break;
  }
  return QIcon(Disc(QColor(0xd0, 0xd0, 0xd0), QColor(), QString()));
}

QIcon ApplicationIcon() {
  return QIcon(Disc(QColor(0x33, 0x99, 0xff), QColor(0xff, 0xcc, 0x00), QString()));
}

QIcon UpdatesWaitingIcon() {
  return QIcon(Disc(QColor(0x33, 0x99, 0xff), QColor(0xe0, 0x20, 0x20), QStringLiteral("!")));
}

}  // namespace corvantis
