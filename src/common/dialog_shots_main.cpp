// corvantis-dialog-shots: writes a PNG of each message box and of the label
// editor's two notices for review.
//
//   corvantis-dialog-shots [OUTPUT_FOLDER] [--scale FACTOR] [--language LANGID]
//
// --language takes a Windows language identifier (1031 German, 2052 simplified
// Chinese, ...) and shows the notices in that language.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise, so it
// needs no display. Each box is opened by the same call the program uses,
// captured once it is on screen, and closed again.

#include "common/message_boxes.h"
#include "common/registry.h"
#include "label/editor/glyphring_warning.h"
#include "label/label_language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using corvantis::AskQuestion;
using corvantis::ShowError;
using corvantis::ShowInformation;
using corvantis::ShowTaskDialog;
using corvantis::ShowWarning;

const char kReleaseNote[] =
    "Corvantis 1.4.2\n"
    "\t- Glyphring: labels on DVD+R DL discs\n"
    "\t- Nullsweep: full erase of BD-RE in one pass\n"
    "\t- Fixed: drives on USB hubs were listed twice\n"
    "Firmware 2.07 for the drive in D:\n"
    "\t- Faster label burns on 8x DVD-R media";

struct Shot {
  const char* file;
  bool openDetails;
  std::function<void()> show;
};

}  // namespace

int main(int argc, char** argv) {
  QString folder = QStringLiteral(".");
  QByteArray scale;
  int language = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      scale = argv[++i];
    } else if (std::strcmp(argv[i], "--language") == 0 && i + 1 < argc) {
      language = std::atoi(argv[++i]);
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: %s [OUTPUT_FOLDER] [--scale FACTOR] [--language LANGID]\n",
                   argv[0]);
      return 2;
    } else {
      folder = QString::fromLocal8Bit(argv[i]);
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!scale.isEmpty()) qputenv("QT_SCALE_FACTOR", scale);
  QApplication app(argc, argv);
  corvantis::SelectLanguage(language);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
    return 1;
  }

  const Shot shots[] = {
      {"warning.png", false,
       [] { ShowWarning("The disc in drive D: is not blank. Erase it first with Nullsweep."); }},
      {"question.png", false, [] { AskQuestion("Do you want to close Corvantis ?"); }},
      {"information.png", false,
       [] { ShowInformation("The firmware of drive D: is up to date."); }},
      {"error.png", false,
       [] {
         ShowError(
             "The drive refused the erase command. Close every program that uses drive D: "
             "and try again; if this keeps happening, update the drive's firmware.");
       }},
      {"task.png", false,
       [] {
         ShowTaskDialog(2, 3, "New update found",
                        "Corvantis 1.4.2 is available. Do you want to download it now?",
                        "View release note", kReleaseNote,
                        "Tell us what you think: feedback@corvantis.example");
       }},
      {"task-details.png", true,
       [] {
         ShowTaskDialog(2, 3, "New update found",
                        "Corvantis 1.4.2 is available. Do you want to download it now?",
                        "View release note", kReleaseNote,
                        "Tell us what you think: feedback@corvantis.example");
       }},
      // The notices only write their flag when OK is pressed with the tick.
      {"glyphring-copy-notice.png", false,
       [] {
         corvantis::TGlyphringWarning notice(corvantis::DefaultSettingsStore());
         notice.SetKind(corvantis::NoticeKind::CopyDisc);
         notice.exec();
       }},
      {"glyphring-close-notice.png", false,
       [] {
         corvantis::TGlyphringWarning notice(corvantis::DefaultSettingsStore());
         notice.SetKind(corvantis::NoticeKind::CloseDisc);
         notice.exec();
       }},
  };

  int failures = 0;
  for (const Shot& shot : shots) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(shot.file));
    // Runs inside the box's modal loop, once the box is up.
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (box == nullptr) {
        ++failures;
        return;
      }
      if (shot.openDetails) {
        if (auto* arrow = box->findChild<QAbstractButton*>("imgExpand")) arrow->click();
      }
      if (!box->grab().save(path)) ++failures;
      std::printf("%s\n", qPrintable(path));
      box->close();
    });
    shot.show();
  }
  return failures == 0 ? 0 : 1;
}
