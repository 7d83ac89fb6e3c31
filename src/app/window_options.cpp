#include "app/window_options.h"

#include "update/update_settings.h"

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
    } else if (arg == u"--update-server" || arg == u"--mirror-server" ||
               arg.startsWith(u"--update-server=") || arg.startsWith(u"--mirror-server=")) {
      const bool mirror = arg.startsWith(u"--mirror-server");
      const QString name = mirror ? QStringLiteral("--mirror-server") : QStringLiteral("--update-server");
      QString host;
      if (arg == name) {
        if (i + 1 == arguments.size()) {
          error = name + QStringLiteral(" needs HOST or HOST:PORT");
          return std::nullopt;
        }
        host = arguments[++i];
      } else {
        host = arg.mid(name.size() + 1);
      }
      const QString problem = UpdateServerProblem(host);
      if (!problem.isEmpty()) {
        error = QStringLiteral("%1 \"%2\": %3").arg(name, host, problem);
        return std::nullopt;
      }
      (mirror ? options.mirrorServer : options.updateServer) = host;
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
      "  --update-server HOST[:PORT]\n"
      "                        ask this update server first (plain HTTP)\n"
      "  --mirror-server HOST[:PORT]\n"
      "                        ask this server when the first one does not answer\n"
      "  -h, --help            show this help and exit\n"
      "  --version             show the version and exit\n"
      "\n"
      "Environment:\n"
      "  CORVANTIS_VIRTUAL_DRIVES  virtual drives to add, separated by colons\n"
      "  CORVANTIS_UPDATE_SERVER   the update server, when --update-server is not given\n"
      "  CORVANTIS_MIRROR_SERVER   the mirror server, when --mirror-server is not given\n");
}

}  // namespace corvantis
