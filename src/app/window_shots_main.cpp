// Writes a picture of each page of the main window, of the tray menu, of the
// "Drives ..." menu, and of an update check (the web panel while it runs, the
// "New update found" box and the available-update dialog after it, against
// canned answers), for review without a desktop:
//   QT_QPA_PLATFORM=offscreen corvantis-window-shots OUTDIR [VIRTUAL-DRIVE...]
// The window runs on the named virtual drives (default: dvdr and plain-dvdr),
// on settings in a temporary folder, as on a first run.
//
// Then the label editor on a virtual DVD-R, a CD-R of dye class 1 and one of
// dye class 2, in English, German and Russian, at scale 1 and 2
// (editor-<disc>-<language>-<scale>x.png). The language is chosen once per
// process, so each language and scale is drawn by a run of this program of its
// own:
//   corvantis-window-shots --label-editor LANGUAGE-ID OUTDIR
#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <QUrl>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <memory>
#include <string>

#include "app/group_frame_style.h"
#include "app/available_updates_dialog.h"
#include "app/corvantis_main.h"
#include "app/desktop_alert.h"
#include "app/update_page.h"
#include "app/window_prompts.h"
#include "common/message_boxes.h"
#include "common/settings_store_linux.h"
#include "common/task_message_dialog.h"
#include "common/wall_clock.h"
#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/default_drive_host.h"
#include "drive/virtual/virtual_drive.h"
#include "drive/virtual/virtual_drive_open.h"
#include "label/burn_worker.h"
#include "label/editor/glyphring_preview.h"
#include "label/label_disc_check.h"
#include "label/label_language.h"

using namespace corvantis;

namespace {

bool Save(QWidget* widget, const QString& path);

// Answers of an update server that has a newer program and newer firmware for
// every drive; files are a few bytes.
class CannedHttpClient final : public HttpClient {
 public:
  HttpResult Get(const QUrl& url) override {
    HttpResult result;
    result.status = 200;
    const bool program = url.path().contains(u"AppDownload");
    result.body =
        program ? QByteArray("<span>APP_LINK=http://updates.invalid/files/CorvantisSetup</span>"
                             "<span>APP_NAME=CorvantisSetup</span><span>APP_VER=9.9.9</span>"
                             "<span>APP_DESCRIPTION_1=Faster drive scans.\n</span>"
                             "<span>APP_DESCRIPTION_2=Erase shows the time left.</span>")
                : QByteArray("<span>APP_LINK=http://updates.invalid/files/Flash</span>"
                             "<span>APP_NAME=DvdrFlash</span><span>APP_VER=1.01</span>"
                             "<span>APP_DESCRIPTION_1=Reads more DVD+R DL discs.</span>");
    result.received = result.body.size();
    return result;
  }
  HttpResult PostEmptyForm(const QUrl& url) override { return Get(url); }
  HttpResult Download(const QUrl&, const HttpSink& sink, const HttpProgress& progress) override {
    const QByteArray bytes = "MZ canned installer";
    HttpResult result;
    result.status = 200;
    result.announced = bytes.size();
    progress(bytes.size(), bytes.size());
    if (!sink(bytes)) result.failure = HttpFailure::WriteFailed;
    result.received = bytes.size();
    return result;
  }
  void SetCancelCheck(std::function<bool()>) override {}
};

class NoPrompts final : public WindowPrompts {
 public:
  // During an update check: pictures of the window and of the first "New update
  // found" box; every such box is answered Cancel.
  QWidget* window = nullptr;
  QDir out;
  bool ok = true;
  int taskDialogs = 0;

  void ShowError(const QString& message, QWidget*) override {
    std::fprintf(stderr, "error box: %s\n", qPrintable(message));
  }
  bool AskQuestion(const QString&, QWidget*) override { return true; }
  void ShowInformation(const QString& message, QWidget*) override {
    std::fprintf(stderr, "information box: %s\n", qPrintable(message));
  }
  bool ShowTaskDialog(int icon, int buttons, const QString& title, const QString& message,
                      const QString& expanderCaption, const QString& expanderText,
                      const QString& footer, QWidget* owner) override {
    if (taskDialogs++ > 0 || window == nullptr) return false;
    QApplication::processEvents();
    ok = Save(window, out.filePath("update-check-web-panel.png")) && ok;
    TTaskMessageDialog box(owner);
    box.SetIconKind(icon);
    box.SetButtons(buttons);
    box.SetTitle(title, kMessageFontName, kMessageFontSize);
    box.SetMasterMessage(message, kMessageFontName, kMessageFontSize);
    box.SetFooterMessage(footer, kMessageFontName, kMessageFontSize);
    box.SetExpandControlMessage(expanderCaption, kMessageFontName, kMessageFontSize);
    box.SetExpandText(expanderText, kMessageFontName, kMessageFontSize);
    box.show();
    QApplication::processEvents();
    ok = Save(&box, out.filePath("update-new-update-found.png")) && ok;
    box.close();
    return false;
  }
};

bool Save(QWidget* widget, const QString& path) {
  const bool saved = widget->grab().save(path);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

// The editor's boxes, written to the error stream instead.
class NoEditorPrompts final : public GlyphringPrompts {
 public:
  bool AskQuestion(const QString& text, QWidget*) override {
    std::fprintf(stderr, "question box: %s\n", qPrintable(text));
    return true;
  }
  void ShowError(const QString& text, QWidget*) override {
    std::fprintf(stderr, "error box: %s\n", qPrintable(text));
  }
  void ShowWarning(const QString& text, QWidget*) override {
    std::fprintf(stderr, "warning box: %s\n", qPrintable(text));
  }
  void ShowNotice(int, QWidget*) override {}
  QString OpenPicture(QWidget*) override { return QString(); }
};

struct EditorShot {
  const char* drive;  // ready-made virtual drive
  const char* text;
  bool circle;
  int repeat;  // 0: no repeat
};

// Stands in for the burn runner in the pictures: the editor in the middle of
// a burn, with the status and progress the worker posts during the burn wait.
class ShotBurner final : public GlyphringBurner {
 public:
  bool Start(const GlyphringBurnRequest& request, TGlyphringPreview& editor) override {
    const int rows = request.bitmap.height();
    editor.SetStatusText(LabelText(burn_text::kBurning) +
                         QString::fromStdString(burn_text::ElapsedSuffix(83)));
    editor.SetProgress(rows * 2 / 5, rows + 1);
    return true;
  }
  void RequestStop() override {}
};

// One language at the scale this process runs at: the editor opened as the
// Glyphring page opens it, on each of the three discs.
int LabelEditorShots(int languageId, const QDir& out) {
  SelectLanguage(languageId);
  const QString language = LabelLanguageCode(SelectedStringBase()).isEmpty()
                               ? QStringLiteral("en")
                               : LabelLanguageCode(SelectedStringBase());
  const int scale = qRound(qApp->devicePixelRatio());
  const EditorShot shots[] = {
      {"dvdr", "Holiday photos 2026", false, 0},
      {"cdr-dye1", "Corvantis", false, 3},
      {"cdr-dye2", "Backup - December", true, 0},
  };
  QTemporaryDir home;
  LinuxSettingsStore settings(
      {home.filePath("user.json"), home.filePath("machine.json"), home.filePath("autostart")});
  NoEditorPrompts prompts;
  bool ok = true;
  for (const EditorShot& shot : shots) {
    ManualClock clock;
    auto opened = virtualdrive::OpenVirtualDrive(shot.drive, clock);
    if (!opened) {
      std::fprintf(stderr, "%s: %s\n", shot.drive, opened.error.c_str());
      ok = false;
      continue;
    }
    HostDrive listing = VirtualDriveListing(*opened.drive);
    std::shared_ptr<virtualdrive::VirtualDrive> drive(std::move(opened.drive));
    CompositeDriveHost host(nullptr);
    host.AddExtra(SharedExtraDrive(std::move(listing), drive));
    AtapiDevice master(clock), label(clock), poll(clock);
    master.DiscoverDrives(host);
    label.CopyFrom(master);
    poll.CopyFrom(master);
    if (!label.SelectDrive(0) || !poll.SelectDrive(0)) {
      std::fprintf(stderr, "%s: the drive could not be opened\n", shot.drive);
      ok = false;
      continue;
    }
    poll.CloseDrive();
    LabelDiscInfo drives;
    drives.Drive = &label;
    drives.PollDrive = &poll;
    const LabelDiscCheck check = CheckLabelDisc(label, drives);
    if (!check.Accepted()) {
      std::fprintf(stderr, "%s: %s\n", shot.drive, check.errorText.c_str());
      ok = false;
      continue;
    }
    ShotBurner burner;
    GlyphringPreviewContext context;
    context.settings = &settings;
    context.prompts = &prompts;
    context.burner = &burner;
    context.ctrlHeld = [] { return false; };
    TGlyphringPreview editor(context);
    editor.BurnButton()->setEnabled(true);
    editor.TextEdit()->clear();
    editor.ApplyDisc(&check.record, false);
    editor.show();
    editor.TextEdit()->setText(QString::fromLatin1(shot.text));
    if (shot.circle) editor.CircleButton()->click();
    if (shot.repeat > 0) {
      editor.RepeatButton()->click();
      editor.RepeatEdit()->setText(QString::number(shot.repeat));
    }
    editor.FlushRedraw();
    QApplication::processEvents();
    editor.DetectDiscTimer().stop();
    ok = Save(&editor, out.filePath(QStringLiteral("editor-%1-%2-%3x.png")
                                        .arg(QString::fromLatin1(shot.drive), language)
                                        .arg(scale))) &&
         ok;
    if (std::string(shot.drive) == "dvdr") {
      editor.BurnButton()->click();
      QApplication::processEvents();
      ok = Save(&editor, out.filePath(QStringLiteral("editor-burning-%1-%2-%3x.png")
                                          .arg(QString::fromLatin1(shot.drive), language)
                                          .arg(scale))) &&
           ok;
      editor.WorkerDone(1098);
    }
    editor.hide();
  }
  return ok ? 0 : 1;
}

// Runs this program once per language and scale for the editor's pictures.
bool RunLabelEditorShots(const QDir& out) {
  bool ok = true;
  for (int languageId : {1033, 1031, 1049}) {
    for (int scale : {1, 2}) {
      QProcess run;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
      run.setProcessEnvironment(environment);
      run.setProcessChannelMode(QProcess::ForwardedChannels);
      run.start(QApplication::applicationFilePath(),
                {QStringLiteral("--label-editor"), QString::number(languageId), out.path()});
      if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit ||
          run.exitCode() != 0) {
        std::fprintf(stderr, "the label editor pictures for language %d at scale %d failed\n",
                     languageId, scale);
        ok = false;
      }
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  DrawGroupFramesWithPainter();
  const QStringList args = QApplication::arguments().mid(1);
  if (args.size() == 3 && args[0] == QStringLiteral("--label-editor")) {
    const QDir editorOut(args[2]);
    if (!QDir().mkpath(editorOut.path())) return 1;
    return LabelEditorShots(args[1].toInt(), editorOut);
  }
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
                            {QStringLiteral("updates.invalid"), QStringLiteral("mirror.invalid")},
                            [] { return std::make_unique<CannedHttpClient>(); },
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

  // An update check from the update page, answered Cancel; then the
  // available-update dialog after downloading the program's item again.
  window.cmdFuncClick(1);
  prompts.window = &window;
  prompts.out = out;
  window.Updates().cmdCheckNowClick();
  ok = prompts.ok && ok;
  {
    TViewAvailableUpdate dialog(window.Updates().DialogContext(), &window);
    dialog.show();
    dialog.List()->setCurrentItem(dialog.List()->topLevelItem(0));
    dialog.mnuDownloadAgainClick();
    QApplication::processEvents();
    ok = Save(&dialog, out.filePath("available-updates.png")) && ok;
  }
  ok = RunLabelEditorShots(out) && ok;
  return ok ? 0 : 1;
}
