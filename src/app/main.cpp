// The window program: one instance per user, the main window, the tray.
#include <QApplication>
#include <QSystemTrayIcon>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/corvantis_main.h"
#include "app/device_monitor.h"
#include "app/font_warmup.h"
#include "app/group_frame_style.h"
#include "app/label_editor_host.h"
#include "app/single_instance.h"
#include "app/terminate_requests.h"
#include "app/window_display.h"
#include "app/window_options.h"
#include "app/window_prompts.h"
#include "build_version.h"
#include "common/registry.h"
#include "common/system_helpers.h"
#include "common/user_file.h"
#include "common/wall_clock.h"
#include "drive/default_drive_host.h"
#include "drive/event_hook.h"
#include "hostdev/device_manager.h"
#include "update/update_settings.h"

using namespace corvantis;

namespace {

// With CORVANTIS_REPORT_FIRST_PAINT set, the moment the window is first painted
// goes to the error stream as "first-paint-epoch-ns N" (bench/window_startup.sh
// measures the start-up with it). Set to "quit", the program also ends right
// after that paint (for profiling the start alone).
class FirstPaintReporter final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      std::fprintf(stderr, "first-paint-epoch-ns %lld\n",
                   static_cast<long long>(std::chrono::nanoseconds(now).count()));
      watched->removeEventFilter(this);
      if (qEnvironmentVariable("CORVANTIS_REPORT_FIRST_PAINT") == QLatin1String("quit"))
        QMetaObject::invokeMethod(
            qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
    }
    return false;
  }
};

// Help and version; false when neither was asked for.
bool PrintHelpOrVersion(const WindowOptions& options) {
  if (options.help) {
    std::fputs(qPrintable(WindowHelpText()), stdout);
    return true;
  }
  if (options.version) {
    std::printf("corvantis %s\n", CORVANTIS_VERSION_TEXT);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Help and version need no display (ssh, a text console): the options are
  // read before the application object is made, which ends the process when
  // there is none. Qt's own options (-platform, -style) are known only to it,
  // so with a display a line that does not parse here is read again below.
  QStringList rawArguments;
  for (int i = 1; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
  QString error;
  if (const std::optional<WindowOptions> early = ParseWindowOptions(rawArguments, error)) {
    if (PrintHelpOrVersion(*early)) return 0;
  }
  const QString noDisplay = MissingDisplayReason();
  if (!noDisplay.isEmpty()) {
    if (!error.isEmpty()) {
      std::fprintf(stderr, "corvantis: %s\n", qPrintable(error));
      return 2;
    }
    std::fprintf(stderr, "corvantis: %s\n", qPrintable(noDisplay));
    return 1;
  }

  // The font configuration loads beside the display connection.
  const FontConfigWarmup fontWarmup;
  std::optional<DisplayOpenGuard> displayGuard(std::in_place);
  QApplication app(argc, argv);
  displayGuard.reset();
  DrawGroupFramesWithPainter();
  QApplication::setApplicationName(QString::fromLatin1(kShortTitle));
  // Ties the window to the installed desktop entry (menu icon, Wayland app id).
  QGuiApplication::setDesktopFileName(QStringLiteral("org.corvantis.Corvantis"));
  // The window lives in the tray while hidden; only Exit ends the program.
  QApplication::setQuitOnLastWindowClosed(false);

  error.clear();
  const std::optional<WindowOptions> options =
      ParseWindowOptions(QApplication::arguments().mid(1), error);
  if (!options) {
    std::fprintf(stderr, "corvantis: %s\n", qPrintable(error));
    return 2;
  }
  if (PrintHelpOrVersion(*options)) return 0;

  // A second start hands over to the running instance and ends, before it
  // touches a drive or a setting.
  SingleInstance instance(SingleInstance::DefaultSocketPath(QString::fromLatin1(kShortTitle)));
  switch (instance.Listen()) {
    case SingleInstance::ListenResult::Listening:
      break;
    case SingleInstance::ListenResult::OtherInstance:
      return instance.SendRestoreRequest() ? 0 : 1;
    case SingleInstance::ListenResult::Failed:
      std::fprintf(stderr, "corvantis: cannot watch for a second start (%s); going on\n",
                   qPrintable(instance.ErrorText()));
      break;
  }

  // Long drive waits (spin-up, erase) keep the window alive.
  SetEventHook([] { QCoreApplication::processEvents(); });

  std::vector<std::string> specs = VirtualDriveSpecsFromEnvironment();
  specs.insert(specs.end(), options->virtualDrives.begin(), options->virtualDrives.end());
  DriveHostSetup drives = MakeDefaultDriveHost(specs, SystemClock());

  MessageBoxPrompts prompts;
  MainWindowContext context;
  context.driveHost = drives.host.get();
  context.clock = &SystemClock();
  context.settings = &DefaultSettingsStore();
  context.wallClock = &DefaultWallClock();
  context.prompts = &prompts;
  context.documentsPath = GetMyDocumentsPath();
  context.executablePath = QApplication::applicationFilePath();
  // The window asks when it needs the answer (AskTrayLater), not before its
  // first paint.
  context.trayAvailable = false;
  context.deviceManagerFactory = [] { return std::make_unique<TDevMgr>(); };
  context.updateServers =
      ResolveUpdateServers(options->updateServer, options->mirrorServer, *context.settings);
  for (const QString& host : {context.updateServers.primary, context.updateServers.mirror}) {
    const QString problem = UpdateServerProblem(host);
    if (!problem.isEmpty()) {
      std::fprintf(stderr,
                   "corvantis: the update server \"%s\" from the environment or the settings is "
                   "refused: %s\n",
                   qPrintable(host), qPrintable(problem));
      return 2;
    }
  }

  for (const UnusableDrive& problem : drives.problems) {
    QString text = QStringLiteral("Virtual drive \"%1\": %2")
                       .arg(QString::fromStdString(problem.RootPath),
                            QString::fromStdString(problem.Problem.reason));
    if (!problem.Problem.fix.empty()) {
      text += QStringLiteral(" (%1)").arg(QString::fromStdString(problem.Problem.fix));
    }
    prompts.ShowError(text, nullptr);
  }
  TCorvantisMain window(context);
  // The label editor, made once with the window as its owner.
  GlyphringPreviewContext editorContext;
  editorContext.settings = context.settings;
  GlyphringEditorHost labelEditor(editorContext, &window);
  window.SetLabelEditor(&labelEditor);
  QObject::connect(&instance, &SingleInstance::RestoreRequested, &window,
                   &TCorvantisMain::OnRestoreRequest);
  std::unique_ptr<DeviceMonitor> monitor = MakeSystemDeviceMonitor();
  QObject::connect(monitor.get(), &DeviceMonitor::OpticalDrivesChanged, &window,
                   &TCorvantisMain::ScanDrives);
  FirstPaintReporter reporter;
  if (qEnvironmentVariableIsSet("CORVANTIS_REPORT_FIRST_PAINT"))
    window.installEventFilter(&reporter);
  window.AskTrayLater([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
  // Logout, shutdown or Ctrl-C: the window ends in good order (a burn stops
  // at a safe point, an erase is waited for).
  TerminateRequests terminateRequests;
  QObject::connect(&terminateRequests, &TerminateRequests::Requested, &window,
                   &TCorvantisMain::TerminateRequested);
  window.FormCreate();
  // A settings or history file that was refused (a link, a FIFO, too large)
  // shows in the status bar once the window is up; later ones follow.
  SetUserFileNoteSink([&window](const QString& text) {
    QMetaObject::invokeMethod(&window, [&window, text] { window.ShowStatus(text); },
                              Qt::QueuedConnection);
  });
  const int status = QApplication::exec();
  SetUserFileNoteSink(nullptr);
  return status;
}
