#include "app/web_message_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace corvantis {

WebMessagePanel::WebMessagePanel(QWidget* parent)
    : QFrame(parent),
      close_(new QPushButton(QStringLiteral("X"), this)) {
  setObjectName(QStringLiteral("advWebMsg"));
  close_->setObjectName(QStringLiteral("cmdCloseWebMsg"));
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  setCursor(Qt::SizeAllCursor);
  close_->setFixedWidth(28);
  close_->setCursor(Qt::ArrowCursor);

  auto* caption = new QHBoxLayout;
  caption->addWidget(new QLabel(QStringLiteral("Checking for updates"), this), 1);
  caption->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(caption);
  layout_ = layout;
  resize(420, 240);
  connect(close_, &QPushButton::clicked, this, &WebMessagePanel::CloseClicked);
}

QPlainTextEdit* WebMessagePanel::Memo() {
  if (memo_ == nullptr) {
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memWebMsg"));
    memo_->setReadOnly(true);
    memo_->setCursor(Qt::IBeamCursor);
    layout_->addWidget(memo_, 1);
  }
  return memo_;
}

void WebMessagePanel::AddLine(const QString& line) {
  Memo()->appendPlainText(line);
}

void WebMessagePanel::ReplaceLastLine(const QString& line) {
  Memo();
  if (memo_->document()->isEmpty()) {
    memo_->appendPlainText(line);
    return;
  }
  QTextCursor cursor(memo_->document()->lastBlock());
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(line);
}

void WebMessagePanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  dragging_ = true;
  grab_ = event->position().toPoint();
  event->accept();
}

void WebMessagePanel::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return QFrame::mouseMoveEvent(event);
  QPoint target = mapToParent(event->position().toPoint() - grab_);
  // The panel stays wholly inside the window.
  if (const QWidget* area = parentWidget()) {
    target.setX(std::clamp(target.x(), 0, std::max(0, area->width() - width())));
    target.setY(std::clamp(target.y(), 0, std::max(0, area->height() - height())));
  }
  move(target);
  event->accept();
}

void WebMessagePanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  QFrame::mouseReleaseEvent(event);
}

}  // namespace corvantis
