#include "app/label_editor_host.h"

#include <QLineEdit>
#include <QPushButton>

namespace corvantis {

GlyphringEditorHost::GlyphringEditorHost(const GlyphringPreviewContext& context,
                                         QWidget* mainWindow)
    : context_(context), mainWindow_(mainWindow), hasOwner_(mainWindow != nullptr) {}

GlyphringEditorHost::~GlyphringEditorHost() {
  // Without an owner the editor is this object's to free.
  if (editor_ && !editor_->parent()) delete editor_.data();
}

TGlyphringPreview* GlyphringEditorHost::Editor() {
  // Made once: after its owner has freed it there is no window to show it on.
  if (!made_) {
    made_ = true;
    if (hasOwner_ && !mainWindow_) return nullptr;
    editor_ = new TGlyphringPreview(context_, mainWindow_);
  }
  return editor_;
}

void GlyphringEditorHost::ShowEditor(const LabelDiscInfo& disc) {
  TGlyphringPreview* editor = Editor();
  if (editor == nullptr) return;
  editor->BurnButton()->setEnabled(true);
  editor->TextEdit()->clear();
  editor->ApplyDisc(&disc, false);
  editor->exec();
}

void GlyphringEditorHost::ShowEditorWithoutDisc() {
  if (TGlyphringPreview* editor = Editor()) editor->exec();
}

void GlyphringEditorHost::HideEditor() {
  if (editor_) editor_->hide();
}

}  // namespace corvantis
