#include "common/message_boxes.h"

#include "common/task_message_dialog.h"

#include <QCoreApplication>

namespace corvantis {
namespace {

using PresetCall = void (TTaskMessageDialog::*)(const QString&, const QString&, const QString&,
                                                const QString&, const QString&);

int ShowPreset(PresetCall preset, const QString& title, const QString& message, QWidget* owner) {
  TTaskMessageDialog dialog(owner);
  (dialog.*preset)(title, message, QString(), QString(), QString());
  dialog.exec();
  return dialog.GetResult();
}

}  // namespace

void ShowWarning(const QString& message, QWidget* owner) {
  ShowPreset(&TTaskMessageDialog::PresetWarning, QStringLiteral("Warning"), message, owner);
}

bool AskQuestion(const QString& message, QWidget* owner) {
  return ShowPreset(&TTaskMessageDialog::PresetQuestion, QStringLiteral("Question"), message,
                    owner) == kTaskDialogResultOk;
}

void ShowInformation(const QString& message, QWidget* owner) {
  ShowPreset(&TTaskMessageDialog::PresetInformation, QStringLiteral("Information"), message, owner);
}

void ShowError(const QString& message, QWidget* owner) {
  ShowPreset(&TTaskMessageDialog::PresetError, QStringLiteral("Error"), message, owner);
}

bool ShowTaskDialog(int icon, int buttons, const QString& title, const QString& message,
                    const QString& expanderCaption, const QString& expanderText,
                    const QString& footer, QWidget* owner) {
  int result = kTaskDialogResultOk;
  {
    TTaskMessageDialog dialog(owner);
    dialog.SetIconKind(icon);
    dialog.SetButtons(buttons);
    dialog.SetTitle(title, kMessageFontName, kMessageFontSize);
    dialog.SetMasterMessage(message, kMessageFontName, kMessageFontSize);
    dialog.SetFooterMessage(footer, kMessageFontName, kMessageFontSize);
    dialog.SetExpandControlMessage(expanderCaption, kMessageFontName, kMessageFontSize);
    dialog.SetExpandText(expanderText, kMessageFontName, kMessageFontSize);
    dialog.exec();
    result = dialog.GetResult();
  }
  QCoreApplication::processEvents();
  return result == kTaskDialogResultOk;
}

}  // namespace corvantis
