#include "app/label_editor_host.h"

#include <QLineEdit>
#include <QPushButton>

#include "label/burn_worker.h"
#include "label/editor/burn_runner.h"
#include "label/label_language.h"

namespace corvantis {

GlyphringEditorHost::GlyphringEditorHost(const GlyphringPreviewContext& context,
                                         QWidget* mainWindow)
    : context_(context), mainWindow_(mainWindow), hasOwner_(mainWindow != nullptr) {
  if (context_.burner == nullptr) {
    ownBurner_ = MakeRunnerBurner();
    context_.burner = ownBurner_.get();
  }
}

GlyphringEditorHost::~GlyphringEditorHost() {
  // Without an owner the editor is this object's to free.
  if (editor_ && !editor_->parent()) delete editor_.data();
  // An editor that lives on (its owner frees it) never burns again: the
  // program is ending. A burn still running is stopped and waited for by the
  // runner's end.
}

bool GlyphringEditorHost::BurnRunning() const {
  return editor_ && editor_->CancelTag() == 1;
}

void GlyphringEditorHost::StopBurn(std::function<void()> ended) {
  if (!BurnRunning()) {
    ended();
    return;
  }
  onBurnEnded_.push_back(std::move(ended));
  context_.burner->RequestStop();
  WatchBurnEnd();
}

void GlyphringEditorHost::WatchBurnEnd() {
  // The editor's WorkerDone ends the burn; it is seen here on the next tick,
  // whatever box WorkerDone shows meanwhile.
  if (!burnEndWatch_) {
    burnEndWatch_ = std::make_unique<QTimer>();
    burnEndWatch_->setInterval(50);
    QObject::connect(burnEndWatch_.get(), &QTimer::timeout, burnEndWatch_.get(), [this] {
      if (BurnRunning()) return;
      burnEndWatch_->stop();
      std::vector<std::function<void()>> waiting;
      waiting.swap(onBurnEnded_);
      for (auto& call : waiting) call();
    });
  }
  burnEndWatch_->start();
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
