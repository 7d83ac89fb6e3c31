// The group box frame drawn with the painter looks like Fusion's own.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "app/group_frame_style.h"

namespace corvantis {
namespace {

QImage Shot(QStyle* style, const QString& title, int pointSize, bool checkable) {
  QWidget window;
  window.setStyle(style);
  auto* layout = new QVBoxLayout(&window);
  auto* box = new QGroupBox(title);
  box->setStyle(style);
  box->setCheckable(checkable);
  if (pointSize > 0) {
    QFont font = box->font();
    font.setPointSize(pointSize);
    box->setFont(font);
  }
  auto* inside = new QVBoxLayout(box);
  inside->addWidget(new QLabel(QStringLiteral("inside")));
  layout->addWidget(box);
  window.resize(300, 140);
  return window.grab().toImage();
}

TEST(GroupFrameStyleTest, FramesMatchFusionsPictureButForTheCorners) {
  const struct {
    const char* name;
    QString title;
    int pointSize;
    bool checkable;
  } cases[] = {
      {"title", QStringLiteral("Automatic Updates Plan"), 0, false},
      {"large title", QStringLiteral("Automatic Updates Plan"), 16, false},
      {"no title", QString(), 0, false},
      {"check box, no title", QString(), 0, true},
  };
  std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  GroupFrameStyle ours;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage expected = Shot(fusion.get(), c.title, c.pointSize, c.checkable);
    const QImage drawn = Shot(&ours, c.title, c.pointSize, c.checkable);
    ASSERT_EQ(expected.size(), drawn.size());
    int differing = 0;
    int largest = 0;
    for (int y = 0; y < expected.height(); ++y) {
      for (int x = 0; x < expected.width(); ++x) {
        const QRgb a = expected.pixel(x, y);
        const QRgb b = drawn.pixel(x, y);
        const int d = qMax(qAbs(qRed(a) - qRed(b)),
                           qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
        largest = qMax(largest, d);
        if (d > 2) ++differing;
      }
    }
    // Only the four rounded corners differ a little: at most four pixels each.
    EXPECT_LE(differing, 16);
    EXPECT_LE(largest, 16);
  }
}

TEST(GroupFrameStyleTest, OnlyFusionIsReplaced) {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  DrawGroupFramesWithPainter();
  EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("windows"));
  EXPECT_EQ(dynamic_cast<GroupFrameStyle*>(QApplication::style()), nullptr);

  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  DrawGroupFramesWithPainter();
  EXPECT_NE(dynamic_cast<GroupFrameStyle*>(QApplication::style()), nullptr);
}

}  // namespace
}  // namespace corvantis
