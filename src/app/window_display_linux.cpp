#include <cstdlib>

#include "app/window_display.h"

namespace corvantis {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

QString MissingDisplayReason() {
  // A platform named by the user (offscreen, vnc, ...) is Qt's to judge.
  if (Set("QT_QPA_PLATFORM") || Set("WAYLAND_DISPLAY") || Set("DISPLAY")) return QString();
  return QStringLiteral(
      "there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
      "start it in a desktop session, or use corvantis-cli on a text console");
}

}  // namespace corvantis
