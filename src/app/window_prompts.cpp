#include "app/window_prompts.h"

#include "common/message_boxes.h"

namespace corvantis {

void MessageBoxPrompts::ShowError(const QString& message, QWidget* owner) {
  corvantis::ShowError(message, owner);
}

bool MessageBoxPrompts::AskQuestion(const QString& message, QWidget* owner) {
  return corvantis::AskQuestion(message, owner);
}

}  // namespace corvantis
