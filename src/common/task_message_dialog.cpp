#include "common/task_message_dialog.h"

#include "common/borderless_parts.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace corvantis {
namespace {

constexpr int kCaptionBarHeight = 25;
const QColor kDetailsBorderColour(224, 224, 224);

QFont MessageFont(const QString& name, double size) {
  QFont font(name);
  font.setPointSizeF(size);
  return font;
}

class StatusImage : public QWidget {
 public:
  StatusImage(QWidget* parent, TaskDialogImage image) : QWidget(parent), image_(image) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    PaintStatusImage(painter, QRectF(rect()), image_);
  }

 private:
  TaskDialogImage image_;
};

// A button showing one picture normally and another while the mouse is over it.
class ArrowButton : public QAbstractButton {
 public:
  explicit ArrowButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }
  void SetPictures(ExpandArrowPicture normal, ExpandArrowPicture hot) {
    normal_ = normal;
    hot_ = hot;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    PaintExpandArrow(painter, QRectF(rect()), underMouse() ? hot_ : normal_);
  }
  void enterEvent(QEnterEvent* event) override {
    update();
    QAbstractButton::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    update();
    QAbstractButton::leaveEvent(event);
  }

 private:
  ExpandArrowPicture normal_ = ExpandArrowPicture::Image1;
  ExpandArrowPicture hot_ = ExpandArrowPicture::Image2;
};

QLabel* MakeLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // Messages may quote outside text (file names, server answers): never markup.
  label->setTextFormat(Qt::PlainText);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

// Sets a label's font and text and shows it, or hides it for an empty text.
void ApplyText(QLabel* label, const QString& text, const QString& fontName, double fontSize) {
  if (text.isEmpty()) {
    label->hide();
    return;
  }
  QFont font = MessageFont(fontName, fontSize);
  font.setBold(label->font().bold());
  label->setFont(font);
  label->setText(text);
  label->show();
}

}  // namespace

TTaskMessageDialog::TTaskMessageDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TaskMessageDialog"));
  setModal(true);
  setFont(MessageFont(kMessageFontName, kMessageFontSize));

  advMessage_ = new FramedPanel(this, Qt::white, kDialogBorderColour, kCaptionBarHeight);
  advMessage_->setObjectName(QStringLiteral("advMessage"));
  // Dragging the background with the left button moves the window.
  new BodyDrag(this, advMessage_);

  lblTitle_ = MakeLabel(advMessage_, "lblTitle");
  QFont titleFont = font();
  titleFont.setBold(true);
  lblTitle_->setFont(titleFont);
  QPalette titlePalette = lblTitle_->palette();
  titlePalette.setColor(QPalette::WindowText, Qt::yellow);
  lblTitle_->setPalette(titlePalette);
  lblTitle_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  imgInfo_ = new StatusImage(advMessage_, TaskDialogImage::Information);
  imgError_ = new StatusImage(advMessage_, TaskDialogImage::Error);
  imgWarning_ = new StatusImage(advMessage_, TaskDialogImage::Warning);
  imgInfo_->setObjectName(QStringLiteral("imgInfo"));
  imgError_->setObjectName(QStringLiteral("imgError"));
  imgWarning_->setObjectName(QStringLiteral("imgWarning"));
  for (QWidget* image : {imgInfo_, imgError_, imgWarning_}) image->setGeometry(8, 32, 33, 33);

  lblMasterMessage_ = MakeLabel(advMessage_, "lblMasterMessage");
  lblMasterMessage_->setWordWrap(true);
  lblMasterMessage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  memExpand_ = new QPlainTextEdit(advMessage_);
  memExpand_->setObjectName(QStringLiteral("memExpand"));
  memExpand_->setReadOnly(true);
  memExpand_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memExpand_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgb(%1, %2, %3); "
                                           "background: white; }")
                                .arg(kDetailsBorderColour.red())
                                .arg(kDetailsBorderColour.green())
                                .arg(kDetailsBorderColour.blue()));

  pnlExpand_ = new FramedPanel(advMessage_, kDialogStripColour, kDialogStripBorderColour);
  pnlExpand_->setObjectName(QStringLiteral("pnlExpand"));
  // Presses on the strip are the strip's own: they do not move the window.
  pnlExpand_->setAttribute(Qt::WA_NoMousePropagation);

  auto* arrow = new ArrowButton(pnlExpand_);
  arrow->setObjectName(QStringLiteral("imgExpand"));
  arrow->setGeometry(8, 10, 19, 19);
  connect(arrow, &QAbstractButton::clicked, this, [this] { imgExpandClick(); });
  imgExpand_ = arrow;

  lblExpandControlMessage_ = MakeLabel(pnlExpand_, "lblExpandControlMessage");
  lblExpandControlMessage_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  cmdCancel_ = new QPushButton(QStringLiteral("&Cancel"), pnlExpand_);
  cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel_->setToolTip(QStringLiteral("Apply the settings"));
  cmdCancel_->setGeometry(232, 9, 66, 21);
  connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancelClick(); });

  cmdOK_ = new QPushButton(QStringLiteral("&OK"), pnlExpand_);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  cmdOK_->setToolTip(QStringLiteral("Apply the settings"));
  cmdOK_->setGeometry(304, 9, 66, 21);
  cmdOK_->setDefault(true);
  connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOKClick(); });

  lblFooterMessage_ = MakeLabel(advMessage_, "lblFooterMessage");
  lblFooterMessage_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  // The rest of creation: the layout starts with the details closed and the
  // height cut to the button strip; title, message and footer start hidden.
  SetArrowPictures(ExpandArrowPicture::Image1, ExpandArrowPicture::Image2);
  SetTitle(QString(), kMessageFontName, kMessageFontSize);
  SetMasterMessage(QString(), kMessageFontName, kMessageFontSize);
  SetFooterMessage(QString(), kMessageFontName, kMessageFontSize);
  CollapseDetails();
  result_ = kTaskDialogResultOk;
  ApplyLayout();
}

void TTaskMessageDialog::ApplyLayout() {
  const int height = layout_.clientHeight();
  setFixedSize(TaskDialogLayout::kWidth, height);
  advMessage_->setGeometry(0, 0, TaskDialogLayout::kWidth, height);
  // Labels get at least the height of one line of their font.
  const auto lineHeight = [](const QLabel* label, int designHeight) {
    return std::max(designHeight, QFontMetrics(label->font()).height());
  };
  lblTitle_->setGeometry(7, 5, TaskDialogLayout::kWidth - 14, kCaptionBarHeight - 10);
  lblMasterMessage_->setGeometry(layout_.message());
  memExpand_->setGeometry(layout_.details());
  memExpand_->setVisible(layout_.detailsOpen());
  pnlExpand_->setGeometry(layout_.buttonStrip());
  lblExpandControlMessage_->setGeometry(40,
                                        12 - (lineHeight(lblExpandControlMessage_, 13) - 13) / 2,
                                        177, lineHeight(lblExpandControlMessage_, 13));
  const QRect footer = layout_.footer();
  lblFooterMessage_->setGeometry(footer.left(), footer.top(), footer.width(),
                                 lineHeight(lblFooterMessage_, footer.height()));
}

void TTaskMessageDialog::SetTitle(const QString& text, const QString& fontName, double fontSize) {
  ApplyText(lblTitle_, text, fontName, fontSize);
}

void TTaskMessageDialog::SetMasterMessage(const QString& text, const QString& fontName,
                                          double fontSize) {
  ApplyText(lblMasterMessage_, text, fontName, fontSize);
  // A message longer than its box pushes what lies below it down, so that no
  // line of it is cut off.
  int needed = 0;
  if (!text.isEmpty()) {
    needed = QFontMetrics(lblMasterMessage_->font())
                 .boundingRect(QRect(0, 0, layout_.message().width(), 1 << 20),
                               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text)
                 .height();
  }
  layout_.SetMessageTextHeight(needed);
  ApplyLayout();
}

void TTaskMessageDialog::SetExpandControlMessage(const QString& text, const QString& fontName,
                                                 double fontSize) {
  ApplyText(lblExpandControlMessage_, text, fontName, fontSize);
  ApplyLayout();
}

void TTaskMessageDialog::SetFooterMessage(const QString& text, const QString& fontName,
                                          double fontSize) {
  ApplyText(lblFooterMessage_, text, fontName, fontSize);
  layout_.SetFooterShown(!text.isEmpty());
  ApplyLayout();
}

void TTaskMessageDialog::SetExpandText(const QString& text, const QString& fontName,
                                       double fontSize) {
  if (text.isEmpty()) {
    imgExpand_->hide();
    lblExpandControlMessage_->hide();
    return;
  }
  memExpand_->setFont(MessageFont(fontName, fontSize));
  memExpand_->setTabStopDistance(4 * QFontMetricsF(memExpand_->font()).horizontalAdvance(u' '));
  memExpand_->setPlainText(text);
  imgExpand_->show();
}

void TTaskMessageDialog::SetIconKind(int iconCode) {
  imgInfo_->hide();
  imgError_->hide();
  imgWarning_->hide();
  switch (ImageForIconCode(iconCode)) {
    case TaskDialogImage::Warning:
      imgWarning_->show();
      break;
    case TaskDialogImage::Error:
      imgError_->show();
      break;
    case TaskDialogImage::Information:
      imgInfo_->show();
      break;
  }
}

void TTaskMessageDialog::SetButtons(int buttonsCode) {
  const TaskDialogButtonSet buttons = ButtonsForCode(buttonsCode);
  cmdOK_->setVisible(buttons.ok);
  cmdCancel_->setVisible(buttons.cancel);
  cancelOffered_ = buttons.cancel;
}

void TTaskMessageDialog::CollapseDetails() {
  layout_.CollapseDetails();
  ApplyLayout();
}

void TTaskMessageDialog::ExpandDetails() {
  layout_.ExpandDetails();
  ApplyLayout();
}

void TTaskMessageDialog::Preset(TaskDialogPreset preset, const QString& title,
                                const QString& message, const QString& expanderCaption,
                                const QString& expanderText, const QString& footer) {
  SetTitle(title, kMessageFontName, kMessageFontSize);
  SetMasterMessage(message, kMessageFontName, kMessageFontSize);
  SetFooterMessage(footer, kMessageFontName, kMessageFontSize);
  SetExpandControlMessage(expanderCaption, kMessageFontName, kMessageFontSize);
  SetExpandText(expanderText, kMessageFontName, kMessageFontSize);
  const TaskDialogPresetChoice choice = ChoiceForPreset(preset);
  SetIconKind(choice.iconCode);
  cmdCancel_->setVisible(choice.cancelShown);
  cancelOffered_ = choice.cancelShown;
}

void TTaskMessageDialog::PresetInformation(const QString& title, const QString& message,
                                           const QString& expanderCaption,
                                           const QString& expanderText, const QString& footer) {
  Preset(TaskDialogPreset::Information, title, message, expanderCaption, expanderText, footer);
}

void TTaskMessageDialog::PresetError(const QString& title, const QString& message,
                                     const QString& expanderCaption, const QString& expanderText,
                                     const QString& footer) {
  Preset(TaskDialogPreset::Error, title, message, expanderCaption, expanderText, footer);
}

void TTaskMessageDialog::PresetWarning(const QString& title, const QString& message,
                                       const QString& expanderCaption, const QString& expanderText,
                                       const QString& footer) {
  Preset(TaskDialogPreset::Warning, title, message, expanderCaption, expanderText, footer);
}

void TTaskMessageDialog::PresetQuestion(const QString& title, const QString& message,
                                        const QString& expanderCaption, const QString& expanderText,
                                        const QString& footer) {
  Preset(TaskDialogPreset::Question, title, message, expanderCaption, expanderText, footer);
}

void TTaskMessageDialog::SetArrowPictures(ExpandArrowPicture normal, ExpandArrowPicture hot) {
  static_cast<ArrowButton*>(imgExpand_)->SetPictures(normal, hot);
}

void TTaskMessageDialog::imgExpandClick() {
  if (layout_.detailsOpen()) {
    SetArrowPictures(ExpandArrowPicture::Image1, ExpandArrowPicture::Image2);
    CollapseDetails();
  } else {
    SetArrowPictures(ExpandArrowPicture::Image3, ExpandArrowPicture::Image4);
    ExpandDetails();
  }
}

void TTaskMessageDialog::cmdOKClick() {
  result_ = kTaskDialogResultOk;
  done(QDialog::Accepted);
}

void TTaskMessageDialog::cmdCancelClick() {
  result_ = kTaskDialogResultCancel;
  done(QDialog::Rejected);
}

void TTaskMessageDialog::reject() {
  // Escape or the window's close button: a box that offers Cancel (a
  // question) reads it as Cancel, so closing never confirms; a box with OK
  // alone reads it as OK.
  result_ = cancelOffered_ ? kTaskDialogResultCancel : kTaskDialogResultOk;
  QDialog::reject();
}

void TTaskMessageDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred on the screen, whoever owns it.
  CentreOnScreen(this);
}

}  // namespace corvantis
