#include "app/erase/nullsweep_page.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/message_boxes.h"
#include "common/page_title.h"
#include "drive/atapi_device.h"

namespace corvantis {
namespace {

constexpr int kDiscSize = 180;
constexpr QSize kTextSize(300, 140);

const QColor kDiscColor(0xD8, 0xDC, 0xE0);
const QColor kRecordedColor(0x7F, 0xA7, 0xD6);
const QColor kErasedColor(0xD2, 0x3C, 0x32);

// A ring between two radii (fractions of the disc's radius) around the centre.
void Ring(QPainter& painter, double inner, double outer, const QColor& color) {
  const QPointF centre(kDiscSize / 2.0, kDiscSize / 2.0);
  const double r = kDiscSize / 2.0 - 2;
  QPainterPath path;
  path.addEllipse(centre, r * outer, r * outer);
  QPainterPath hole;
  hole.addEllipse(centre, r * inner, r * inner);
  painter.fillPath(path.subtracted(hole), color);
}

// The disc seen from the data side: recorded area in blue, what the erase
// overwrites in red.
QPixmap DiscPicture(bool quick) {
  QPixmap pixmap(kDiscSize, kDiscSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  Ring(painter, 0.16, 1.0, kDiscColor);
  Ring(painter, 0.34, 0.82, kRecordedColor);
  Ring(painter, 0.28, 0.34, kErasedColor);  // lead-in and management areas
  if (quick) {
    // The start of each of three tracks.
    for (double at : {0.34, 0.52, 0.68}) Ring(painter, at, at + 0.035, kErasedColor);
  } else {
    Ring(painter, 0.34, 0.82, kErasedColor);
  }
  painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
  painter.setBrush(Qt::NoBrush);
  const QPointF centre(kDiscSize / 2.0, kDiscSize / 2.0);
  const double r = kDiscSize / 2.0 - 2;
  painter.drawEllipse(centre, r, r);
  painter.drawEllipse(centre, r * 0.16, r * 0.16);
  return pixmap;
}

QPixmap TextPicture(const QString& title, const QString& text, const QFont& base) {
  QPixmap pixmap(kTextSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont bold = base;
  bold.setBold(true);
  bold.setPointSizeF(base.pointSizeF() * 1.2);
  painter.setFont(bold);
  painter.setPen(kErasedColor.darker(120));
  const QRect titleRect(0, 0, kTextSize.width(), 24);
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
  painter.setFont(base);
  painter.setPen(QColor(0x30, 0x30, 0x30));
  painter.drawText(QRect(0, 28, kTextSize.width(), kTextSize.height() - 28),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  return pixmap;
}

// A place for a picture, hidden and empty until first shown.
QLabel* Picture(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->hide();
  return label;
}

// The program's message boxes.
class StandardPrompts final : public ErasePrompts {
 public:
  bool AskQuestion(const QString& text, QWidget* owner) override {
    return corvantis::AskQuestion(text, owner);
  }
  void ShowError(const QString& text, QWidget* owner) override {
    corvantis::ShowError(text, owner);
  }
  void ShowInformation(const QString& text, QWidget* owner) override {
    corvantis::ShowInformation(text, owner);
  }
};

}  // namespace

NullsweepPage::NullsweepPage(QWidget* parent)
    : QWidget(parent),
      cboNullsweepDrive_(new QComboBox(this)),
      cmdQuickErase_(new QPushButton(QStringLiteral("&Quick Erase"), this)),
      cmdFullErase_(new QPushButton(QStringLiteral("&Full Erase"), this)),
      imgQuickErase_(Picture(this, "imgQuickErase")),
      imgQuickEraseText_(Picture(this, "imgQuickEraseText")),
      imgFullErase_(Picture(this, "imgFullErase")),
      imgFullEraseText_(Picture(this, "imgFullEraseText")) {
  setObjectName(QStringLiteral("AdvTabSheet3"));
  cboNullsweepDrive_->setObjectName(QStringLiteral("cboNullsweepDrive"));
  cmdQuickErase_->setObjectName(QStringLiteral("cmdQuickErase"));
  cmdFullErase_->setObjectName(QStringLiteral("cmdFullErase"));

  QLabel* title = PageTitle(QString::fromLatin1(kTitle), this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Select a Nullsweep capable drive : "), this), 0, 0);
  grid->addWidget(cboNullsweepDrive_, 0, 1);
  grid->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdQuickErase_);
  buttons->addWidget(cmdFullErase_);
  buttons->addStretch(1);

  // The two buttons' pictures share one place: the disc on the left, the
  // text on the right.
  auto* pictures = new QGridLayout;
  pictures->addWidget(imgQuickErase_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  pictures->addWidget(imgFullErase_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  pictures->addWidget(imgQuickEraseText_, 0, 1, Qt::AlignLeft | Qt::AlignTop);
  pictures->addWidget(imgFullEraseText_, 0, 1, Qt::AlignLeft | Qt::AlignTop);
  pictures->setColumnMinimumWidth(0, kDiscSize);
  pictures->setRowMinimumHeight(0, kDiscSize);
  pictures->setColumnStretch(2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addSpacing(12);
  layout->addLayout(grid);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  layout->addSpacing(12);
  layout->addLayout(pictures);
  layout->addStretch(1);

  for (QPushButton* button : {cmdQuickErase_, cmdFullErase_}) {
    button->setMouseTracking(true);
    button->installEventFilter(this);
  }
  connect(cmdQuickErase_, &QPushButton::clicked, this, &NullsweepPage::cmdQuickEraseClick);
  connect(cmdFullErase_, &QPushButton::clicked, this, &NullsweepPage::cmdFullEraseClick);
  SetDrivesAvailable(false);
}

NullsweepPage::~NullsweepPage() = default;

void NullsweepPage::SetDevice(AtapiDevice* device) {
  device_ = device;
  if (!erasing_) SetControlsEnabled(true);
}

void NullsweepPage::SetDrivesAvailable(bool available) {
  drivesAvailable_ = available;
  if (!erasing_) SetControlsEnabled(true);
}

void NullsweepPage::cmdQuickEraseClick() {
  EraseDisc(true);
}

void NullsweepPage::cmdFullEraseClick() {
  EraseDisc(false);
}

EraseOutcome NullsweepPage::EraseDisc(bool quick) {
  if (erasing_ || device_ == nullptr) return EraseOutcome::DriveUnavailable;
  erasing_ = true;
  emit erasingChanged(true);
  const EraseOutcome outcome = DiscEraser(*device_, *this).EraseDisc(quick);
  erasing_ = false;
  SetControlsEnabled(true);
  emit erasingChanged(false);
  return outcome;
}

bool NullsweepPage::eventFilter(QObject* watched, QEvent* event) {
  const bool quick = watched == cmdQuickErase_;
  if (quick || watched == cmdFullErase_) {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::MouseMove:
      case QEvent::HoverMove:
        ShowPictures(quick);
        break;
      case QEvent::Leave:
        HidePictures(quick);
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void NullsweepPage::DrawPictures() {
  if (picturesDrawn_) return;
  picturesDrawn_ = true;
  imgQuickErase_->setPixmap(DiscPicture(true));
  imgQuickEraseText_->setPixmap(
      TextPicture(QStringLiteral("Quick Erase"),
                  QStringLiteral("Overwrites the start of every track and the disc's lead-in and "
                                 "management areas. Takes a few minutes."),
                  font()));
  imgFullErase_->setPixmap(DiscPicture(false));
  imgFullEraseText_->setPixmap(
      TextPicture(QStringLiteral("Full Erase"),
                  QStringLiteral("Overwrites everything recorded on the disc, then its lead-in "
                                 "and management areas. Takes as long as writing the disc."),
                  font()));
}

void NullsweepPage::ShowPictures(bool quick) {
  // Drawn when first needed: most starts never show them.
  DrawPictures();
  HidePictures(!quick);
  (quick ? imgQuickErase_ : imgFullErase_)->show();
  (quick ? imgQuickEraseText_ : imgFullEraseText_)->show();
}

void NullsweepPage::HidePictures(bool quick) {
  (quick ? imgQuickErase_ : imgFullErase_)->hide();
  (quick ? imgQuickEraseText_ : imgFullEraseText_)->hide();
}

ErasePrompts& NullsweepPage::Prompts() {
  static StandardPrompts standard;
  return prompts_ != nullptr ? *prompts_ : standard;
}

void NullsweepPage::ShowStatus(const std::string& text) {
  emit statusChanged(QString::fromStdString(text));
}

void NullsweepPage::SetProgressRange(std::int64_t maximum) {
  emit progressRangeChanged(maximum);
}

void NullsweepPage::SetProgressPosition(std::int64_t position) {
  emit progressChanged(position);
}

bool NullsweepPage::AskQuestion(const std::string& text) {
  return Prompts().AskQuestion(QString::fromStdString(text), window());
}

void NullsweepPage::ShowError(const std::string& text) {
  Prompts().ShowError(QString::fromStdString(text), window());
}

void NullsweepPage::ShowInformation(const std::string& text) {
  // The success message has no owner window.
  Prompts().ShowInformation(QString::fromStdString(text), nullptr);
}

void NullsweepPage::SetControlsEnabled(bool enabled) {
  const bool on = enabled && !erasing_ && drivesAvailable_ && device_ != nullptr;
  cboNullsweepDrive_->setEnabled(enabled && !erasing_ && drivesAvailable_);
  cmdQuickErase_->setEnabled(on);
  cmdFullErase_->setEnabled(on);
}

}  // namespace corvantis
