#include "app/erase_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvantis {
namespace {
const QString kNotYet = QStringLiteral("Erasing discs is not available in this version yet.");
}

ErasePage::ErasePage(QWidget* parent)
    : QWidget(parent),
      driveList_(new QComboBox(this)),
      quickErase_(new QPushButton(QStringLiteral("&Quick Erase"), this)),
      fullErase_(new QPushButton(QStringLiteral("&Full Erase"), this)) {
  setObjectName(QStringLiteral("AdvTabSheet3"));
  driveList_->setObjectName(QStringLiteral("cboNullsweepDrive"));
  quickErase_->setObjectName(QStringLiteral("cmdQuickErase"));
  fullErase_->setObjectName(QStringLiteral("cmdFullErase"));

  auto* title = new QLabel(QString::fromLatin1(kTitle), this);
  title->setObjectName(QStringLiteral("pageTitle"));
  QFont big = title->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  big.setBold(true);
  title->setFont(big);

  // The explanatory pictures of the two buttons share one place and stay
  // hidden until the mouse is over a button.
  for (const char* name :
       {"imgQuickErase", "imgQuickEraseText", "imgFullErase", "imgFullEraseText"}) {
    auto* picture = new QLabel(this);
    picture->setObjectName(QString::fromLatin1(name));
    picture->hide();
  }

  for (QPushButton* button : {quickErase_, fullErase_}) {
    button->setEnabled(false);
    button->setToolTip(kNotYet);
  }

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Select a Nullsweep capable drive : "), this), 0, 0);
  grid->addWidget(driveList_, 0, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(quickErase_);
  buttons->addWidget(fullErase_);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addSpacing(12);
  layout->addLayout(grid);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  layout->addStretch(1);
}

void ErasePage::SetDrivesAvailable(bool available) {
  driveList_->setEnabled(available);
  // The erase itself is not part of this version: the buttons stay disabled.
  quickErase_->setEnabled(false);
  fullErase_->setEnabled(false);
}

}  // namespace corvantis
