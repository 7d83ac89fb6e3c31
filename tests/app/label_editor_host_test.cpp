// The label editor as the Glyphring page opens it, on the offscreen platform.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include "app/label_editor_host.h"
#include "common/settings_store_linux.h"

namespace corvantis {
namespace {

class AnsweringPrompts final : public GlyphringPrompts {
 public:
  bool AskQuestion(const QString& text, QWidget*) override {
    questions.push_back(text);
    return true;
  }
  void ShowError(const QString&, QWidget*) override {}
  void ShowWarning(const QString&, QWidget*) override {}
  void ShowNotice(int, QWidget*) override {}
  QString OpenPicture(QWidget*) override { return QString(); }
  std::vector<QString> questions;
};

TEST(LabelEditorHostTest, ShowEditorAppliesTheDiscAndReturnsWhenTheEditorIsClosed) {
  QTemporaryDir home;
  LinuxSettingsStore settings(
      {home.filePath("user.json"), home.filePath("machine.json"), home.filePath("autostart")});
  AnsweringPrompts prompts;
  QWidget mainWindow;
  GlyphringPreviewContext context;
  context.settings = &settings;
  context.prompts = &prompts;
  GlyphringEditorHost host(context, &mainWindow);
  // Nothing of the editor exists until it is first needed.
  EXPECT_FALSE(host.EditorMade());
  EXPECT_TRUE(mainWindow.findChildren<TGlyphringPreview*>().isEmpty());
  TGlyphringPreview* editor = host.Editor();
  EXPECT_TRUE(host.EditorMade());
  EXPECT_EQ(host.Editor(), editor);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->parent(), &mainWindow);
  editor->TextEdit()->setText(QStringLiteral("last time's design"));
  editor->BurnButton()->setEnabled(false);

  LabelDiscInfo disc;
  disc.MediaType = 19;
  disc.Capacity = 2298496;
  disc.NextWritable = 1000000;
  disc.Is120mm = true;
  disc.MaxLabelRows = 480;
  bool seenOpen = false;
  QTimer::singleShot(0, editor, [&] {
    seenOpen = editor->isVisible() && editor->isModal();
    EXPECT_TRUE(editor->BurnButton()->isEnabled());
    EXPECT_TRUE(editor->TextEdit()->text().isEmpty());
    EXPECT_EQ(editor->Disc().Capacity, 2298496);
    EXPECT_TRUE(editor->DetectDiscTimer().isActive());
    editor->CancelButton()->click();
  });
  host.ShowEditor(disc);
  EXPECT_TRUE(seenOpen);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(editor->DetectDiscTimer().isActive());
  EXPECT_EQ(prompts.questions, std::vector<QString>{QStringLiteral("Do you want to quit editing?")});
}

TEST(LabelEditorHostTest, NoEditorIsMadeOnceTheMainWindowIsGone) {
  QTemporaryDir home;
  LinuxSettingsStore settings(
      {home.filePath("user.json"), home.filePath("machine.json"), home.filePath("autostart")});
  AnsweringPrompts prompts;
  GlyphringPreviewContext context;
  context.settings = &settings;
  context.prompts = &prompts;
  auto* mainWindow = new QWidget;
  GlyphringEditorHost host(context, mainWindow);
  delete mainWindow;
  ASSERT_EQ(host.Editor(), nullptr);
  host.ShowEditorWithoutDisc();  // returns at once: there is nothing to show
  EXPECT_EQ(host.Editor(), nullptr);
}

// A burn that runs until it is asked to stop, then ends from the event loop
// as the runner reports a worker's end (1098: stopped during the rows).
class StoppableBurner final : public GlyphringBurner {
 public:
  bool Start(const GlyphringBurnRequest&, TGlyphringPreview& editor) override {
    editor_ = &editor;
    ++starts;
    return true;
  }
  void RequestStop() override {
    ++stops;
    QTimer::singleShot(30, editor_, [editor = editor_] { editor->WorkerDone(1098); });
  }
  int starts = 0;
  int stops = 0;

 private:
  TGlyphringPreview* editor_ = nullptr;
};

TEST(LabelEditorHostTest, StopBurnStopsTheRunningBurnWithoutAQuestionAndSaysWhenItEnded) {
  QTemporaryDir home;
  LinuxSettingsStore settings(
      {home.filePath("user.json"), home.filePath("machine.json"), home.filePath("autostart")});
  AnsweringPrompts prompts;
  StoppableBurner burner;
  QWidget mainWindow;
  GlyphringPreviewContext context;
  context.settings = &settings;
  context.prompts = &prompts;
  context.burner = &burner;
  GlyphringEditorHost host(context, &mainWindow);
  // Nothing runs: the end is at once.
  int endedIdle = 0;
  host.StopBurn([&] { ++endedIdle; });
  EXPECT_EQ(endedIdle, 1);
  EXPECT_EQ(burner.stops, 0);

  TGlyphringPreview* editor = host.Editor();
  ASSERT_NE(editor, nullptr);
  LabelDiscInfo disc;
  disc.MediaType = 19;
  disc.Capacity = 2298496;
  disc.NextWritable = 1000000;
  disc.Is120mm = true;
  disc.MaxLabelRows = 480;
  editor->BurnButton()->setEnabled(true);
  editor->ApplyDisc(&disc, false);
  editor->ApplyDisc(&disc, true);
  editor->TextEdit()->setText(QStringLiteral("Label"));
  editor->FlushRedraw();
  editor->BurnButton()->click();
  ASSERT_EQ(burner.starts, 1);
  ASSERT_TRUE(host.BurnRunning());

  int ended = 0;
  bool runningAtEnd = true;
  host.StopBurn([&] {
    ++ended;
    runningAtEnd = host.BurnRunning();
  });
  EXPECT_EQ(burner.stops, 1);
  EXPECT_EQ(ended, 0) << "not before the worker has ended";
  QElapsedTimer waited;
  waited.start();
  while (ended == 0 && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(runningAtEnd);
  EXPECT_FALSE(host.BurnRunning());
  EXPECT_TRUE(prompts.questions.empty()) << "the user is not asked";
}

}  // namespace
}  // namespace corvantis
