#pragma once

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "app/glyphring_page.h"
#include "label/editor/glyphring_preview.h"

namespace corvantis {

// The label editor window as the Glyphring page opens it. The editor is made
// on its first opening (building it lists the fonts and loads its pictures,
// which the window's start has no use for), owned by the main window, and
// kept for the life of the process; each opening hands it the disc and shows
// it modally, closing hides it.
class GlyphringEditorHost final : public LabelEditorHost {
 public:
  GlyphringEditorHost(const GlyphringPreviewContext& context, QWidget* mainWindow);
  ~GlyphringEditorHost() override;

  // The editor, made on the first call; null once the main window (its
  // owner) is gone.
  TGlyphringPreview* Editor();
  // Whether the editor has been made yet.
  bool EditorMade() const { return made_; }

  void ShowEditor(const LabelDiscInfo& disc) override;
  void ShowEditorWithoutDisc() override;
  void HideEditor() override;
  bool BurnRunning() const override;
  void StopBurn(std::function<void()> ended) override;

 private:
  void WatchBurnEnd();

  // The editor's burner: the context's, or the program's burn runner. Kept
  // here, so that an end request can stop the burn without the editor's
  // question.
  std::unique_ptr<GlyphringBurner> ownBurner_;
  GlyphringPreviewContext context_;
  std::vector<std::function<void()>> onBurnEnded_;
  std::unique_ptr<QTimer> burnEndWatch_;
  QPointer<QWidget> mainWindow_;
  bool hasOwner_;
  bool made_ = false;
  QPointer<TGlyphringPreview> editor_;
};

}  // namespace corvantis
