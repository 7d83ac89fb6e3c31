#pragma once

#include <QGuiApplication>

namespace corvantis::testing {

// The one QGuiApplication of a label test program (fonts need it), on the
// offscreen platform unless QT_QPA_PLATFORM names another. Never destroyed.
inline QGuiApplication& LabelTestApplication() {
  static int argc = 1;
  static char name[] = "corvantis-label-tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

// A font every Debian test machine has (fonts-dejavu-core).
inline constexpr const char* kTestFont = "DejaVu Sans";

}  // namespace corvantis::testing
