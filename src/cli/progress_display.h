#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/subcommand.h"

namespace corvantis::cli {

// Shows a long operation on the console: a bar that redraws its line on a
// terminal, a plain line every ten per cent otherwise, or, with --json, one
// JSON object per line ({"event": ..., fields, "elapsed_s"}). Time is the
// device's clock.
class ProgressDisplay {
 public:
  ProgressDisplay(CliContext& context, bool terminal);
  ~ProgressDisplay();
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // The status text; empty clears it. Plain output prints each new text once.
  void Status(const std::string& text);
  void Progress(std::int64_t position, std::int64_t maximum);
  // A line for the user (plain: standard output) or an error (standard error).
  void Line(const std::string& text);
  void Error(const std::string& text);
  // One JSON event; only with --json.
  void Event(const char* name, nlohmann::ordered_json fields);
  // Ends the bar's line, if one is drawn.
  void EndBarLine();
  // "H:MM:SS" since the display was made.
  std::string Elapsed() const;

 private:
  int Percent() const;
  void Draw();

  CliContext& context_;
  bool bar_;
  std::int64_t start_;
  std::string status_;
  std::int64_t position_ = 0;
  std::int64_t maximum_ = 0;
  int lastPercent_ = -10;
  bool barDrawn_ = false;
  std::size_t drawnWidth_ = 0;
};

}  // namespace corvantis::cli
