#pragma once

#include <QApplication>

namespace corvantis::testing {

// The one QApplication of a widget test program, created on first use on the
// offscreen platform (unless QT_QPA_PLATFORM names another). It is never
// destroyed: destroying it from an exit handler races Qt's own global cleanup.
inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "corvantis-tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace corvantis::testing
