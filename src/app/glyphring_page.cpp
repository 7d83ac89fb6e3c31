#include "app/glyphring_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "app/drive_lists.h"
#include "app/window_prompts.h"
#include "common/page_title.h"
#include "drive/atapi_device.h"

namespace corvantis {

GlyphringPage::GlyphringPage(QWidget* parent)
    : QWidget(parent),
      cboGlyphringDrive_(new QComboBox(this)),
      chkGlyphringPreview_(new QCheckBox(QStringLiteral("Preview"), this)) {
  setObjectName(QStringLiteral("AdvTabSheet2"));
  cboGlyphringDrive_->setObjectName(QStringLiteral("cboGlyphringDrive"));
  chkGlyphringPreview_->setObjectName(QStringLiteral("chkGlyphringPreview"));

  QLabel* title = PageTitle(QString::fromLatin1(kTitle), this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Select a Glyphring-Ready drive : "), this), 0, 0);
  grid->addWidget(cboGlyphringDrive_, 0, 1);
  grid->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addSpacing(12);
  layout->addLayout(grid);
  layout->addWidget(chkGlyphringPreview_);
  layout->addStretch(1);

  connect(chkGlyphringPreview_, &QCheckBox::clicked, this, [this](bool checked) {
    chkGlyphringPreviewClick(
        checked, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
  });
  UpdateEnabled();
}

GlyphringPage::~GlyphringPage() = default;

void GlyphringPage::SetEditor(LabelEditorHost* editor) {
  editor_ = editor;
  UpdateEnabled();
}

void GlyphringPage::SetDrivesAvailable(bool available) {
  drivesAvailable_ = available;
  UpdateEnabled();
}

void GlyphringPage::SetEraseRunning(bool running) {
  eraseRunning_ = running;
  UpdateEnabled();
}

void GlyphringPage::UpdateEnabled() {
  cboGlyphringDrive_->setEnabled(drivesAvailable_);
  chkGlyphringPreview_->setEnabled(drivesAvailable_ && editor_ != nullptr && !eraseRunning_);
}

void GlyphringPage::chkGlyphringPreviewClick(bool checked, bool ctrlHeld) {
  if (busy_) {
    // A click let in by a box or status text of the running checks, or by
    // the open editor: the box stays as that flow set it.
    chkGlyphringPreview_->setChecked(true);
    return;
  }
  if (editor_ == nullptr) {
    chkGlyphringPreview_->setChecked(false);
    return;
  }
  if (!checked) {
    editor_->HideEditor();
    emit statusChanged(QString());
    return;
  }
  if (ctrlHeld) {
    OpenEditorWithoutChecks();
  } else {
    CheckDiscAndOpenEditor();
  }
}

void GlyphringPage::OpenEditorWithoutChecks() {
  busy_ = true;
  emit statusChanged(QString::fromLatin1(kDebugModeText));
  editor_->ShowEditorWithoutDisc();
  chkGlyphringPreview_->setChecked(false);
  emit statusChanged(QString());
  busy_ = false;
}

void GlyphringPage::CheckDiscAndOpenEditor() {
  AtapiDevice* label = drives_ != nullptr ? drives_->labelDevice() : nullptr;
  if (label == nullptr) {
    chkGlyphringPreview_->setChecked(false);
    return;
  }
  busy_ = true;
  emit busyChanged(true);
  lastCheck_ = LabelDiscCheck{};
  if (!label->SelectDrive(-1)) {
    const HostProblem& problem = label->LastOpenProblem();
    QString text = QStringLiteral("The drive cannot be opened");
    if (!problem.reason.empty()) text += QStringLiteral(": ") + QString::fromStdString(problem.reason);
    if (!problem.fix.empty()) text += QStringLiteral("\nTo fix: ") + QString::fromStdString(problem.fix);
    Refuse(text);
  } else {
    emit statusChanged(QString::fromLatin1(kCheckingText));
    LabelDiscInfo drives;
    drives.Drive = label;
    drives.PollDrive = drives_->detectDevice();
    lastCheck_ = CheckLabelDisc(*label, drives);
    if (!lastCheck_.Accepted()) {
      Refuse(QString::fromStdString(lastCheck_.errorText));
    } else {
      emit statusChanged(QString::fromLatin1(kEditorLoadedText));
      editor_->ShowEditor(lastCheck_.record);
      chkGlyphringPreview_->setChecked(false);
    }
  }
  label->CloseDrive();
  emit statusChanged(QString());
  busy_ = false;
  emit busyChanged(false);
}

void GlyphringPage::Refuse(const QString& text) {
  if (prompts_ != nullptr) prompts_->ShowError(text, window());
  chkGlyphringPreview_->setChecked(false);
}

}  // namespace corvantis
