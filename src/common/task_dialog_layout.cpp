#include "common/task_dialog_layout.h"

#include <algorithm>

namespace corvantis {

TaskDialogImage ImageForIconCode(int iconCode) {
  switch (iconCode) {
    case 0:
      return TaskDialogImage::Warning;
    case 1:
      return TaskDialogImage::Error;
    default:
      return TaskDialogImage::Information;
  }
}

TaskDialogButtonSet ButtonsForCode(int buttonsCode) {
  switch (buttonsCode) {
    case 2:
      return {false, true};
    case 3:
      return {true, true};
    default:
      return {true, false};
  }
}

TaskDialogPresetChoice ChoiceForPreset(TaskDialogPreset preset) {
  switch (preset) {
    case TaskDialogPreset::Information:
      return {2, false};
    case TaskDialogPreset::Error:
      return {1, false};
    case TaskDialogPreset::Warning:
      return {0, false};
    case TaskDialogPreset::Question:
      return {0, true};
  }
  return {2, false};
}

TaskDialogLayout::TaskDialogLayout()
    : detailsHeight_(kDesignButtonStrip.top() - kDesignDetails.top()),
      footerGap_(kDesignHeight - kDesignButtonStrip.top() - kDesignButtonStrip.height() + 3),
      clientHeight_(kDesignHeight) {
  // The strip sits 2 pixels in from each side, inside the 1-pixel border.
  buttonStrip_.setLeft(2);
  buttonStrip_.setWidth(kWidth - 4);
  SetFooterShown(false);
  CollapseDetails();
}

void TaskDialogLayout::SetFooterShown(bool shown) {
  clientHeight_ = buttonStrip_.top() + buttonStrip_.height() + (shown ? footerGap_ : 2);
}

void TaskDialogLayout::CollapseDetails() {
  if (!detailsOpen_) return;
  buttonStrip_.translate(0, -detailsHeight_);
  footer_.translate(0, -detailsHeight_);
  clientHeight_ -= detailsHeight_;
  detailsOpen_ = false;
}

void TaskDialogLayout::ExpandDetails() {
  if (detailsOpen_) return;
  buttonStrip_.translate(0, detailsHeight_);
  footer_.translate(0, detailsHeight_);
  clientHeight_ += detailsHeight_;
  detailsOpen_ = true;
}

void TaskDialogLayout::SetMessageTextHeight(int height) {
  const int wanted = std::max(kDesignMessage.height(), height);
  const int dy = wanted - message_.height();
  message_.setHeight(wanted);
  MoveBelowMessage(dy);
}

void TaskDialogLayout::MoveBelowMessage(int dy) {
  details_.translate(0, dy);
  buttonStrip_.translate(0, dy);
  footer_.translate(0, dy);
  clientHeight_ += dy;
}

}  // namespace corvantis
