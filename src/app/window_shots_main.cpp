// Writes a picture of each page of the main window, of the tray menu and of the
// "Drives ..." menu, for review without a desktop:
//   QT_QPA_PLATFORM=offscreen corvantis-window-shots OUTDIR [VIRTUAL-DRIVE...]
// The window runs on the named virtual drives (default: dvdr and plain-dvdr),
// on settings in a temporary folder, as on a first run.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

#include "app/corvantis_main.h"
#include "app/desktop_alert.h"
#include "app/window_prompts.h"
#include "common/settings_store_linux.h"
#include "common/wall_clock.h"
#include "drive/default_drive_host.h"

using namespace corvantis;

namespace {

class NoPrompts final : public WindowPrompts {
 public:
  void ShowError(const QString& message, QWidget*) override {
    std::fprintf(stderr, "error box: %s\n", qPrintable(message));
  }
  bool AskQuestion(const QString&, QWidget*) override { return true; }
  void ShowInformation(const QString& message, QWidget*) override {
    std::fprintf(stderr, "information box: %s\n", qPrintable(message));
  }
  bool ShowTaskDialog(int, int, const QString&, const QString&, const QString&, const QString&,
                      const QString&, QWidget*) override {
    return true;
  }
};

bool Save(QWidget* widget, const QString& path) {
  const bool saved = widget->grab().save(path);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments().mid(1);
  if (args.isEmpty()) {
    std::fputs("usage: corvantis-window-shots OUTDIR [VIRTUAL-DRIVE...]\n", stderr);
    return 2;
  }
  const QDir out(args[0]);
  if (!QDir().mkpath(out.path())) return 1;
  std::vector<std::string> specs;
  for (qsizetype i = 1; i < args.size(); ++i) specs.push_back(args[i].toStdString());
  if (specs.empty()) specs = {"dvdr", "plain-dvdr"};

  QTemporaryDir home;
  LinuxSettingsStore settings(
      {home.filePath("user.json"), home.filePath("machine.json"), home.filePath("autostart")});
  DriveHostSetup drives = MakeDriveHostWith(nullptr, specs, SystemClock());
  NoPrompts prompts;
  MainWindowContext context{drives.host.get(),
                            &SystemClock(),
                            &settings,
                            &DefaultWallClock(),
                            &prompts,
                            home.path(),
                            QStringLiteral("/usr/bin/corvantis"),
                            false,
                            {},
                            {},
                            {}};
  TCorvantisMain window(context);
  window.FormCreate();

  bool ok = true;
  const char* names[] = {"page0-updates", "page1-glyphring", "page2-erase", "page3-properties"};
  for (int page = 0; page < 4; ++page) {
    window.cmdFuncClick(page + 1);
    if (page == 1) window.DetectDiscTick();
    QApplication::processEvents();
    ok = Save(&window, out.filePath(QString::fromLatin1(names[page]) + ".png")) && ok;
  }
  window.ShowAlert(
      QStringLiteral("Corvantis is launched, please click the tray icon to check "
                     "your settings."));
  ok = Save(window.Alert(), out.filePath("alert.png")) && ok;
  window.TrayMenu()->adjustSize();
  ok = Save(window.TrayMenu(), out.filePath("tray-menu.png")) && ok;
  window.DrivesMenu()->adjustSize();
  ok = Save(window.DrivesMenu(), out.filePath("drives-menu.png")) && ok;
  return ok ? 0 : 1;
}
