// The label editor's control rules, on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/qt_test_application.h"
#include "common/settings_store_linux.h"
#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/default_drive_host.h"
#include "drive/drive_host.h"
#include "drive/virtual/virtual_drive.h"
#include "drive/virtual/virtual_drive_open.h"
#include "label/label_disc_check.h"
#include "support/recorded_disc.h"
#include "label/editor/glyphring_preview.h"

namespace corvantis {
namespace {

class RecordingGlyphringPrompts final : public GlyphringPrompts {
 public:
  bool AskQuestion(const QString& text, QWidget*) override {
    questions.push_back(text);
    return answerFor ? answerFor(text) : true;
  }
  void ShowError(const QString& text, QWidget*) override { errors.push_back(text); }
  void ShowWarning(const QString& text, QWidget*) override { warnings.push_back(text); }
  void ShowNotice(int kind, QWidget*) override { notices.push_back(kind); }
  QString OpenPicture(QWidget*) override { return picture; }
  std::vector<QString> questions, errors, warnings;
  std::vector<int> notices;
  std::function<bool(const QString&)> answerFor;
  QString picture;
};

// A burn that runs until it is asked to stop, then ends with 1098 from the
// event loop, as the runner reports a worker's end.
class FakeBurner final : public GlyphringBurner {
 public:
  bool Start(const GlyphringBurnRequest& request, TGlyphringPreview& editor) override {
    requests.push_back(request);
    editor_ = &editor;
    return true;
  }
  void RequestStop() override {
    ++stops;
    if (endOnStop)
      QTimer::singleShot(30, editor_, [editor = editor_] { editor->WorkerDone(1098); });
  }
  std::vector<GlyphringBurnRequest> requests;
  int stops = 0;
  bool endOnStop = true;

 private:
  TGlyphringPreview* editor_ = nullptr;
};

LabelDiscInfo DvdR() {
  LabelDiscInfo disc;
  disc.MediaType = 19;
  disc.Capacity = 2298496;
  disc.NextWritable = 1000000;
  disc.Is120mm = true;
  disc.MaxLabelRows = 480;
  return disc;
}

LabelDiscInfo CdR(std::int32_t dyeClass) {
  LabelDiscInfo disc;
  disc.MediaType = 4;
  disc.Capacity = 359847;
  disc.NextWritable = 1000;
  disc.Is120mm = true;
  disc.DyeClass = dyeClass;
  disc.MaxLabelRows = 360;
  return disc;
}

class GlyphringPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::TestApplication(); }

  GlyphringPreviewTest()
      : settings_({home_.filePath("user.json"), home_.filePath("machine.json"),
                   home_.filePath("autostart")}) {}

  std::unique_ptr<TGlyphringPreview> MakeEditor(int dpi = 96) {
    GlyphringPreviewContext context;
    context.settings = &settings_;
    context.prompts = &prompts_;
    context.burner = &burner_;
    context.logicalDpi = dpi;
    context.ctrlHeld = [this] { return ctrl_; };
    return std::make_unique<TGlyphringPreview>(context);
  }

  // As the Glyphring page opens the editor: the disc, then the layout.
  static void Open(TGlyphringPreview& editor, const LabelDiscInfo& disc) {
    editor.BurnButton()->setEnabled(true);
    editor.TextEdit()->clear();
    editor.ApplyDisc(&disc, false);
    editor.ApplyDisc(&disc, true);
    editor.FlushRedraw();
  }

  QTemporaryDir home_;
  LinuxSettingsStore settings_;
  RecordingGlyphringPrompts prompts_;
  FakeBurner burner_;
  bool ctrl_ = false;
};

TEST_F(GlyphringPreviewTest, RepeatCountIsEditableOnlyWhileRepeatIsDown) {
  auto editor = MakeEditor();
  Open(*editor, DvdR());
  QLineEdit* count = editor->RepeatEdit();
  EXPECT_EQ(count->text(), QStringLiteral("1"));
  EXPECT_EQ(count->maxLength(), 2);
  EXPECT_FALSE(count->isEnabled());

  editor->RepeatButton()->click();
  EXPECT_TRUE(editor->RepeatButton()->isChecked());
  EXPECT_TRUE(count->isEnabled());

  // Circle and repeat exclude each other; the count follows the repeat button.
  editor->CircleButton()->click();
  EXPECT_TRUE(editor->CircleButton()->isChecked());
  EXPECT_FALSE(editor->RepeatButton()->isChecked());
  EXPECT_FALSE(count->isEnabled());

  editor->RepeatButton()->click();
  EXPECT_FALSE(editor->CircleButton()->isChecked());
  EXPECT_TRUE(count->isEnabled());
  editor->RepeatButton()->click();
  EXPECT_FALSE(count->isEnabled());

  // An emptied count reads "0".
  count->setText(QString());
  EXPECT_EQ(count->text(), QStringLiteral("0"));
}

TEST_F(GlyphringPreviewTest, SizeListAndTrackBarMirrorEachOther) {
  auto editor = MakeEditor();
  Open(*editor, DvdR());
  QComboBox* sizes = editor->FontSizeList();
  QSlider* bar = editor->FontSizeBar();
  ASSERT_GT(sizes->count(), 3);
  ASSERT_TRUE(bar->isEnabled());
  const int smallest = sizes->itemText(0).toInt();
  EXPECT_EQ(bar->minimum(), smallest);
  EXPECT_EQ(bar->maximum(), sizes->itemText(sizes->count() - 1).toInt());
  EXPECT_EQ(bar->value(), sizes->currentIndex() + smallest);

  bar->setValue(smallest + 2);
  EXPECT_EQ(sizes->currentIndex(), 2);
  EXPECT_EQ(sizes->currentText(), QString::number(smallest + 2));

  sizes->setCurrentIndex(1);
  EXPECT_EQ(bar->value(), smallest + 1);
  // The height label shows the label height of the size in "( %0.1fmm )".
  EXPECT_EQ(editor->LabelHeightLabel()->text(),
            QString::asprintf("( %0.1fmm )", editor->LabelRowsTag() / 10.0));
  EXPECT_TRUE(editor->LabelHeightLabel()->text().startsWith(QStringLiteral("( ")));
  EXPECT_TRUE(editor->LabelHeightLabel()->text().endsWith(QStringLiteral("mm )")));
}

TEST_F(GlyphringPreviewTest, CapacityPanelInGigabytesForDvdAndMegabytesForCdr) {
  struct Row {
    LabelDiscInfo disc;
    const char* capacity;
    const char* used;
    const char* label;  // empty text: an estimate of 0 is shown
    const char* free;
  };
  const Row rows[] = {
      {DvdR(), "4.38 GB", "1.91 GB", "0.00 GB", "2.48 GB"},
      {CdR(1), "703 MB", "002 MB", "000 MB", "701 MB"},
  };
  for (const Row& row : rows) {
    auto editor = MakeEditor();
    Open(*editor, row.disc);
    EXPECT_EQ(editor->DiscCapacityLabel()->text(), QString::fromLatin1(row.capacity));
    EXPECT_EQ(editor->DataSizeLabel()->text(), QString::fromLatin1(row.used));
    EXPECT_EQ(editor->GlyphringSizeLabel()->text(), QString::fromLatin1(row.label));
    EXPECT_EQ(editor->FreeSpaceLabel()->text(), QString::fromLatin1(row.free));
    // A text shows the estimate kept in the tag, and the free space without it.
    editor->TextEdit()->setText(QStringLiteral("Holiday 2026"));
    editor->FlushRedraw();
    EXPECT_GT(editor->EstimateTag(), 0);
    EXPECT_NE(editor->GlyphringSizeLabel()->text(), QString::fromLatin1(row.label));
  }
}

TEST_F(GlyphringPreviewTest, ApplyDiscFormsAndTrueScaleAtTheGivenResolution) {
  // 120 dpi: a 120 mm disc is 566 pixels, an 80 mm disc 377 pixels.
  auto editor = MakeEditor(120);
  EXPECT_EQ(editor->DiscPanelSide120(), 566);
  EXPECT_EQ(editor->DiscPanelSide80(), 377);

  LabelDiscInfo small = DvdR();
  small.Is120mm = false;
  small.Capacity = 712891;
  small.NextWritable = 100000;
  // Layout only takes nothing.
  editor->ApplyDisc(&small, true);
  EXPECT_EQ(editor->Disc().MediaType, 0);
  // With the record: taken, with the DVD ring margin.
  editor->ApplyDisc(&small, false);
  EXPECT_EQ(editor->Disc().Capacity, 712891);
  EXPECT_FLOAT_EQ(editor->RingMargin(), 0.3f);
  editor->ApplyDisc(&small, true);
  EXPECT_EQ(editor->DiscPanel()->geometry(), QRect(94, 94, 377, 377));

  // No record: the disc stays, the choices are rebuilt.
  editor->ApplyDisc(nullptr, false);
  EXPECT_EQ(editor->Disc().Capacity, 712891);

  // A 120 mm disc is laid out by the layout-only call that follows.
  const LabelDiscInfo large = CdR(2);
  editor->ApplyDisc(&large, false);
  EXPECT_EQ(editor->DiscPanel()->geometry(), QRect(94, 94, 377, 377));
  editor->ApplyDisc(&large, true);
  EXPECT_EQ(editor->DiscPanel()->geometry(), QRect(0, 0, 566, 566));
  EXPECT_FLOAT_EQ(editor->RingMargin(), 0.2f);
  // Dye class 2: bold and reverse down and locked; another disc unlocks them.
  EXPECT_TRUE(editor->BoldButton()->isChecked());
  EXPECT_TRUE(editor->ReverseButton()->isChecked());
  EXPECT_FALSE(editor->BoldButton()->isEnabled());
  EXPECT_FALSE(editor->ReverseButton()->isEnabled());
  editor->ApplyDisc(&small, false);
  EXPECT_TRUE(editor->BoldButton()->isEnabled());
  EXPECT_TRUE(editor->ReverseButton()->isChecked());
}

TEST_F(GlyphringPreviewTest, ManyChangesInOnePassGiveOneRedraw) {
  auto editor = MakeEditor();
  Open(*editor, DvdR());
  const int before = editor->RedrawCount();
  for (const char* text : {"H", "He", "Hel", "Hell", "Hello"})
    editor->TextEdit()->setText(QString::fromLatin1(text));
  editor->BoldButton()->click();
  editor->ZoomBar()->setValue(2);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->RedrawCount(), before + 1);
  EXPECT_EQ(editor->PreviewImage().height(), 2 * editor->DiscPanelSide120());
}

TEST_F(GlyphringPreviewTest, BurnWithoutALabelShowsText49AndStartsNothing) {
  auto editor = MakeEditor();
  Open(*editor, DvdR());
  editor->BurnButton()->click();  // empty text: a label of width 0
  // A drive that accepts no label rows: a label of height 0.
  LabelDiscInfo noRows = DvdR();
  noRows.MaxLabelRows = 0;
  Open(*editor, noRows);
  editor->TextEdit()->setText(QStringLiteral("Label"));
  editor->BurnButton()->click();
  EXPECT_EQ(editor->LabelBitmap().height(), 0);
  // One row is no label either.
  LabelDiscInfo oneRow = DvdR();
  oneRow.MaxLabelRows = 1;
  Open(*editor, oneRow);
  editor->TextEdit()->setText(QStringLiteral("Label"));
  editor->BurnButton()->click();
  EXPECT_EQ(editor->LabelBitmap().height(), 1);
  EXPECT_GT(editor->LabelBitmap().width(), 2);
  const QString text49 = QStringLiteral("Please create Glyphring image first.");
  EXPECT_EQ(prompts_.errors, (std::vector<QString>{text49, text49, text49}));
  EXPECT_TRUE(burner_.requests.empty());
  EXPECT_EQ(editor->CancelTag(), 0);
  EXPECT_TRUE(editor->BurnButton()->isEnabled());

  // Ctrl + Burn shows the diagnostics and never burns.
  Open(*editor, DvdR());
  editor->TextEdit()->setText(QStringLiteral("Label"));
  ctrl_ = true;
  editor->BurnButton()->click();
  EXPECT_TRUE(burner_.requests.empty());
  EXPECT_TRUE(editor->DiagnosticsMemo()->isVisibleTo(editor.get()));
  EXPECT_TRUE(editor->DiagnosticsMemo()->toPlainText().startsWith(QStringLiteral("HORZSIZE = ")));
}

TEST_F(GlyphringPreviewTest, BurnHandsOverThePreparedLabelAndWorkerDoneReportsTheResult) {
  auto editor = MakeEditor();
  Open(*editor, DvdR());
  editor->TextEdit()->setText(QStringLiteral("Label"));
  editor->FinalizeBox()->setChecked(true);
  editor->FlushRedraw();
  const QImage designed = editor->LabelBitmap();
  editor->BurnButton()->click();
  ASSERT_EQ(burner_.requests.size(), 1u);
  const GlyphringBurnRequest& request = burner_.requests[0];
  EXPECT_EQ(request.mediaType, 19);
  EXPECT_FALSE(request.leaveOpen);
  ASSERT_EQ(request.bitmap.size(), designed.size());
  // Flipped (the inner ring first) and inverted (the ink bright).
  const int h = designed.height();
  for (int y : {0, h / 2, h - 1})
    for (int x = 0; x < designed.width(); x += 7)
      ASSERT_EQ(qRed(request.bitmap.pixel(x, y)), 255 - qRed(designed.pixel(x, h - 1 - y)));
  EXPECT_EQ(editor->CancelTag(), 1);
  EXPECT_FALSE(editor->BurnButton()->isEnabled());
  EXPECT_FALSE(editor->TextEdit()->isEnabled());
  EXPECT_FALSE(editor->DetectDiscTimer().isActive());

  editor->WorkerDone(1003);
  EXPECT_EQ(editor->CancelTag(), 0);
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_EQ(prompts_.errors[0],
            QStringLiteral("Error: Glyphring can NOT be the first session on the disc. Please "
                           "write your data before creating labels."));
  EXPECT_TRUE(editor->BurnButton()->isEnabled());
  EXPECT_TRUE(editor->TextEdit()->isEnabled());
  EXPECT_TRUE(editor->DetectDiscTimer().isActive());

  // Burn again after the failure, without a change: the same label goes out,
  // not the prepared one prepared a second time (flipped back, ink dark).
  EXPECT_EQ(editor->LabelBitmap(), designed);
  editor->BurnButton()->click();
  ASSERT_EQ(burner_.requests.size(), 2u);
  EXPECT_EQ(burner_.requests[1].bitmap, burner_.requests[0].bitmap);
}

TEST_F(GlyphringPreviewTest, ClosingDuringABurnAsksToCancelWaitsForTheWorkerThenAsksToQuit) {
  auto editor = MakeEditor();
  Open(*editor, DvdR());
  editor->show();
  editor->TextEdit()->setText(QStringLiteral("Label"));
  editor->BurnButton()->click();
  ASSERT_EQ(editor->CancelTag(), 1);

  // Cancel to the first question: the burn goes on, the window stays.
  prompts_.answerFor = [](const QString&) { return false; };
  editor->close();
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(burner_.stops, 0);
  ASSERT_EQ(prompts_.questions.size(), 1u);
  EXPECT_EQ(prompts_.questions[0], QStringLiteral("Do you want to cancel the burning ?"));

  // OK: the worker is stopped and waited for (its end runs during the wait),
  // then the quit question, then the window hides.
  prompts_.questions.clear();
  prompts_.answerFor = [](const QString&) { return true; };
  editor->close();
  EXPECT_EQ(burner_.stops, 1);
  EXPECT_EQ(editor->CancelTag(), 0);
  EXPECT_EQ(editor->BurnResult(), 1098);
  ASSERT_EQ(prompts_.questions.size(), 2u);
  EXPECT_EQ(prompts_.questions[0], QStringLiteral("Do you want to cancel the burning ?"));
  EXPECT_EQ(prompts_.questions[1], QStringLiteral("Do you want to quit editing?"));
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(editor->DetectDiscTimer().isActive());
}

TEST_F(GlyphringPreviewTest, CancelWithoutABurnAsksOnlyToQuit) {
  auto editor = MakeEditor();
  Open(*editor, DvdR());
  editor->show();
  prompts_.answerFor = [](const QString&) { return false; };
  editor->CancelButton()->click();
  EXPECT_TRUE(editor->isVisible());
  prompts_.answerFor = nullptr;
  editor->CancelButton()->click();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(prompts_.questions, (std::vector<QString>{QStringLiteral("Do you want to quit editing?"),
                                                      QStringLiteral("Do you want to quit editing?")}));
  EXPECT_EQ(burner_.stops, 0);
}

TEST_F(GlyphringPreviewTest, FontNameIsReadBeforeItsHandlerAndWrittenOnChange) {
  const QString key = QStringLiteral("\\SOFTWARE\\GLYPHRING");
  const QString name = QStringLiteral("FontName");
  // Stored in other letter case than the selector names the font: a write by
  // the change handler would put the selector's spelling back.
  ASSERT_TRUE(settings_.WriteString(RegistryRoot::CurrentUser, key, name,
                                    QStringLiteral("dejavu serif")));
  auto editor = MakeEditor();
  EXPECT_EQ(editor->FontSelector()->currentFont().family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(settings_.ReadString(RegistryRoot::CurrentUser, key, name),
            QStringLiteral("dejavu serif"));
  // A change by the user is written.
  Open(*editor, DvdR());
  editor->FontSelector()->setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono")));
  EXPECT_EQ(settings_.ReadString(RegistryRoot::CurrentUser, key, name),
            QStringLiteral("DejaVu Sans Mono"));
}

TEST_F(GlyphringPreviewTest, ARefusedPictureLeavesTheLabelAsItWas) {
  auto editor = MakeEditor();
  Open(*editor, DvdR());
  editor->TextEdit()->setText(QStringLiteral("Label"));
  editor->FlushRedraw();
  const QImage before = editor->LabelBitmap();

  const QString notAPicture = home_.filePath("notes.png");
  {
    QFile file(notAPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
  }
  prompts_.picture = notAPicture;
  editor->InsertImageButton()->click();
  editor->FlushRedraw();
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_TRUE(prompts_.errors[0].contains(QStringLiteral("\"notes.png\""))) << prompts_.errors[0].toStdString();
  EXPECT_FALSE(editor->InsertImageButton()->isChecked());
  EXPECT_TRUE(editor->ImagePathEdit()->text().isEmpty());
  EXPECT_EQ(editor->LabelBitmap(), before);

  // A picture that loads goes in front of the text.
  const QString picture = home_.filePath("logo.png");
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::black);
  ASSERT_TRUE(logo.save(picture));
  prompts_.picture = picture;
  editor->InsertImageButton()->click();
  editor->FlushRedraw();
  EXPECT_EQ(prompts_.errors.size(), 1u);
  EXPECT_TRUE(editor->InsertImageButton()->isChecked());
  EXPECT_EQ(editor->ImagePathEdit()->text(), picture);
  EXPECT_GT(editor->LabelBitmap().width(), before.width());
  // Released: the path goes, and so does the picture.
  editor->InsertImageButton()->click();
  editor->FlushRedraw();
  EXPECT_TRUE(editor->ImagePathEdit()->text().isEmpty());
  EXPECT_EQ(editor->LabelBitmap().width(), before.width());
}

TEST_F(GlyphringPreviewTest, PressingOnThePreviewTurnsTheHighlightsUntilReleased) {
  auto editor = MakeEditor();
  Open(*editor, DvdR());
  editor->ZoomBar()->setValue(3);
  editor->PreviewMouseDown(true);
  EXPECT_EQ(editor->ZoomBar()->value(), 1);
  EXPECT_EQ(editor->RotateTimer().interval(), 20);
  EXPECT_TRUE(editor->RotateTimer().isActive());
  QElapsedTimer waited;
  waited.start();
  while (editor->HighlightAngle() < 1 && waited.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // One redraw a tick.
  const int redraws = editor->RedrawCount();
  while (editor->HighlightAngle() < 3 && waited.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_GE(editor->RedrawCount(), redraws + 2);
  editor->PreviewMouseUp();
  EXPECT_FALSE(editor->RotateTimer().isActive());
  const int turned = editor->HighlightAngle();
  EXPECT_GE(turned, 3);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
  EXPECT_EQ(editor->HighlightAngle(), turned);
  // Any other button turns the other way.
  editor->PreviewMouseDown(false);
  waited.restart();
  while (editor->HighlightAngle() >= turned && waited.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  editor->PreviewMouseUp();
  EXPECT_LT(editor->HighlightAngle(), turned);
}

// A ready-made virtual drive as the Glyphring page leaves it for the editor:
// the label object open, the polling object closed, the disc checked.
struct VirtualLabelDrive {
  explicit VirtualLabelDrive(const char* spec) {
    auto opened = virtualdrive::OpenVirtualDrive(spec, clock);
    EXPECT_TRUE(opened) << opened.error;
    if (!opened) return;
    HostDrive listing = VirtualDriveListing(*opened.drive);
    drive = std::shared_ptr<virtualdrive::VirtualDrive>(std::move(opened.drive));
    EXPECT_TRUE(host.AddExtra(SharedExtraDrive(std::move(listing), drive)));
    master.DiscoverDrives(host);
    label.CopyFrom(master);
    poll.CopyFrom(master);
    EXPECT_TRUE(label.SelectDrive(0));
    EXPECT_TRUE(poll.SelectDrive(0));
    poll.CloseDrive();
    LabelDiscInfo drives;
    drives.Drive = &label;
    drives.PollDrive = &poll;
    check = CheckLabelDisc(label, drives);
  }
  ManualClock clock;
  std::shared_ptr<virtualdrive::VirtualDrive> drive;
  CompositeDriveHost host{nullptr};
  AtapiDevice master{clock}, label{clock}, poll{clock};
  LabelDiscCheck check;
};

// The editor's polling timer on the ready-made DVD writer: the user takes the
// DVD-R out and puts a CD-R of dye class 2 in.
TEST_F(GlyphringPreviewTest, PollingTakesANewDyeClassTwoDiscAndTheContrastNoticeFollows) {
  VirtualLabelDrive rig("dvdr");
  ASSERT_TRUE(rig.check.Accepted()) << rig.check.errorText;
  ManualClock& clock = rig.clock;
  AtapiDevice& label = rig.label;
  const std::shared_ptr<virtualdrive::VirtualDrive>& drive = rig.drive;
  const LabelDiscCheck& check = rig.check;

  auto editor = MakeEditor();
  Open(*editor, check.record);
  // One tick of the polling timer (1000 ms; here run at once).
  QTimer& timer = editor->DetectDiscTimer();
  EXPECT_EQ(timer.interval(), 1000);
  const auto tick = [&] {
    const int before = editor->WatchTicks();
    timer.start(0);
    QElapsedTimer waited;
    waited.start();
    while (editor->WatchTicks() == before && waited.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    timer.stop();
    timer.setInterval(1000);
    ASSERT_EQ(editor->WatchTicks(), before + 1);
  };
  editor->TextEdit()->setText(QStringLiteral("Old design"));
  ASSERT_TRUE(drive->OpenTray());
  tick();
  EXPECT_FALSE(editor->BurnButton()->isEnabled());
  EXPECT_EQ(editor->BurnTag(), 0);

  virtualdrive::MediumConfig cd = testing::RecordedDisc(virtualdrive::MediumKind::CdR, {204800});
  cd.atipSubType = 3;
  cd.atipLeadIn = virtualdrive::MsfTime{97, 26, 66};  // a frame ending in 5 or more: dye class 2
  drive->InsertMedium(cd);
  drive->CloseTray();
  clock.Advance(std::chrono::seconds(5));
  label.WaitUntilReady(10, 300);
  tick();
  EXPECT_EQ(editor->LastWatchStep(), DiscWatchStep::Taken);
  EXPECT_EQ(prompts_.questions,
            (std::vector<QString>{QStringLiteral(
                "NOTE: Original target disc is no longer present, reset preview ?")}));
  EXPECT_TRUE(editor->TextEdit()->text().isEmpty());
  EXPECT_EQ(editor->Disc().DyeClass, 2);
  EXPECT_EQ(editor->Disc().Drive, &label);
  // The disc applied last names it from the media name table.
  EXPECT_EQ(editor->StatusPanel(2)->text(), QStringLiteral("CDR (A+)"));
  EXPECT_TRUE(editor->BurnButton()->isEnabled());
  EXPECT_TRUE(editor->BoldButton()->isChecked());
  EXPECT_FALSE(editor->ReverseButton()->isEnabled());
  EXPECT_TRUE(prompts_.warnings.empty());
  // The fixed English contrast notice, 10 ms later.
  QElapsedTimer waited;
  waited.start();
  while (prompts_.warnings.empty() && waited.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(prompts_.warnings,
            (std::vector<QString>{QStringLiteral(
                "Due to the CD-R dye material, the contrast of Glyphring image will not be well!")}));
}

// Burn through the program's burn runner on the ready-made DVD-R: the worker
// runs on its thread, the editor shows its texts and, at the end, ejects the disc.
TEST_F(GlyphringPreviewTest, ABurnThroughTheRunnerEndsInWorkerDoneAndEjectsTheDisc) {
  VirtualLabelDrive rig("dvdr");
  ASSERT_TRUE(rig.check.Accepted()) << rig.check.errorText;
  GlyphringPreviewContext context;
  context.settings = &settings_;
  context.prompts = &prompts_;
  context.logicalDpi = 96;
  context.ctrlHeld = [] { return false; };
  TGlyphringPreview editor(context);
  Open(editor, rig.check.record);
  editor.TextEdit()->setText(QStringLiteral("Label"));
  editor.BurnButton()->click();
  EXPECT_EQ(editor.CancelTag(), 1);
  QElapsedTimer waited;
  waited.start();
  while (editor.CancelTag() == 1 && waited.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(editor.CancelTag(), 0);
  EXPECT_EQ(editor.BurnResult(), 1000);
  EXPECT_TRUE(prompts_.errors.empty());
  EXPECT_TRUE(rig.drive->TrayOpen()) << "ejected after the label";
  EXPECT_TRUE(editor.BurnButton()->isEnabled());
  EXPECT_TRUE(editor.TextEdit()->isEnabled());
  EXPECT_TRUE(editor.StatusPanel(0)->text().isEmpty());
}

}  // namespace
}  // namespace corvantis
