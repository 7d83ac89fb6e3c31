#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvantis {

// An INI document held in memory: sections of "key=value" lines, read and written
// by GLib's key-file parser. Section and key names keep their case and spelling
// (spaces, '/' and '\' included; see EscapeSectionName for the few characters a
// section name cannot hold in the file), sections and keys keep their order, and values
// are stored as they are given: no quoting and no escaping. A value must therefore
// not hold a line break; the caller escapes those (see EscapeLineBreaks).
//
// Qt's QSettings is not used for this file: its INI format takes '/' and '\' in
// a section name as nesting, percent-encodes blanks in names, quotes values that
// hold ',', ';' or '"', and sorts keys, so the file would no longer be the plain
// INI text that other readers of the history expect.
class IniDocument {
 public:
  IniDocument();
  ~IniDocument();
  IniDocument(const IniDocument&) = delete;
  IniDocument& operator=(const IniDocument&) = delete;
  IniDocument(IniDocument&&) noexcept;
  IniDocument& operator=(IniDocument&&) noexcept;

  // Replaces the content with the parsed text (UTF-8). Comment lines ('#') are
  // kept. False when the text is no INI document; the content is then empty.
  bool Parse(const QByteArray& text);
  // The document as text (UTF-8), ready to be written to a file.
  QByteArray ToText() const;

  QStringList Sections() const;
  bool HasSection(const QString& section) const;
  // The value as stored, or nullopt when the section or key is missing.
  std::optional<QString> Value(const QString& section, const QString& key) const;
  // Sets a value, creating the section at the end of the document when it is new.
  // False when the section or key name cannot be written (see IsValidSectionName)
  // or the value holds a line break.
  bool SetValue(const QString& section, const QString& key, const QString& value);
  // Removes a section with all its keys; nothing happens when it is missing.
  void RemoveSection(const QString& section);

  // Any section name but the empty one can be written. In the file, '[', ']'
  // and control characters of a name are written as '%' and two upper-case hex
  // digits ("%5B", "%5D", "%0A"), as is a '%' that would otherwise read as such
  // an escape; every other character, a plain '%' included, stands as it is.
  // Sections() and every lookup use the names as given, never the file's form.
  static bool IsValidSectionName(const QString& section);
  static QString EscapeSectionName(const QString& section);
  static QString UnescapeSectionName(const QString& nameInFile);

 private:
  // The groups of the file that stand for `section`; the first of them, or
  // the escaped name of a new one.
  QList<QByteArray> FileGroups(const QString& section) const;
  QByteArray FileGroup(const QString& section) const;

  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace corvantis
