#pragma once

#include <QString>

class QWidget;

namespace corvantis {

// The modal questions and error boxes of the main window. The program uses the
// common message boxes; tests answer in their place.
class WindowPrompts {
 public:
  virtual ~WindowPrompts() = default;
  virtual void ShowError(const QString& message, QWidget* owner) = 0;
  // True when the user agreed.
  virtual bool AskQuestion(const QString& message, QWidget* owner) = 0;
  virtual void ShowInformation(const QString& message, QWidget* owner) = 0;
  // The general message box (TaskDialogIcon and TaskDialogButtons codes); true
  // when the answer was OK.
  virtual bool ShowTaskDialog(int icon, int buttons, const QString& title, const QString& message,
                              const QString& expanderCaption, const QString& expanderText,
                              const QString& footer, QWidget* owner) = 0;
};

// The program's message boxes.
class MessageBoxPrompts final : public WindowPrompts {
 public:
  void ShowError(const QString& message, QWidget* owner) override;
  bool AskQuestion(const QString& message, QWidget* owner) override;
  void ShowInformation(const QString& message, QWidget* owner) override;
  bool ShowTaskDialog(int icon, int buttons, const QString& title, const QString& message,
                      const QString& expanderCaption, const QString& expanderText,
                      const QString& footer, QWidget* owner) override;
};

}  // namespace corvantis
