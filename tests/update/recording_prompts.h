/*
 * Stands in for the user interface in update tests: calls are stored in public fields or counted,
 * and questions get scripted answers. A test fills the answers before a check and reads the fields
 * afterwards. The PrintTo overloads let GoogleTest show Qt strings as text.
 */
#pragma once

#include "update/update_prompts.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <ostream>

// Readable failure messages for Qt texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
// The overloads sit in the namespace of the Qt types because GoogleTest finds PrintTo by
// argument-dependent lookup.
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '{';
  for (const QString& text : list) *out << '"' << text.toStdString() << "\", ";
  *out << '}';
}
QT_END_NAMESPACE

namespace corvantis::testing {

// Prompts that keep everything the update manager shows and answer its
// questions from a queue (OK when the queue is empty).
class RecordingPrompts final : public UpdatePrompts {
 public:
  void AddLine(const QString& line) override {
    lines.append(line);
    // Runs after the line is stored, so the callback already finds it in lines. Calling an unset
    // std::function would throw, hence the check.
    if (onLine) onLine(line);
  }
  void ReplaceLastLine(const QString& line) override {
    // last() needs a non-empty list, so a replacement with nothing before it is kept as a first
    // line.
    if (lines.isEmpty()) lines.append(line); else lines.last() = line;
    if (onLine) onLine(line);
  }
  void ShowStatus(const QString& text) override { statuses.append(text); }
  bool AskNewUpdate(const QString& title, const QString& message, const QString& caption,
                    const QString& expander, const QString& footer) override {
    questions.append(title + u'|' + message + u'|' + caption + u'|' + expander + u'|' + footer);
    return Answer();
  }
  bool AskQuestion(const QString& text) override {
    questions.append(text);
    return Answer();
  }
  void ShowInformation(const QString& text) override { information.append(text); }
  void ShowAlert(const QString& text) override { alerts.append(text); }
  void SetUpdateEntries(const UpdateMenuState& state) override { entries = state; }
  bool IsMinimised() const override { return minimised; }
  void SetTrayImage(int index) override { trayImage = index; }
  void RestartCountdown() override { ++countdownRestarts; }
  void CloseMainWindow() override { ++closeRequests; }
  void RescanDrives() override { ++rescans; }
  void ShowMasterMessage(const QString& text) override { masterMessages.append(text); }
  void BeginInteractiveCheck() override { ++interactiveStarts; }
  void SetCheckControlsEnabled(bool enabled) override {
    checkControls.append(enabled ? "enabled" : "disabled");
  }

  // Both kinds of question draw on the same queue, oldest answer first: with {false} queued, the
  // first question is refused and later ones are accepted.
  bool Answer() {
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  QStringList lines, statuses, questions, information, alerts, masterMessages, checkControls;
  std::deque<bool> answers;
  std::function<void(const QString&)> onLine;
  UpdateMenuState entries;
  bool minimised = false;
  // Stays at -1 until SetTrayImage is called, so a test can tell that the tray was left alone.
  int trayImage = -1;
  int countdownRestarts = 0;
  int closeRequests = 0;
  int rescans = 0;
  int interactiveStarts = 0;
};

}  // namespace corvantis::testing
