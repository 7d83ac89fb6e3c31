/*
 * Checks the geometry of the message box as plain arithmetic, without a window or a QApplication.
 * A layout object remembers the message height and whether footer and details are shown, and works
 * out from them where the button strip and footer lie and how tall the box is. The tests change
 * that state step by step and make sure that repeated or undone changes leave no drift. The last
 * test covers the tables that turn codes and presets into images and buttons.
 */
#include "common/task_dialog_layout.h"

#include <gtest/gtest.h>

namespace corvantis {
namespace {

TEST(TaskDialogLayoutTest, DesignArithmetic) {
  const TaskDialogLayout layout;
  EXPECT_EQ(layout.DetailsHeight(), 79);
  EXPECT_EQ(layout.FooterGap(), 31);
  // Created: details closed, no footer, the strip moved up into the details' room.
  EXPECT_FALSE(layout.detailsOpen());
  // With the details open the strip starts at 167; closed, it moves up by 79 to 88. Without a
  // footer 2 more pixels follow its height of 39, which gives 88 + 39 + 2 = 129.
  EXPECT_EQ(layout.buttonStrip(), QRect(2, 88, 375, 39));
  EXPECT_EQ(layout.footer().top(), 213 - 79);
  EXPECT_EQ(layout.clientHeight(), 88 + 39 + 2);
}

TEST(TaskDialogLayoutTest, HeightFollowsFooterAndDetailsAndComesBackExactly) {
  struct Step {
    const char* what;
    void (*apply)(TaskDialogLayout&);
    int height;
    int stripTop;
  };
  // Each step starts from the state the one before it left. The height is strip top + 39 + 31 with
  // a footer or + 2 without: open with a footer gives 167 + 39 + 31 = 237, open without one 208.
  const Step steps[] = {
      {"footer on", [](TaskDialogLayout& l) { l.SetFooterShown(true); }, 88 + 39 + 31, 88},
      {"open", [](TaskDialogLayout& l) { l.ExpandDetails(); }, 158 + 79, 167},
      {"open again", [](TaskDialogLayout& l) { l.ExpandDetails(); }, 237, 167},
      {"footer off while open", [](TaskDialogLayout& l) { l.SetFooterShown(false); }, 167 + 39 + 2,
       167},
      {"close", [](TaskDialogLayout& l) { l.CollapseDetails(); }, 129, 88},
      {"close again", [](TaskDialogLayout& l) { l.CollapseDetails(); }, 129, 88},
      {"footer on while closed", [](TaskDialogLayout& l) { l.SetFooterShown(true); }, 158, 88},
  };
  TaskDialogLayout layout;
  for (const Step& step : steps) {
    step.apply(layout);
    EXPECT_EQ(layout.clientHeight(), step.height) << step.what;
    EXPECT_EQ(layout.buttonStrip().top(), step.stripTop) << step.what;
    // The footer keeps its distance of 46 from the strip's top even while it is hidden.
    EXPECT_EQ(layout.footer().top() - layout.buttonStrip().top(), 213 - 167) << step.what;
  }
  // An error of one pixel per round would add up to 5 here. The footer is still on from the last
  // step, hence 88 + 39 + 31 = 158.
  for (int round = 0; round < 5; ++round) {
    layout.ExpandDetails();
    layout.CollapseDetails();
  }
  EXPECT_EQ(layout.clientHeight(), 158);
}

TEST(TaskDialogLayoutTest, LongMessageMovesEverythingBelowIt) {
  TaskDialogLayout layout;
  layout.SetFooterShown(true);
  const int before = layout.clientHeight();
  layout.SetMessageTextHeight(20);  // fits: nothing moves
  EXPECT_EQ(layout.clientHeight(), before);
  // Growth counts from a height of 37, so 63 pushes everything below down by 26 and the box grows
  // from 158 to 184.
  layout.SetMessageTextHeight(37 + 26);
  EXPECT_EQ(layout.clientHeight(), before + 26);
  EXPECT_EQ(layout.details().top(), 88 + 26);
  EXPECT_EQ(layout.buttonStrip().top(), 88 + 26);
  layout.ExpandDetails();
  EXPECT_EQ(layout.buttonStrip().top() - layout.details().top(), layout.DetailsHeight());
  // The extra 26 goes away while the details stay open, and a height below 37 does not shrink the
  // box further: 158 + 79 = 237.
  layout.SetMessageTextHeight(0);
  EXPECT_EQ(layout.clientHeight(), before + 79);
}

TEST(TaskDialogCodesTest, IconButtonsAndPresets) {
  // The codes 3 and -1 have no image of their own and get Information.
  const std::pair<int, TaskDialogImage> icons[] = {{0, TaskDialogImage::Warning},
                                                   {1, TaskDialogImage::Error},
                                                   {2, TaskDialogImage::Information},
                                                   {3, TaskDialogImage::Information},
                                                   {-1, TaskDialogImage::Information}};
  for (const auto& [code, image] : icons) EXPECT_EQ(ImageForIconCode(code), image) << code;

  // The first flag is OK, the second Cancel. Code 4 is outside the table and gets OK alone.
  const std::pair<int, TaskDialogButtonSet> buttons[] = {{0, {true, false}},
                                                         {1, {true, false}},
                                                         {2, {false, true}},
                                                         {3, {true, true}},
                                                         {4, {true, false}}};
  for (const auto& [code, set] : buttons) EXPECT_EQ(ButtonsForCode(code), set) << code;

  // Each choice pairs an icon code with a flag for Cancel. Question shares code 0, the warning
  // image, with Warning and differs by its Cancel button.
  const std::pair<TaskDialogPreset, TaskDialogPresetChoice> presets[] = {
      {TaskDialogPreset::Information, {2, false}},
      {TaskDialogPreset::Error, {1, false}},
      {TaskDialogPreset::Warning, {0, false}},
      {TaskDialogPreset::Question, {0, true}}};
  for (const auto& [preset, choice] : presets) {
    EXPECT_EQ(ChoiceForPreset(preset), choice) << static_cast<int>(preset);
  }
}

}  // namespace
}  // namespace corvantis
