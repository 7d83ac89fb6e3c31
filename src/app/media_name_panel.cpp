#include "app/media_name_panel.h"

#include <QPainter>

namespace corvantis {
namespace {
constexpr int kWidth = 80;
constexpr int kDots = 5;
constexpr int kStepMs = 120;
}  // namespace

MediaNamePanel::MediaNamePanel(QWidget* parent) : QWidget(parent) {
  setFixedWidth(kWidth);
  timer_.setInterval(kStepMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kDots;
    update();
  });
}

void MediaNamePanel::SetText(const QString& text) {
  SetStyle(Style::Text);
  text_ = text;
  update();
}

void MediaNamePanel::SetStyle(Style style) {
  if (style == Style::Text) timer_.stop();
  style_ = style;
  update();
}

void MediaNamePanel::StartAnimation() {
  if (style_ == Style::Animation && !timer_.isActive()) timer_.start();
}

void MediaNamePanel::StopAnimation() {
  timer_.stop();
}

QSize MediaNamePanel::sizeHint() const {
  return {kWidth, fontMetrics().height() + 4};
}

void MediaNamePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (style_ == Style::Text) {
    painter.drawText(rect(), Qt::AlignCenter, text_);
    return;
  }
  // A row of dots with one highlighted dot walking along it.
  const int size = std::max(4, height() / 3);
  const int gap = size;
  const int total = kDots * size + (kDots - 1) * gap;
  int x = (width() - total) / 2;
  const int y = (height() - size) / 2;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < kDots; ++i, x += size + gap) {
    painter.setBrush(i == step_ ? palette().highlight() : palette().mid());
    painter.drawEllipse(x, y, size, size);
  }
}

}  // namespace corvantis
