/*
 * Answers both terminal questions by calling _isatty on the descriptors behind stdin and stdout.
 */
#include <io.h>
#include <stdio.h>

#include "cli/console_terminal.h"

namespace corvantis::cli {

bool ConsoleTerminal::InputIsTerminal() const {
  return _isatty(_fileno(stdin)) != 0;
}

bool ConsoleTerminal::OutputIsTerminal() const {
  return _isatty(_fileno(stdout)) != 0;
}

}  // namespace corvantis::cli
