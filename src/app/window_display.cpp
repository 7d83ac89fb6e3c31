#include "app/window_display.h"

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace corvantis {
namespace {

QtMessageHandler g_previous = nullptr;
QStringList g_held;         // the platform's warnings, in order
QString g_firstPlatformLine;  // the first of them: what went wrong

bool FromPlatform(const QMessageLogContext& context) {
  return context.category != nullptr && QByteArray(context.category).startsWith("qt.qpa");
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Qt's text runs over several lines and ends in an abort; one line and a
    // plain failure say the same.
    QString reason = g_firstPlatformLine.isEmpty() ? text.section(u'\n', 0, 0) : g_firstPlatformLine;
    std::fprintf(stderr, "corvantis: the window cannot be shown: %s\n",
                 reason.simplified().toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (FromPlatform(context) && type != QtDebugMsg) {
    if (g_firstPlatformLine.isEmpty()) g_firstPlatformLine = text;
    g_held << qFormatLogMessage(type, context, text);
    return;
  }
  if (g_previous != nullptr) {
    g_previous(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
  }
}

}  // namespace

DisplayOpenGuard::DisplayOpenGuard() {
  g_held.clear();
  g_firstPlatformLine.clear();
  g_previous = qInstallMessageHandler(OnMessage);
}

DisplayOpenGuard::~DisplayOpenGuard() {
  qInstallMessageHandler(g_previous);
  g_previous = nullptr;
  // The object was made: what the platform said is news, not a failure.
  for (const QString& line : g_held) std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  g_held.clear();
}

}  // namespace corvantis
