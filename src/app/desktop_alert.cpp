#include "app/desktop_alert.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace corvantis {
namespace {
constexpr int kWidth = 300;
constexpr int kMargin = 16;
}  // namespace

DesktopAlert::DesktopAlert(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      title_(new QLabel(QStringLiteral("Corvantis"), this)),
      text_(new QLabel(this)) {
  setObjectName(QStringLiteral("AdvAlertWindow1"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0xfd, 0xfd, 0xfd));
  colours.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
  setPalette(colours);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  text_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addWidget(text_);
  setFixedWidth(kWidth);
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(kShowMilliseconds);
  connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void DesktopAlert::ClearMessages() {
  messages_.clear();
  text_->clear();
}

void DesktopAlert::AddMessage(const QString& text) {
  messages_.append(text);
  text_->setText(text);
}

void DesktopAlert::ShowAlert() {
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.right() - width() - kMargin, area.bottom() - height() - kMargin);
  }
  show();
  raise();
  hideTimer_.start();
}

void DesktopAlert::mousePressEvent(QMouseEvent* event) {
  hideTimer_.stop();
  hide();
  event->accept();
}

}  // namespace corvantis
