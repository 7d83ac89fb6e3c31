#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvantis {

// A login autostart entry (a Desktop Entry file in the autostart folder) that
// starts one program with no arguments.

// The file name for the entry of a start-up value name: "CORVANTIS" gives
// "corvantis.desktop". Characters other than letters, digits, '-', '_' and '.'
// become '_', so a name can never leave the folder.
QString AutostartFileName(const QString& valueName);

// Quotes a program path as one argument of an Exec line: inside double quotes,
// with '"', '`', '$' and '\' escaped by a backslash, and '%' doubled so that it is
// not taken for a field code. The result still needs the file's string escaping,
// which AutostartEntryText applies.
QString QuoteExecArgument(const QString& argument);

// The text of the entry for `programPath`. The path is kept verbatim in a key of
// our own as well, so that it can be read back exactly. A path with control
// characters (a line break, a tab) cannot be written in a valid entry: nullopt.
std::optional<QByteArray> AutostartEntryText(const QString& programPath);

// The program path stored in an entry written by AutostartEntryText, or nullopt
// when the text is no such entry.
std::optional<QString> AutostartEntryProgram(const QByteArray& entryText);

}  // namespace corvantis
