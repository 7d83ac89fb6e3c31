#pragma once

#include <QString>

namespace corvantis {

// Texts of the window that name the operating system, in the words of the one
// the program runs on (system_texts_linux.cpp, system_texts_win.cpp).

// The option that starts the program with the user's session.
QString AutoRunOptionText();

}  // namespace corvantis
