#pragma once

#include "update/update_history.h"

#include <QString>

namespace corvantis {

// Where the update manager reports to and whom it asks. The window maps this
// onto its web message panel, status bar, message boxes, tray and countdown;
// the command-line tool onto its output. Everything runs on the thread of the
// update manager. The window-only parts have defaults that do nothing.
class UpdatePrompts {
 public:
  virtual ~UpdatePrompts() = default;

  // A new line of the web message panel.
  virtual void AddLine(const QString& line) = 0;
  // Replaces the panel's last line (download progress).
  virtual void ReplaceLastLine(const QString& line) = 0;
  // Status line text; empty clears it.
  virtual void ShowStatus(const QString& text) = 0;
  // The "New update found" box: OK (true) or Cancel (false).
  virtual bool AskNewUpdate(const QString& title, const QString& message,
                            const QString& expanderCaption, const QString& expanderText,
                            const QString& footer) = 0;
  // A yes/no question; true when the user agrees.
  virtual bool AskQuestion(const QString& text) = 0;
  virtual void ShowInformation(const QString& text) = 0;

  // Window side.
  virtual void ShowAlert(const QString& text) { (void)text; }
  virtual void ShowMasterMessage(const QString& text) { (void)text; }
  virtual void HideMasterMessage() {}
  // An interactive check starts: the web message panel shown and emptied, the
  // pages and the button column disabled.
  virtual void BeginInteractiveCheck() {}
  // Check Now and its tray twin; while a check runs the countdown is stopped.
  virtual void SetCheckControlsEnabled(bool enabled) { (void)enabled; }
  virtual void StopCountdown() {}
  // Starts the countdown again from the period of the current download mode.
  virtual void RestartCountdown() {}
  // The tray entries "&Download Updates" and "&Install Updates".
  virtual void SetUpdateEntries(const UpdateMenuState& state) { (void)state; }
  virtual bool IsMinimised() const { return false; }
  // 0: nothing waits; 3: an update waits for the user.
  virtual void SetTrayImage(int index) { (void)index; }
  // Closes the main window (with its close question) after the program's own
  // installer was started.
  virtual void CloseMainWindow() {}
  // Rescans the drives (an installer ran since the last check).
  virtual void RescanDrives() {}
};

// Prompts for runs with no one to ask: shows nothing and answers no.
class SilentUpdatePrompts final : public UpdatePrompts {
 public:
  void AddLine(const QString&) override {}
  void ReplaceLastLine(const QString&) override {}
  void ShowStatus(const QString&) override {}
  bool AskNewUpdate(const QString&, const QString&, const QString&, const QString&,
                    const QString&) override {
    return false;
  }
  bool AskQuestion(const QString&) override { return false; }
  void ShowInformation(const QString&) override {}
};

}  // namespace corvantis
