// The erase page on a virtual drive: pictures that follow the mouse, controls
// disabled while the erase runs, a window that keeps handling its events, and
// the messages of success, failure and refusal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "app/erase/nullsweep_page.h"
#include "drive/event_hook.h"
#include "support/erase_rig.h"

namespace corvantis::testing {
namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "nullsweep_page_test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    SetEventHook([] { QCoreApplication::processEvents(); });
  }
  void TearDown() override {
    SetEventHook({});
    delete app_;
  }

 private:
  QApplication* app_ = nullptr;
};
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct AnsweringPrompts final : ErasePrompts {
  bool AskQuestion(const QString& text, QWidget*) override {
    questions << text;
    return answer;
  }
  void ShowError(const QString& text, QWidget*) override { errors << text; }
  void ShowInformation(const QString& text, QWidget*) override { information << text; }
  bool answer = true;
  QStringList questions, errors, information;
};

const char* const kDvdr =
    "drive = dvd-writer\nextensions = erase-range\nmedium = dvd-r\nsession = 1048576\n";

class NullsweepPageTest : public ::testing::Test {
 protected:
  NullsweepPageTest() : rig_(Describe(kDvdr)) {
    page_.SetPrompts(&prompts_);
    page_.DriveList()->addItem(QStringLiteral("virtual:test"));
    page_.SetDrivesAvailable(true);
    page_.SetDevice(&rig_.device);
    page_.show();
  }

  bool Shown(const char* name) const {
    return page_.findChild<QLabel*>(QString::fromLatin1(name))->isVisible();
  }
  void Send(QPushButton* button, QEvent::Type type) {
    const QPointF at(5, 5);
    if (type == QEvent::MouseMove) {
      QMouseEvent event(type, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(button, &event);
    } else if (type == QEvent::Enter) {
      QEnterEvent event(at, at, button->mapToGlobal(at));
      QCoreApplication::sendEvent(button, &event);
    } else {
      QEvent event(type);
      QCoreApplication::sendEvent(button, &event);
    }
  }
  bool ControlsEnabled() const {
    return page_.DriveList()->isEnabled() && page_.QuickEraseButton()->isEnabled() &&
           page_.FullEraseButton()->isEnabled();
  }
  bool ControlsDisabled() const {
    return !page_.DriveList()->isEnabled() && !page_.QuickEraseButton()->isEnabled() &&
           !page_.FullEraseButton()->isEnabled();
  }

  EraseRig rig_;
  AnsweringPrompts prompts_;
  NullsweepPage page_;
};

TEST_F(NullsweepPageTest, PicturesFollowTheMouse) {
  const char* quick[] = {"imgQuickErase", "imgQuickEraseText"};
  const char* full[] = {"imgFullErase", "imgFullEraseText"};
  const auto expect = [&](bool q, bool f) {
    for (const char* name : quick) EXPECT_EQ(Shown(name), q) << name;
    for (const char* name : full) EXPECT_EQ(Shown(name), f) << name;
  };
  expect(false, false);
  // Drawn only when first shown, not with the page.
  EXPECT_TRUE(page_.findChild<QLabel*>("imgFullEraseText")->pixmap().isNull());
  Send(page_.QuickEraseButton(), QEvent::Enter);
  expect(true, false);
  Send(page_.FullEraseButton(), QEvent::MouseMove);
  expect(false, true);
  Send(page_.QuickEraseButton(), QEvent::Leave);  // not the button the pictures belong to
  expect(false, true);
  Send(page_.FullEraseButton(), QEvent::Leave);
  expect(false, false);
  for (const char* name : {"imgQuickErase", "imgQuickEraseText", "imgFullErase", "imgFullEraseText"})
    EXPECT_FALSE(page_.findChild<QLabel*>(name)->pixmap().isNull()) << name;
}

TEST_F(NullsweepPageTest, ControlsAreDisabledWhileTheWindowKeepsWorking) {
  bool disabledDuringErase = true;
  int positions = 0;
  QObject::connect(&page_, &NullsweepPage::progressChanged, [&](qint64) {
    ++positions;
    disabledDuringErase = disabledDuringErase && ControlsDisabled() && page_.Erasing();
  });
  QStringList statuses;
  QObject::connect(&page_, &NullsweepPage::statusChanged,
                   [&](const QString& text) { statuses << text; });
  bool timerRanDuringErase = false;
  QTimer::singleShot(0, [&] { timerRanDuringErase = page_.Erasing(); });

  ASSERT_TRUE(ControlsEnabled());
  page_.FullEraseButton()->click();

  EXPECT_GT(positions, 10);
  EXPECT_TRUE(disabledDuringErase);
  EXPECT_TRUE(timerRanDuringErase);
  EXPECT_TRUE(ControlsEnabled());
  EXPECT_EQ(prompts_.questions, QStringList{"Do you really want to erase your disc ?"});
  EXPECT_EQ(prompts_.information, QStringList{"The disc has been erased successfully !"});
  EXPECT_TRUE(prompts_.errors.isEmpty());
  ASSERT_FALSE(statuses.isEmpty());
  EXPECT_EQ(statuses.front(), "Checking disc ...");
  EXPECT_EQ(statuses.back(), "");
  EXPECT_TRUE(rig_.drive->GetMedium()->IsOverwritten(0));
}

TEST_F(NullsweepPageTest, AFailedEraseSaysSoAndGivesTheControlsBack) {
  rig_.drive->FailOpcode(0x52, {3, 0x11, 0x00});  // track information
  page_.QuickEraseButton()->click();
  ASSERT_EQ(prompts_.errors.size(), 1);
  EXPECT_TRUE(prompts_.errors[0].startsWith("The erase did not finish"))
      << prompts_.errors[0].toStdString();
  EXPECT_TRUE(prompts_.errors[0].contains("may still be readable"));
  EXPECT_TRUE(prompts_.information.isEmpty());
  EXPECT_TRUE(ControlsEnabled());
  EXPECT_FALSE(rig_.device.HasTransport());
}

TEST_F(NullsweepPageTest, CancelLeavesTheDisc) {
  prompts_.answer = false;
  page_.QuickEraseButton()->click();
  EXPECT_TRUE(prompts_.errors.isEmpty());
  EXPECT_TRUE(rig_.EraseCommands().empty());
  EXPECT_TRUE(ControlsEnabled());
}

TEST(NullsweepPageAloneTest, WithoutDrivesNothingCanBeStarted) {
  NullsweepPage page;
  page.SetDrivesAvailable(false);
  EXPECT_FALSE(page.DriveList()->isEnabled());
  EXPECT_FALSE(page.QuickEraseButton()->isEnabled());
  EXPECT_FALSE(page.FullEraseButton()->isEnabled());
  EXPECT_EQ(page.EraseDisc(true), EraseOutcome::DriveUnavailable);
}

}  // namespace
}  // namespace corvantis::testing
