#include "update/ini_document.h"

#include <glib.h>

namespace corvantis {
namespace {

QString FromGlib(gchar* text) {
  QString result = QString::fromUtf8(text);
  g_free(text);
  return result;
}

bool HasLineBreak(const QString& text) {
  return text.contains(u'\n') || text.contains(u'\r');
}

// Key names of this document are plain words; anything that would change the line
// structure or read as a locale suffix or assignment is refused.
bool IsValidKeyName(const QString& key) {
  if (key.isEmpty() || key.front().isSpace() || key.back().isSpace()) return false;
  for (const QChar c : key) {
    if (c.category() == QChar::Other_Control || c == u'=' || c == u'[' || c == u']') return false;
  }
  return true;
}

bool IsControl(char16_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// Characters a section name cannot hold in the file: the brackets that end
// the name and control characters (GLib refuses those, and a line break would
// end the line). They are written as '%' and two upper-case hex digits.
bool IsEscapedInSection(char16_t c) {
  return c == u'[' || c == u']' || IsControl(c);
}

int HexValue(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;  // lower case is no escape of ours
}

// The character that `text` escapes at `at` ("%5B" and the like), or -1. Only
// the escapes EscapeSectionName writes count; any other '%' is a plain '%'.
int EscapedAt(const QString& text, qsizetype at) {
  if (at + 2 >= text.size()) return -1;
  if (text[at] != u'%') return -1;
  const int high = HexValue(text[at + 1]);
  const int low = HexValue(text[at + 2]);
  if (high < 0 || low < 0) return -1;
  const char16_t c = static_cast<char16_t>(high * 16 + low);
  return c == u'%' || IsEscapedInSection(c) ? c : -1;
}

}  // namespace

QString IniDocument::EscapeSectionName(const QString& section) {
  QString escaped;
  escaped.reserve(section.size());
  for (qsizetype i = 0; i < section.size(); ++i) {
    const char16_t c = section[i].unicode();
    // A '%' is escaped only where it would otherwise read as an escape, so
    // names without brackets or control characters stay as they are.
    if (IsEscapedInSection(c) || (c == u'%' && EscapedAt(section, i) >= 0)) {
      escaped += QStringLiteral("%%1").arg(static_cast<int>(c), 2, 16, QChar(u'0')).toUpper();
    } else {
      escaped += QChar(c);
    }
  }
  return escaped;
}

QString IniDocument::UnescapeSectionName(const QString& name) {
  QString plain;
  plain.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    const int c = EscapedAt(name, i);
    if (c >= 0) {
      plain += QChar(static_cast<char16_t>(c));
      i += 2;
    } else {
      plain += name[i];
    }
  }
  return plain;
}

struct IniDocument::Handle {
  GKeyFile* file = g_key_file_new();
  ~Handle() { g_key_file_free(file); }
};

IniDocument::IniDocument() : handle_(std::make_unique<Handle>()) {}
IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

bool IniDocument::Parse(const QByteArray& text) {
  auto parsed = std::make_unique<Handle>();
  GError* error = nullptr;
  const bool ok =
      g_key_file_load_from_data(parsed->file, text.constData(), static_cast<gsize>(text.size()),
                                G_KEY_FILE_KEEP_COMMENTS, &error);
  if (error != nullptr) g_error_free(error);
  handle_ = ok ? std::move(parsed) : std::make_unique<Handle>();
  return ok;
}

QByteArray IniDocument::ToText() const {
  gsize length = 0;
  gchar* data = g_key_file_to_data(handle_->file, &length, nullptr);
  QByteArray text(data, static_cast<qsizetype>(length));
  g_free(data);
  return text;
}

QList<QByteArray> IniDocument::FileGroups(const QString& section) const {
  QList<QByteArray> found;
  gsize count = 0;
  gchar** groups = g_key_file_get_groups(handle_->file, &count);
  for (gsize i = 0; i < count; ++i) {
    if (UnescapeSectionName(QString::fromUtf8(groups[i])) == section) found.append(groups[i]);
  }
  g_strfreev(groups);
  return found;
}

QByteArray IniDocument::FileGroup(const QString& section) const {
  const QList<QByteArray> found = FileGroups(section);
  return found.isEmpty() ? EscapeSectionName(section).toUtf8() : found.front();
}

QStringList IniDocument::Sections() const {
  gsize count = 0;
  gchar** groups = g_key_file_get_groups(handle_->file, &count);
  QStringList sections;
  sections.reserve(static_cast<qsizetype>(count));
  for (gsize i = 0; i < count; ++i) {
    const QString section = UnescapeSectionName(QString::fromUtf8(groups[i]));
    // Two names in the file that mean the same section read as the first.
    if (!sections.contains(section)) sections.append(section);
  }
  g_strfreev(groups);
  return sections;
}

bool IniDocument::HasSection(const QString& section) const {
  return !FileGroups(section).isEmpty();
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
  gchar* value = g_key_file_get_value(handle_->file, FileGroup(section).constData(),
                                      key.toUtf8().constData(), nullptr);
  if (value == nullptr) return std::nullopt;
  return FromGlib(value);
}

bool IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
  if (!IsValidSectionName(section) || !IsValidKeyName(key) || HasLineBreak(value)) return false;
  // A NUL would end the value early; drop it rather than lose the rest.
  QByteArray bytes = value.toUtf8();
  bytes.replace('\0', QByteArray());
  g_key_file_set_value(handle_->file, FileGroup(section).constData(), key.toUtf8().constData(),
                       bytes.constData());
  return true;
}

void IniDocument::RemoveSection(const QString& section) {
  for (const QByteArray& group : FileGroups(section)) {
    g_key_file_remove_group(handle_->file, group.constData(), nullptr);
  }
}

bool IniDocument::IsValidSectionName(const QString& section) {
  return !section.isEmpty();
}

}  // namespace corvantis
