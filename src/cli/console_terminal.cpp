/*
 * Takes one line from std::cin without its newline; end of input gives nullopt.
 */
#include <iostream>

#include "cli/console_terminal.h"

namespace corvantis::cli {

std::optional<std::string> ConsoleTerminal::ReadLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  return line;
}

}  // namespace corvantis::cli
