#pragma once

#include <optional>
#include <string>

namespace corvantis::cli {

// The console a subcommand may talk to beyond its output streams: whether a
// person sits at it, and their answer to a question.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Standard input is a terminal: someone can answer a question.
  virtual bool InputIsTerminal() const = 0;
  // Standard output is a terminal: a progress bar can redraw its line.
  virtual bool OutputIsTerminal() const = 0;
  // One line of standard input; nothing at its end.
  virtual std::optional<std::string> ReadLine() = 0;
};

// The process's own console.
class ConsoleTerminal final : public Terminal {
 public:
  bool InputIsTerminal() const override;
  bool OutputIsTerminal() const override;
  std::optional<std::string> ReadLine() override;
};

}  // namespace corvantis::cli
