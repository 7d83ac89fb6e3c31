/*
 * Answers both terminal questions by calling isatty on the process's standard file descriptors.
 */
#include <unistd.h>

#include "cli/console_terminal.h"

namespace corvantis::cli {

bool ConsoleTerminal::InputIsTerminal() const {
  return isatty(STDIN_FILENO) == 1;
}

bool ConsoleTerminal::OutputIsTerminal() const {
  return isatty(STDOUT_FILENO) == 1;
}

}  // namespace corvantis::cli
