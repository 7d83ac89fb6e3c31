#pragma once

#include <QChar>
#include <QString>

namespace corvantis {

// A C0 control, DEL or a C1 control (U+0080 to U+009F).
bool IsControlCharacter(QChar c);

// A bidirectional embedding, override or isolate control (U+202A to U+202E,
// U+2066 to U+2069): it turns the text after it around on the screen, so that
// "Setup<U+202E>gpj.EXE" reads "SetupEXE.jpg".
bool IsBidiControl(QChar c);

// Text from outside (an update server's answer, a drive's strings) as it may be
// shown on a terminal or a status line: every control character and every
// bidirectional control as '?', so that no escape sequence, carriage return,
// NUL or reordering reaches the screen; everything else (letters of any
// script) as it is.
QString ShownText(const QString& text);

}  // namespace corvantis
