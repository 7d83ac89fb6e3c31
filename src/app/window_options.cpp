#include "app/window_options.h"

namespace corvantis {

std::optional<WindowOptions> ParseWindowOptions(const QStringList& arguments, QString& error) {
  WindowOptions options;
  const QString prefix = QStringLiteral("--virtual-drive=");
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (arg == u"-h" || arg == u"--help") {
      options.help = true;
    } else if (arg == u"--version") {
      options.version = true;
    } else if (arg == u"--virtual-drive" || arg.startsWith(prefix)) {
      QString spec;
      if (arg == u"--virtual-drive") {
        if (i + 1 == arguments.size()) {
          error = QStringLiteral(
              "--virtual-drive needs a virtual drive (a ready-made name or a description file)");
          return std::nullopt;
        }
        spec = arguments[++i];
      } else {
        spec = arg.mid(prefix.size());
      }
      if (spec.isEmpty()) {
        error = QStringLiteral("--virtual-drive needs a virtual drive, not an empty text");
        return std::nullopt;
      }
      options.virtualDrives.push_back(spec.toStdString());
    } else {
      error = QStringLiteral("unknown argument %1 (try --help)").arg(arg);
      return std::nullopt;
    }
  }
  return options;
}

QString WindowHelpText() {
  return QStringLiteral(
      "Usage: corvantis [OPTIONS]\n"
      "\n"
      "The Corvantis window: automatic updates, Glyphring labels and Nullsweep erasing\n"
      "for optical drives. Only one runs per user; starting it again brings the\n"
      "running one back from the tray.\n"
      "\n"
      "Options:\n"
      "  --virtual-drive SPEC  add a virtual drive: a ready-made name or a description\n"
      "                        file; may be given more than once\n"
      "  -h, --help            show this help and exit\n"
      "  --version             show the version and exit\n"
      "\n"
      "Environment:\n"
      "  CORVANTIS_VIRTUAL_DRIVES  virtual drives to add, separated by colons\n");
}

}  // namespace corvantis
