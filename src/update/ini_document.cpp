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

}  // namespace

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

QStringList IniDocument::Sections() const {
  gsize count = 0;
  gchar** groups = g_key_file_get_groups(handle_->file, &count);
  QStringList sections;
  sections.reserve(static_cast<qsizetype>(count));
  for (gsize i = 0; i < count; ++i) sections.append(QString::fromUtf8(groups[i]));
  g_strfreev(groups);
  return sections;
}

bool IniDocument::HasSection(const QString& section) const {
  return g_key_file_has_group(handle_->file, section.toUtf8().constData());
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
  gchar* value = g_key_file_get_value(handle_->file, section.toUtf8().constData(),
                                      key.toUtf8().constData(), nullptr);
  if (value == nullptr) return std::nullopt;
  return FromGlib(value);
}

bool IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
  if (!IsValidSectionName(section) || !IsValidKeyName(key) || HasLineBreak(value)) return false;
  // A NUL would end the value early; drop it rather than lose the rest.
  QByteArray bytes = value.toUtf8();
  bytes.replace('\0', QByteArray());
  g_key_file_set_value(handle_->file, section.toUtf8().constData(), key.toUtf8().constData(),
                       bytes.constData());
  return true;
}

void IniDocument::RemoveSection(const QString& section) {
  g_key_file_remove_group(handle_->file, section.toUtf8().constData(), nullptr);
}

bool IniDocument::IsValidSectionName(const QString& section) {
  if (section.isEmpty()) return false;
  for (const QChar c : section) {
    if (c.category() == QChar::Other_Control || c == u'[' || c == u']') return false;
  }
  return true;
}

}  // namespace corvantis
