/*
 * Builds real message boxes and checks what the user sees and which answer comes back. Parts are
 * found by their object names, so the names used here must match those in the dialog. Functions
 * that show a modal box do not return until it closes; a test therefore queues an action with
 * WhenOpen first, and that action closes the box from inside its event loop. Without it the test
 * would hang. SetUp makes sure that the QApplication exists before a widget is built.
 */
#include "common/task_message_dialog.h"
#include "common/message_boxes.h"
#include "qt_test_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace corvantis {
namespace {

class TaskMessageDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::TestApplication(); }

  // Searches all levels below the dialog, so it does not matter which panel holds the part. A part
  // of another type than T counts as missing.
  template <typename T = QWidget>
  static T* Part(const TTaskMessageDialog& dialog, const char* name) {
    T* part = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(part, nullptr) << name;
    return part;
  }
  // isHidden() is used because most dialogs here are never shown on screen: isVisible() would be
  // false for all their parts, while isHidden() still tells which ones were hidden themselves.
  static bool Shown(const TTaskMessageDialog& dialog, const char* name) {
    return !Part(dialog, name)->isHidden();
  }
  // Tests measure from this top rather than from a fixed number, since a tall message pushes the
  // strip down and text height depends on the font.
  static int StripTop(const TTaskMessageDialog& dialog) {
    return Part(dialog, "pnlExpand")->geometry().top();
  }
};

TEST_F(TaskMessageDialogTest, HeightWithAndWithoutFooter) {
  TTaskMessageDialog dialog;
  // 39 is the height of the strip, and 2 pixels remain below it when there is no footer.
  EXPECT_EQ(dialog.height(), StripTop(dialog) + 39 + 2);
  dialog.PresetWarning("Warning", "Message", "", "", "Footer line");
  EXPECT_TRUE(Shown(dialog, "lblFooterMessage"));
  EXPECT_EQ(dialog.height(), StripTop(dialog) + 39 + dialog.layout().FooterGap());
  EXPECT_GE(Part(dialog, "lblFooterMessage")->geometry().top(), StripTop(dialog) + 39);
  // QRect::bottom() is top + height - 1, so the last row inside the dialog is height - 1.
  EXPECT_LE(Part(dialog, "lblFooterMessage")->geometry().bottom(), dialog.height() - 1);
  // Clearing the footer text must hide the label and also give back the room it took.
  dialog.SetFooterMessage("", kMessageFontName, kMessageFontSize);
  EXPECT_FALSE(Shown(dialog, "lblFooterMessage"));
  EXPECT_EQ(dialog.height(), StripTop(dialog) + 39 + 2);
}

TEST_F(TaskMessageDialogTest, ArrowOpensAndClosesDetailsAndRestoresHeightExactly) {
  TTaskMessageDialog dialog;
  dialog.PresetInformation("Information", "Message", "Details", "line 1\nline 2", "Footer");
  auto* arrow = Part<QAbstractButton>(dialog, "imgExpand");
  auto* details = Part(dialog, "memExpand");
  ASSERT_TRUE(Shown(dialog, "imgExpand"));
  const int height = dialog.height();
  const int stripTop = StripTop(dialog);
  const int footerTop = Part(dialog, "lblFooterMessage")->y();
  EXPECT_TRUE(details->isHidden());

  // click() runs the handler before it returns, so the new geometry can be read without an event
  // loop.
  arrow->click();
  EXPECT_EQ(dialog.height(), height + dialog.layout().DetailsHeight());
  EXPECT_EQ(StripTop(dialog), stripTop + dialog.layout().DetailsHeight());
  EXPECT_EQ(Part(dialog, "lblFooterMessage")->y(), footerTop + dialog.layout().DetailsHeight());
  EXPECT_FALSE(details->isHidden());
  // The opened details must fit into the room made above the strip and not run under the buttons.
  EXPECT_LE(details->geometry().bottom(), StripTop(dialog));
  EXPECT_EQ(Part<QPlainTextEdit>(dialog, "memExpand")->toPlainText(), "line 1\nline 2");

  arrow->click();
  // These values were taken before the first click, so opening and closing must cancel out to the
  // pixel.
  EXPECT_EQ(dialog.height(), height);
  EXPECT_EQ(StripTop(dialog), stripTop);
  EXPECT_EQ(Part(dialog, "lblFooterMessage")->y(), footerTop);
  EXPECT_TRUE(details->isHidden());
}

TEST_F(TaskMessageDialogTest, EmptyTextsHideTheirParts) {
  TTaskMessageDialog dialog;
  // The caption is given but the details text is empty. With nothing to open, the arrow and its
  // caption both stay hidden.
  dialog.PresetError("", "", "Caption", "", "");
  for (const char* part : {"lblTitle", "lblMasterMessage", "imgExpand", "lblExpandControlMessage",
                           "lblFooterMessage"}) {
    EXPECT_FALSE(Shown(dialog, part)) << part;
  }
  EXPECT_TRUE(Shown(dialog, "imgError"));
  EXPECT_TRUE(Shown(dialog, "cmdOK"));
  // The second preset on the same dialog has to bring back the parts that the first one hid.
  dialog.PresetError("Error", "Text", "Caption", "Details", "");
  for (const char* part :
       {"lblTitle", "lblMasterMessage", "imgExpand", "lblExpandControlMessage"}) {
    EXPECT_TRUE(Shown(dialog, part)) << part;
  }
}

TEST_F(TaskMessageDialogTest, IconAndButtonCodesChooseWhatIsShown) {
  TTaskMessageDialog dialog;
  const std::pair<int, const char*> icons[] = {
      {0, "imgWarning"}, {1, "imgError"}, {2, "imgInfo"}, {3, "imgInfo"}, {99, "imgInfo"}};
  for (const auto& [code, shown] : icons) {
    // One dialog goes through all the codes, so each call must also hide the image of the code
    // before. 3 and 99 have no image of their own and show imgInfo.
    dialog.SetIconKind(code);
    for (const char* image : {"imgWarning", "imgError", "imgInfo"}) {
      EXPECT_EQ(Shown(dialog, image), std::string(image) == shown) << code << " " << image;
    }
  }
  struct ButtonCase {
    int code;
    bool ok;
    bool cancel;
  };
  for (const ButtonCase& c : {ButtonCase{0, true, false}, ButtonCase{1, true, false},
                              ButtonCase{2, false, true}, ButtonCase{3, true, true}}) {
    dialog.SetButtons(c.code);
    EXPECT_EQ(Shown(dialog, "cmdOK"), c.ok) << c.code;
    EXPECT_EQ(Shown(dialog, "cmdCancel"), c.cancel) << c.code;
  }
}

TEST_F(TaskMessageDialogTest, PresetsChooseImageAndCancel) {
  using Preset = void (TTaskMessageDialog::*)(const QString&, const QString&, const QString&,
                                              const QString&, const QString&);
  struct Case {
    Preset preset;
    const char* image;
    bool cancel;
  };
  const Case cases[] = {{&TTaskMessageDialog::PresetInformation, "imgInfo", false},
                        {&TTaskMessageDialog::PresetError, "imgError", false},
                        {&TTaskMessageDialog::PresetWarning, "imgWarning", false},
                        {&TTaskMessageDialog::PresetQuestion, "imgWarning", true}};
  // A new dialog for each preset keeps an image or button of the previous case from deciding the
  // result. PresetQuestion borrows the warning image and is the one preset here with Cancel.
  for (const Case& c : cases) {
    TTaskMessageDialog dialog;
    (dialog.*c.preset)("T", "M", "", "", "");
    EXPECT_TRUE(Shown(dialog, c.image)) << c.image;
    EXPECT_EQ(Shown(dialog, "cmdCancel"), c.cancel) << c.image;
    EXPECT_TRUE(Shown(dialog, "cmdOK")) << c.image;
  }
}

TEST_F(TaskMessageDialogTest, LongMessageIsNotCutOff) {
  TTaskMessageDialog dialog;
  dialog.PresetWarning("Warning", "short", "", "", "");
  const int shortHeight = dialog.height();
  QString text;
  for (int i = 0; i < 12; ++i) text += "The drive refused the command; close other programs. ";
  dialog.SetMasterMessage(text, kMessageFontName, kMessageFontSize);
  auto* message = Part<QLabel>(dialog, "lblMasterMessage");
  // heightForWidth() gives the height the wrapped text needs at the label's present width. A label
  // lower than that would cut off lines.
  EXPECT_GE(message->height(), message->heightForWidth(message->width()));
  EXPECT_GT(dialog.height(), shortHeight);
  // The strip must have moved down with the taller message and not lie over its last lines.
  EXPECT_LE(message->geometry().bottom(), StripTop(dialog));
}

// Runs `action` on the box that is open in the modal loop, once it is up.
void WhenOpen(const std::function<void(QWidget*)>& action) {
  // Even a delay of 0 waits for an event loop, and the next one to run is that of the box opened
  // after this call. The lambda keeps its own copy of the action, because the caller's may be gone
  // by then.
  QTimer::singleShot(0, [action] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    action(box);
  });
}

// OK and Cancel answer as clicked. Escape and the window's close button answer
// Cancel on a box that offers it (a question is never confirmed by closing it)
// and OK on a box with OK alone.
TEST_F(TaskMessageDialogTest, ResultsOfTheWaysToCloseABox) {
  struct Case {
    const char* how;
    std::function<void(QWidget*)> close;
    bool withCancel;  // the answer of a box with OK and Cancel
  };
  const auto click = [](const char* name) {
    return [name](QWidget* box) { box->findChild<QPushButton*>(name)->click(); };
  };
  // true stands for the answer OK. close() and Escape both give false, just as a click on Cancel
  // does.
  const Case cases[] = {
      {"OK", click("cmdOK"), true},
      {"Cancel", click("cmdCancel"), false},
      {"close()", [](QWidget* box) { box->close(); }, false},
      {"Escape",
       [](QWidget* box) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         // The key press is delivered straight to the box, so the test does not depend on which
         // window has the keyboard focus.
         QApplication::sendEvent(box, &escape);
       },
       false},
  };
  for (const Case& c : cases) {
    WhenOpen(c.close);
    EXPECT_EQ(AskQuestion("Do you really want to erase your disc ?"), c.withCancel) << c.how;
    // The timer fires once, so an action has to be queued anew for each box.
    WhenOpen(c.close);
    // Image code 2 with button code 3 gives OK and Cancel, so the answers must match those of
    // AskQuestion.
    EXPECT_EQ(ShowTaskDialog(2, 3, "T", "M", "", "", ""), c.withCancel) << c.how;
    if (std::string(c.how) == "Cancel") continue;  // no Cancel on the boxes below
    WhenOpen(c.close);
    // Button code 1 shows OK alone, so closing the box or pressing Escape answers true here.
    EXPECT_TRUE(ShowTaskDialog(2, 1, "T", "M", "", "", "")) << c.how;
    using Preset = void (TTaskMessageDialog::*)(const QString&, const QString&, const QString&,
                                                const QString&, const QString&);
    for (Preset preset : {&TTaskMessageDialog::PresetInformation,
                          &TTaskMessageDialog::PresetWarning, &TTaskMessageDialog::PresetError}) {
      TTaskMessageDialog box;
      (box.*preset)("T", "M", "", "", "");
      WhenOpen(c.close);
      box.exec();
      EXPECT_EQ(box.GetResult(), kTaskDialogResultOk) << c.how;
    }
  }
  // A box left open by one of the cases would still be the active modal window.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TaskMessageDialogTest, BoxesShowTheirTitleImageAndButtons) {
  struct Case {
    std::function<void()> show;
    const char* title;
    const char* image;
    bool cancel;
  };
  // ShowTaskDialog(1, 2, ...) takes the image code first: 1 is imgError, and button code 2 shows
  // Cancel.
  const Case cases[] = {
      {[] { ShowWarning("w"); }, "Warning", "imgWarning", false},
      {[] { AskQuestion("q"); }, "Question", "imgWarning", true},
      {[] { ShowInformation("i"); }, "Information", "imgInfo", false},
      {[] { ShowError("e"); }, "Error", "imgError", false},
      {[] { ShowTaskDialog(1, 2, "Custom", "m", "", "", "f"); }, "Custom", "imgError", true},
  };
  for (const Case& c : cases) {
    QString title;
    bool imageShown = false;
    bool cancelShown = false;
    bool centred = false;
    // The box can be examined while its modal loop runs, so the action copies the facts into
    // locals and closes it. show() does not return before that, which keeps the captured
    // references valid.
    WhenOpen([&](QWidget* box) {
      title = box->findChild<QLabel*>("lblTitle")->text();
      imageShown = !box->findChild<QWidget*>(c.image)->isHidden();
      cancelShown = !box->findChild<QWidget*>("cmdCancel")->isHidden();
      // Centre points are rounded to whole pixels, so a distance of up to 2, x and y added, still
      // counts as centred.
      centred = (box->frameGeometry().center() - box->screen()->availableGeometry().center())
                    .manhattanLength() <= 2;
      box->close();
    });
    c.show();
    EXPECT_EQ(title, c.title);
    EXPECT_TRUE(imageShown) << c.title;
    EXPECT_EQ(cancelShown, c.cancel) << c.title;
    EXPECT_TRUE(centred) << c.title;
  }
}

TEST_F(TaskMessageDialogTest, OnlyTheLeftButtonDragsByTheBackground) {
  TTaskMessageDialog dialog;
  dialog.PresetInformation("Information", "Drag me", "", "", "");
  dialog.show();
  QWidget* background = Part(dialog, "advMessage");
  const QPoint start = dialog.pos();
  // Sends a mouse event to the background with its position both in the widget and on the screen.
  // The screen position is worked out at the time of sending, so it takes in any move the dialog
  // has made.
  const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                         Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(background->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(background, &event);
  };
  const auto drag = [&](Qt::MouseButton button) {
    mouse(QEvent::MouseButtonPress, {100, 60}, button, button);
    // A move is caused by no button, so the dragging one appears just among those held. On release
    // it is the other way round: the button is named but no longer held.
    mouse(QEvent::MouseMove, {140, 90}, Qt::NoButton, button);
    mouse(QEvent::MouseButtonRelease, {140, 90}, button, Qt::NoButton);
  };
  drag(Qt::RightButton);
  EXPECT_EQ(dialog.pos(), start);
  drag(Qt::MiddleButton);
  EXPECT_EQ(dialog.pos(), start);
  drag(Qt::LeftButton);
  // The pointer went from (100, 60) to (140, 90), so the dialog must have moved by exactly 40 and
  // 30.
  EXPECT_EQ(dialog.pos(), start + QPoint(40, 30));
  dialog.close();
  // This box has no Cancel, so close() answers OK; the drag before it must not have changed that.
  EXPECT_EQ(dialog.GetResult(), kTaskDialogResultOk);
}

}  // namespace
}  // namespace corvantis
