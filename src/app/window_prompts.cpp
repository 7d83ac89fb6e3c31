#include "app/window_prompts.h"

#include "common/message_boxes.h"

namespace corvantis {

void MessageBoxPrompts::ShowError(const QString& message, QWidget* owner) {
  corvantis::ShowError(message, owner);
}

bool MessageBoxPrompts::AskQuestion(const QString& message, QWidget* owner) {
  return corvantis::AskQuestion(message, owner);
}

void MessageBoxPrompts::ShowInformation(const QString& message, QWidget* owner) {
  corvantis::ShowInformation(message, owner);
}

bool MessageBoxPrompts::ShowTaskDialog(int icon, int buttons, const QString& title,
                                       const QString& message, const QString& expanderCaption,
                                       const QString& expanderText, const QString& footer,
                                       QWidget* owner) {
  return corvantis::ShowTaskDialog(icon, buttons, title, message, expanderCaption, expanderText,
                                   footer, owner);
}

}  // namespace corvantis
