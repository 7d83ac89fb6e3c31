#pragma once

#include <QPointer>

#include "app/glyphring_page.h"
#include "label/editor/glyphring_preview.h"

namespace corvantis {

// The label editor window as the Glyphring page opens it. The editor is made
// once, owned by the main window, and kept for the life of the process; each
// opening hands it the disc and shows it modally, closing hides it.
class GlyphringEditorHost final : public LabelEditorHost {
 public:
  GlyphringEditorHost(const GlyphringPreviewContext& context, QWidget* mainWindow);
  ~GlyphringEditorHost() override;

  // Null once the main window (its owner) is gone.
  TGlyphringPreview* Editor() const { return editor_; }

  void ShowEditor(const LabelDiscInfo& disc) override;
  void ShowEditorWithoutDisc() override;
  void HideEditor() override;

 private:
  QPointer<TGlyphringPreview> editor_;
};

}  // namespace corvantis
