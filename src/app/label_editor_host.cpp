#include "app/label_editor_host.h"

#include <QLineEdit>
#include <QPushButton>

namespace corvantis {

GlyphringEditorHost::GlyphringEditorHost(const GlyphringPreviewContext& context,
                                         QWidget* mainWindow)
    : editor_(new TGlyphringPreview(context, mainWindow)) {}

GlyphringEditorHost::~GlyphringEditorHost() {
  // Without an owner the editor is this object's to free.
  if (editor_ && !editor_->parent()) delete editor_.data();
}

void GlyphringEditorHost::ShowEditor(const LabelDiscInfo& disc) {
  if (!editor_) return;
  editor_->BurnButton()->setEnabled(true);
  editor_->TextEdit()->clear();
  editor_->ApplyDisc(&disc, false);
  editor_->exec();
}

void GlyphringEditorHost::ShowEditorWithoutDisc() {
  if (editor_) editor_->exec();
}

void GlyphringEditorHost::HideEditor() {
  if (editor_) editor_->hide();
}

}  // namespace corvantis
