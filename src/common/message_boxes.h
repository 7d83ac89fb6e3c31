#pragma once

#include <QString>

class QWidget;

namespace corvantis {

// The program's modal message boxes. Each builds a TTaskMessageDialog owned by
// `owner` (or by nobody), shows it centred on the screen, waits until it is
// closed and destroys it. Empty texts hide their part of the box.

void ShowWarning(const QString& message, QWidget* owner = nullptr);
// Warning picture, OK and Cancel. True unless Cancel was pressed: a box closed in
// any other way reads as OK.
bool AskQuestion(const QString& message, QWidget* owner = nullptr);
void ShowInformation(const QString& message, QWidget* owner = nullptr);
void ShowError(const QString& message, QWidget* owner = nullptr);

// The general box: `icon` and `buttons` are TaskDialogIcon and TaskDialogButtons
// codes (see TTaskMessageDialog). Returns whether the answer was OK. Lets pending
// events run once afterwards, so the window below repaints before the caller
// goes on.
bool ShowTaskDialog(int icon, int buttons, const QString& title, const QString& message,
                    const QString& expanderCaption, const QString& expanderText,
                    const QString& footer, QWidget* owner = nullptr);

}  // namespace corvantis
