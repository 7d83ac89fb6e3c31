// The Glyphring page of the main window: the Preview box's checks before the
// label editor opens, on virtual drives and the offscreen platform.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/glyphring_page.h"
#include "drive/event_hook.h"
#include "support/recorded_disc.h"
#include "window_fixture.h"

namespace corvantis {
namespace {

using virtualdrive::MediumConfig;
using virtualdrive::MediumKind;

// Stands in for the editor window: records how it was opened and what the
// main window looked like while it was open.
class FakeEditor final : public LabelEditorHost {
 public:
  void ShowEditor(const LabelDiscInfo& disc) override {
    calls.push_back("show");
    shown = disc;
    if (whileOpen) whileOpen();
  }
  void ShowEditorWithoutDisc() override {
    calls.push_back("show without disc");
    if (whileOpen) whileOpen();
  }
  void HideEditor() override { calls.push_back("hide"); }

  std::vector<std::string> calls;
  LabelDiscInfo shown;
  std::function<void()> whileOpen;
};

MediumConfig Dvd(MediumKind kind, std::vector<std::uint32_t> sessions, bool finalized = false) {
  return testing::RecordedDisc(kind, std::move(sessions), finalized);
}

struct HookGuard {
  ~HookGuard() { SetEventHook({}); }
};

class GlyphringPageTest : public ::testing::Test, public WindowFixture {
 protected:
  void Open(const std::vector<std::string>& specs = {"dvdr"}) {
    drives_ = HoldDrives(specs);
    window_ = MakeWindow();
    window_->SetLabelEditor(&editor_);
    window_->cmdFuncClick(2);  // the Glyphring page
    page_ = window_->LabelPage();
    box_ = page_->PreviewBox();
  }
  // The user swaps the disc in the first drive and the drive is ready again.
  void Swap(const MediumConfig& medium) {
    drives_[0]->InsertMedium(medium);
    drives_[0]->CloseTray();
    clock_.Advance(std::chrono::seconds(5));
  }
  // The user checks the box (with Ctrl or without).
  void Check(bool ctrl = false) {
    box_->setChecked(true);
    page_->chkGlyphringPreviewClick(true, ctrl);
  }
  AtapiDevice* LabelDevice() { return window_->Drives().labelDevice(); }

  std::vector<std::shared_ptr<virtualdrive::VirtualDrive>> drives_;
  std::unique_ptr<TCorvantisMain> window_;
  GlyphringPage* page_ = nullptr;
  QCheckBox* box_ = nullptr;
  FakeEditor editor_;
};

TEST_F(GlyphringPageTest, PreviewIsOnWithALabelDriveAndAnEditor) {
  drives_ = HoldDrives({"dvdr"});
  window_ = MakeWindow();
  QCheckBox* box = window_->findChild<QCheckBox*>(QStringLiteral("chkGlyphringPreview"));
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isEnabled()) << "no editor to open";
  window_->SetLabelEditor(&editor_);
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(box->text(), "Preview");
}

struct RefusalCase {
  const char* name;
  MediumConfig medium;
  const char* text;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class GlyphringPageRefusalTest : public GlyphringPageTest,
                                 public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GlyphringPageRefusalTest, RefusesWithAnErrorBoxAndStartsOver) {
  const RefusalCase& c = GetParam();
  Open();
  Swap(c.medium);
  std::vector<QString> statuses;
  QObject::connect(page_, &GlyphringPage::statusChanged,
                   [&](const QString& text) { statuses.push_back(text); });
  Check();
  EXPECT_EQ(prompts_.errors, std::vector<QString>{QString::fromLatin1(c.text)});
  EXPECT_EQ(editor_.calls, std::vector<std::string>{});
  EXPECT_FALSE(box_->isChecked());
  EXPECT_EQ(window_->StatusText(), QString());
  EXPECT_EQ(statuses, (std::vector<QString>{"Checking disc ...", ""}));
  EXPECT_FALSE(LabelDevice()->HasTransport()) << "the label drive is closed again";
  EXPECT_FALSE(page_->Busy());
  EXPECT_TRUE(window_->DetectDiscTimer().isActive());
}

const RefusalCase kRefusals[] = {
    {"DvdPlusRw", Dvd(MediumKind::DvdPlusRw, {1000}), "Glyphring is only for DVD+R/DVD-R disc."},
    {"Empty", MediumConfig{}, "Media not present."},
    {"FinalizedDvdMinusR", Dvd(MediumKind::DvdMinusR, {1048576}, true),
     "Writing is impossible for a finalized disc !"},
    {"TooFullDvdMinusR", Dvd(MediumKind::DvdMinusR, {2200000}),
     "Not enough free size to add Glyphring !"},
};

INSTANTIATE_TEST_SUITE_P(Discs, GlyphringPageRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(GlyphringPageTest, UnreadableDiscStructureNamesTheSense) {
  Open();
  drives_[0]->FailOpcode(0xAD, {3, 0x02, 0x00});
  Check();
  EXPECT_EQ(prompts_.errors,
            std::vector<QString>{"Cannot read disc information (Code : 030200)"});
  EXPECT_FALSE(box_->isChecked());
  EXPECT_EQ(window_->StatusText(), QString());
  EXPECT_FALSE(LabelDevice()->HasTransport());
}

TEST_F(GlyphringPageTest, AcceptedDiscOpensTheEditorWithTheDetectorStopped) {
  Open();
  ASSERT_TRUE(window_->DetectDiscTimer().isActive());
  QString statusInside;
  bool timerInside = true;
  bool labelOpenInside = false;
  bool checkedInside = false;
  editor_.whileOpen = [&] {
    statusInside = window_->StatusText();
    timerInside = window_->DetectDiscTimer().isActive();
    labelOpenInside = LabelDevice()->HasTransport();
    checkedInside = box_->isChecked();
    // The window's own poll, should anything call it, leaves the drive alone.
    drives_[0]->ClearLog();
    window_->DetectDiscTick();
    EXPECT_TRUE(drives_[0]->Log().empty());
  };
  Check();
  EXPECT_EQ(editor_.calls, std::vector<std::string>{"show"});
  EXPECT_TRUE(prompts_.errors.empty());
  EXPECT_EQ(statusInside, "Glyphring editor loaded");
  EXPECT_FALSE(timerInside);
  EXPECT_TRUE(labelOpenInside);
  EXPECT_TRUE(checkedInside);
  // The record of the ready-made DVD-R: data area 030000h..26127Fh, one
  // session of 1048576 sectors, 480 label rows.
  EXPECT_EQ(editor_.shown.MediaType, 19);
  EXPECT_EQ(editor_.shown.Capacity, 2298495);
  EXPECT_EQ(editor_.shown.NextWritable, 1048576);
  EXPECT_TRUE(editor_.shown.Is120mm);
  EXPECT_EQ(editor_.shown.DyeClass, 0);
  EXPECT_EQ(editor_.shown.MaxLabelRows, 480);
  EXPECT_EQ(editor_.shown.Drive, LabelDevice());
  EXPECT_EQ(editor_.shown.PollDrive, window_->Drives().detectDevice());
  // Afterwards: unchecked, status empty, drive closed, detector running again.
  EXPECT_FALSE(box_->isChecked());
  EXPECT_EQ(window_->StatusText(), QString());
  EXPECT_FALSE(LabelDevice()->HasTransport());
  EXPECT_TRUE(window_->DetectDiscTimer().isActive());
}

TEST_F(GlyphringPageTest, CtrlOpensTheEditorWithoutChecksEvenWithoutADisc) {
  Open();
  Swap(MediumConfig{});
  QString statusInside;
  editor_.whileOpen = [&] { statusInside = window_->StatusText(); };
  drives_[0]->ClearLog();
  Check(/*ctrl=*/true);
  EXPECT_EQ(editor_.calls, std::vector<std::string>{"show without disc"});
  EXPECT_EQ(statusInside, "Debug mode activated.");
  EXPECT_TRUE(drives_[0]->Log().empty()) << "no disc check";
  EXPECT_TRUE(prompts_.errors.empty());
  EXPECT_FALSE(box_->isChecked());
  EXPECT_EQ(window_->StatusText(), QString());
}

TEST_F(GlyphringPageTest, UncheckingHidesTheEditorAndClearsTheStatus) {
  Open();
  window_->ShowStatus(QStringLiteral("something"));
  box_->setChecked(false);
  page_->chkGlyphringPreviewClick(false, false);
  EXPECT_EQ(editor_.calls, std::vector<std::string>{"hide"});
  EXPECT_EQ(window_->StatusText(), QString());
}

TEST_F(GlyphringPageTest, EventsDuringTheChecksLeaveTheLabelDriveAlone) {
  Open();
  // The disc was just put in: the media type waits for the spin-up and lets
  // events run meanwhile. A device event asks for a rescan, the user switches
  // pages and back and clicks the box again.
  drives_[0]->OpenTray();
  drives_[0]->CloseTray();
  AtapiDevice* label = LabelDevice();
  const unsigned scans = window_->Drives().Generation();
  HookGuard guard;
  int hookCalls = 0;
  bool openThroughout = true;
  bool scannedInside = false;
  bool detectorInside = true;
  SetEventHook([&] {
    if (++hookCalls > 1) return;
    window_->ScanDrives();
    window_->cmdFuncClick(3);
    window_->cmdFuncClick(2);
    window_->DetectDiscTick();
    QMetaObject::invokeMethod(box_, "clicked", Q_ARG(bool, false));
    QCoreApplication::processEvents();
    openThroughout = label->HasTransport();
    detectorInside = window_->DetectDiscTimer().isActive();
    scannedInside = window_->Drives().Generation() != scans;
  });
  Check();
  SetEventHook({});
  ASSERT_GE(hookCalls, 1);
  EXPECT_TRUE(openThroughout);
  EXPECT_FALSE(scannedInside);
  EXPECT_FALSE(detectorInside) << "the page switch does not start the detector";
  EXPECT_EQ(editor_.calls, std::vector<std::string>{"show"}) << "no hide, no second check";
  EXPECT_EQ(editor_.shown.Drive, label);
  EXPECT_EQ(editor_.shown.MediaType, 19);
  // The rescan runs once the page is done.
  ASSERT_TRUE(RunUntil([&] { return window_->Drives().Generation() == scans + 1; }));
  EXPECT_FALSE(box_->isChecked());
}

}  // namespace
}  // namespace corvantis
