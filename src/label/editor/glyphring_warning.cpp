#include "label/editor/glyphring_warning.h"

#include "common/message_boxes.h"
#include "common/registry.h"
#include "common/task_dialog_pictures.h"
#include "common/task_message_dialog.h"
#include "label/label_language.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace corvantis {
namespace {

constexpr int kCaptionBarHeight = 25;
constexpr int kStripHeight = 39;
const QColor kCaptionBarColour(51, 153, 255);
const QColor kBorderColour(160, 160, 160);
const QColor kStripColour(240, 240, 240);
const QColor kStripBorderColour(213, 213, 213);

// The title is the same in every language.
const char kNoticeTitle[] = "Notice";

QString ValueName(NoticeKind kind) {
  return (kind == NoticeKind::CopyDisc ? kInformedCopyDiscValue : kInformedCloseDiscValue)
      .toString();
}

// A filled panel with a 1-pixel border and, optionally, a caption bar on top.
class Panel : public QWidget {
 public:
  Panel(QWidget* parent, QColor fill, QColor border, int captionBarHeight = 0)
      : QWidget(parent), fill_(fill), border_(border), captionBarHeight_(captionBarHeight) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), fill_);
    if (captionBarHeight_ > 0) {
      painter.fillRect(QRect(1, 1, width() - 2, captionBarHeight_), kCaptionBarColour);
    }
    painter.setPen(border_);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  QColor fill_;
  QColor border_;
  int captionBarHeight_;
};

class WarningImage : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    PaintStatusImage(painter, QRectF(rect()), TaskDialogImage::Warning);
  }
};

// Set while ShowStartupNotices has its boxes open.
bool g_showingNotices = false;

}  // namespace

bool IsInformed(const SettingsStore& store, NoticeKind kind) {
  return RegReadInteger(store, kGlyphringSettingsKey.toString(), ValueName(kind), 0) == 1;
}

std::vector<StartupNotice> StartupNotices(const SettingsStore& store, int dyeClass) {
  std::vector<StartupNotice> notices;
  if (!IsInformed(store, NoticeKind::CopyDisc)) notices.push_back(StartupNotice::CopyDisc);
  if (!IsInformed(store, NoticeKind::CloseDisc)) notices.push_back(StartupNotice::CloseDisc);
  if (dyeClass == 2) notices.push_back(StartupNotice::Contrast);
  return notices;
}

bool ShowStartupNotices(SettingsStore& store, int dyeClass, QWidget* owner) {
  if (g_showingNotices) return false;
  g_showingNotices = true;
  for (const StartupNotice notice : StartupNotices(store, dyeClass)) {
    if (notice == StartupNotice::Contrast) {
      ShowWarning(LabelText(30), owner);
      continue;
    }
    TGlyphringWarning dialog(store, owner);
    dialog.SetKind(notice == StartupNotice::CopyDisc ? NoticeKind::CopyDisc
                                                     : NoticeKind::CloseDisc);
    dialog.exec();
  }
  g_showingNotices = false;
  return true;
}

TGlyphringWarning::TGlyphringWarning(SettingsStore& store, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), store_(store) {
  setObjectName(QStringLiteral("GlyphringWarning"));
  setModal(true);
  QFont font(QString::fromLatin1(kMessageFontName));
  font.setPointSizeF(kMessageFontSize);
  setFont(font);
  setFixedSize(kWidth, kHeight);

  advMessage_ = new Panel(this, Qt::white, kBorderColour, kCaptionBarHeight);
  advMessage_->setObjectName(QStringLiteral("advMessage"));
  advMessage_->setGeometry(0, 0, kWidth, kHeight);
  advMessage_->installEventFilter(this);

  auto* title = new QLabel(QString::fromLatin1(kNoticeTitle), advMessage_);
  title->setObjectName(QStringLiteral("lblTitle"));
  QFont titleFont = font;
  titleFont.setBold(true);
  title->setFont(titleFont);
  QPalette titlePalette = title->palette();
  titlePalette.setColor(QPalette::WindowText, Qt::yellow);
  title->setPalette(titlePalette);
  title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  title->setGeometry(7, 1, kWidth - 14, kCaptionBarHeight);

  auto* image = new WarningImage(advMessage_);
  image->setObjectName(QStringLiteral("imgWarning"));
  image->setGeometry(8, 32, 33, 33);

  lblMasterMessage_ = new QLabel(advMessage_);
  lblMasterMessage_->setObjectName(QStringLiteral("lblMasterMessage"));
  lblMasterMessage_->setTextFormat(Qt::PlainText);
  lblMasterMessage_->setWordWrap(true);
  lblMasterMessage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const int messageTop = kCaptionBarHeight + 9;
  lblMasterMessage_->setGeometry(50, messageTop, kWidth - 50 - 12,
                                 kHeight - kStripHeight - messageTop - 6);

  auto* strip = new Panel(advMessage_, kStripColour, kStripBorderColour);
  strip->setObjectName(QStringLiteral("pnlBottom"));
  strip->setGeometry(0, kHeight - kStripHeight, kWidth, kStripHeight);
  // Presses on the strip are the strip's own: they do not move the window.
  strip->setAttribute(Qt::WA_NoMousePropagation);

  chkInformed_ = new QCheckBox(strip);
  chkInformed_->setObjectName(QStringLiteral("chkInformed"));
  chkInformed_->setGeometry(10, 10, 250, 19);

  cmdOK_ = new QPushButton(strip);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  cmdOK_->setGeometry(kWidth - 10 - 80, 9, 80, 21);
  cmdOK_->setDefault(true);
  connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOKClick(); });
}

void TGlyphringWarning::FormShow() {
  lblMasterMessage_->setText(LabelText(kind_ == NoticeKind::CopyDisc ? 31 : 74));
  cmdOK_->setText(LabelText(70));
  chkInformed_->setText(LabelText(71));
}

void TGlyphringWarning::cmdOKClick() {
  if (chkInformed_->isChecked()) {
    RegWriteInteger(store_, kGlyphringSettingsKey.toString(), ValueName(kind_), 1);
  }
  accept();
}

void TGlyphringWarning::advMessageMouseDown(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Let the window system move the window as if by its caption; where it
  // cannot, follow the mouse ourselves.
  QWindow* window = windowHandle();
  if (window != nullptr && window->startSystemMove()) return;
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - pos();
}

bool TGlyphringWarning::eventFilter(QObject* watched, QEvent* event) {
  if (watched == advMessage_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        advMessageMouseDown(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragging_ && (mouse->buttons() & Qt::LeftButton)) {
          move(mouse->globalPosition().toPoint() - dragOffset_);
        }
        return true;
      }
      case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TGlyphringWarning::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
  QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (target != nullptr) move(target->availableGeometry().center() - rect().center());
}

}  // namespace corvantis
