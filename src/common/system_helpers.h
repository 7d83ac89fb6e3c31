#pragma once

#include <QString>
#include <QStringList>

namespace corvantis {

// Starts `program` with `arguments`, each handed to the program as it is: no
// shell sees them, so spaces, quotes or ';' in an argument stay part of it. The
// program gets no input (standard input is empty) and shares our output.
// With `wait` false, returns as soon as the process exists; with `wait` true,
// returns only after it has ended, however long that takes. Returns whether the
// process could be started; its exit code is not read.
bool RunProgram(const QString& program, const QStringList& arguments, bool wait);

// The user's documents folder (XDG_DOCUMENTS_DIR on Linux), without a trailing
// separator, or an empty text when the system names none.
QString GetMyDocumentsPath();

}  // namespace corvantis
