#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/corvantis_main.h"
#include "app/window_prompts.h"
#include "common/settings_store_linux.h"
#include "common/wall_clock.h"
#include "drive/clock.h"
#include "drive/default_drive_host.h"
#include "drive/virtual/virtual_drive_open.h"

namespace corvantis {

// A host of the named virtual drives, with a hand on each drive so a test can
// set faults and look at what the drive is doing.
struct HeldDrives {
  std::unique_ptr<DriveHost> host;
  std::vector<std::shared_ptr<virtualdrive::VirtualDrive>> drives;
};

inline HeldDrives HoldVirtualDrives(const std::vector<std::string>& specs, Clock& clock) {
  HeldDrives held;
  auto host = std::make_unique<CompositeDriveHost>(nullptr);
  for (const std::string& spec : specs) {
    auto opened = virtualdrive::OpenVirtualDrive(spec, clock);
    EXPECT_TRUE(opened) << opened.error;
    if (!opened) continue;
    HostDrive listing = VirtualDriveListing(*opened.drive);
    std::shared_ptr<virtualdrive::VirtualDrive> drive = std::move(opened.drive);
    held.drives.push_back(drive);
    EXPECT_TRUE(host->AddExtra(SharedExtraDrive(std::move(listing), drive)));
  }
  held.host = std::move(host);
  return held;
}

// Answers the window's questions and records its error boxes.
class RecordingPrompts final : public WindowPrompts {
 public:
  void ShowError(const QString& message, QWidget*) override { errors.push_back(message); }
  bool AskQuestion(const QString& message, QWidget*) override {
    questions.push_back(message);
    return answerFor ? answerFor(message) : answer;
  }
  void ShowInformation(const QString& message, QWidget*) override {
    information.push_back(message);
  }
  bool ShowTaskDialog(int, int, const QString& title, const QString& message, const QString&,
                      const QString&, const QString&, QWidget*) override {
    taskDialogs.push_back(title + QStringLiteral(": ") + message);
    if (onTaskDialog) onTaskDialog();
    return taskDialogAnswer;
  }
  std::vector<QString> errors;
  std::vector<QString> questions;
  std::vector<QString> information;
  std::vector<QString> taskDialogs;  // "title: message"
  std::function<void()> onTaskDialog;
  bool answer = true;
  std::function<bool(const QString&)> answerFor;  // in place of `answer`
  bool taskDialogAnswer = true;
};

// Settings in a temporary folder, virtual drives on a manual clock, a fixed
// wall clock, and a window made on demand.
class WindowFixture {
 public:
  WindowFixture()
      : settings_({home_.filePath("user.json"), home_.filePath("machine.json"),
                   home_.filePath("autostart")}),
        wallClock_(QDateTime(QDate(2026, 12, 16), QTime(9, 0, 0))) {}

  // Only the named virtual drives, none of this machine's.
  void UseDrives(const std::vector<std::string>& specs) {
    setup_ = MakeDriveHostWith(nullptr, specs, clock_);
  }

  // The same, keeping a hand on each drive.
  std::vector<std::shared_ptr<virtualdrive::VirtualDrive>> HoldDrives(
      const std::vector<std::string>& specs) {
    HeldDrives held = HoldVirtualDrives(specs, clock_);
    setup_.host = std::move(held.host);
    setup_.problems.clear();
    return held.drives;
  }

  // Lets events run until `done` holds or a few seconds passed.
  template <typename Done>
  static bool RunUntil(Done done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  std::unique_ptr<TCorvantisMain> MakeWindow(bool trayAvailable = true) {
    MainWindowContext context{setup_.host.get(),
                              &clock_,
                              &settings_,
                              &wallClock_,
                              &prompts_,
                              home_.filePath("Documents"),
                              QStringLiteral("/usr/bin/corvantis"),
                              trayAvailable,
                              {},
                              updateServers_,
                              httpClients_,
                              // The program's end and its notices are
                              // recorded, never carried out.
                              [this] { ++quits_; },
                              [this](const QString& text) { notices_.push_back(text); }};
    return std::make_unique<TCorvantisMain>(context);
  }

  QTemporaryDir home_;
  LinuxSettingsStore settings_;
  ManualWallClock wallClock_;
  ManualClock clock_;
  RecordingPrompts prompts_;
  // Unreachable by default: no test asks a real update server.
  UpdateServers updateServers_{QStringLiteral("127.0.0.1:1"), QStringLiteral("127.0.0.1:1")};
  HttpClientFactory httpClients_;
  int quits_ = 0;                 // the window ended the program's event loop
  std::vector<QString> notices_;  // lines for the error stream
  DriveHostSetup setup_ = MakeDriveHostWith(nullptr, {}, clock_);
};

}  // namespace corvantis
