#pragma once

#include <optional>
#include <string>

#include "cli/console_terminal.h"

namespace corvantis::cli {

// Neither end is a terminal and nothing can be typed: what a command sees
// when run from a script.
struct QuietTerminal final : Terminal {
  bool InputIsTerminal() const override { return false; }
  bool OutputIsTerminal() const override { return false; }
  std::optional<std::string> ReadLine() override { return std::nullopt; }
};

}  // namespace corvantis::cli
