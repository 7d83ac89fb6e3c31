#include "label/editor/glyphring_warning.h"

#include "common/borderless_parts.h"
#include "common/message_boxes.h"
#include "common/registry.h"
#include "common/task_dialog_pictures.h"
#include "common/task_message_dialog.h"
#include "label/label_language.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace corvantis {
namespace {

constexpr int kCaptionBarHeight = 25;
constexpr int kStripHeight = 39;

// The title is the same in every language.
const char kNoticeTitle[] = "Notice";

QString ValueName(NoticeKind kind) {
  return (kind == NoticeKind::CopyDisc ? kInformedCopyDiscValue : kInformedCloseDiscValue)
      .toString();
}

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

  advMessage_ = new FramedPanel(this, Qt::white, kDialogBorderColour, kCaptionBarHeight);
  advMessage_->setObjectName(QStringLiteral("advMessage"));
  advMessage_->setGeometry(0, 0, kWidth, kHeight);
  // advMessageMouseDown: the left button on the body drags the dialog.
  new BodyDrag(this, advMessage_);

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

  auto* strip = new FramedPanel(advMessage_, kDialogStripColour, kDialogStripBorderColour);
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

void TGlyphringWarning::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
  CentreOnScreen(this);
}

}  // namespace corvantis
