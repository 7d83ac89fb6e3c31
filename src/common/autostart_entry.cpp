#include "common/autostart_entry.h"

#include <glib.h>

#include <memory>

namespace corvantis {
namespace {

constexpr char kGroup[] = "Desktop Entry";
constexpr char kProgramKey[] = "X-Corvantis-Program";

struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace

QString AutostartFileName(const QString& valueName) {
  QString base;
  for (const QChar c : valueName.toLower()) {
    const bool plain =
        (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
    base += plain ? c : QChar(u'_');
  }
  // A name made of dots alone, or no name at all, still gives a file of its own.
  if (base.isEmpty() || base.startsWith(u'.')) base.prepend(QStringLiteral("corvantis-"));
  return base + QStringLiteral(".desktop");
}

QString QuoteExecArgument(const QString& argument) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
      quoted += u'\\';
    } else if (c == u'%') {
      quoted += u'%';
    }
    quoted += c;
  }
  quoted += u'"';
  return quoted;
}

std::optional<QByteArray> AutostartEntryText(const QString& programPath) {
  for (const QChar c : programPath) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
  }
  KeyFile file(g_key_file_new());
  // g_key_file_set_string applies the file's string escaping (a backslash, a
  // leading space), and the path holds no control character, so no value can
  // start a line or key of its own.
  g_key_file_set_string(file.get(), kGroup, "Type", "Application");
  g_key_file_set_string(file.get(), kGroup, "Name", "Corvantis");
  g_key_file_set_string(file.get(), kGroup, "Comment", "Optical drive utility");
  g_key_file_set_string(file.get(), kGroup, "Exec",
                        QuoteExecArgument(programPath).toUtf8().constData());
  g_key_file_set_boolean(file.get(), kGroup, "Terminal", FALSE);
  g_key_file_set_string(file.get(), kGroup, kProgramKey, programPath.toUtf8().constData());
  gsize length = 0;
  const GText data(g_key_file_to_data(file.get(), &length, nullptr));
  return QByteArray(data.get(), static_cast<qsizetype>(length));
}

std::optional<QString> AutostartEntryProgram(const QByteArray& entryText) {
  KeyFile file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), entryText.constData(),
                                 static_cast<gsize>(entryText.size()), G_KEY_FILE_NONE, nullptr)) {
    return std::nullopt;
  }
  const GText program(g_key_file_get_string(file.get(), kGroup, kProgramKey, nullptr));
  if (!program) return std::nullopt;
  return QString::fromUtf8(program.get());
}

}  // namespace corvantis
