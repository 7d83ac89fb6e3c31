#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "drive/atapi_device.h"

namespace corvantis::cli {

// What every subcommand works with: the discovered drive table, where to
// write, and how.
struct CliContext {
  AtapiDevice& device;
  std::ostream& out;
  std::ostream& err;
  bool json = false;
  std::string program = "corvantis-cli";

  // Writes one line "corvantis-cli: TEXT" to the error stream.
  void Error(const std::string& text) const { err << program << ": " << text << '\n'; }
};

// One subcommand of corvantis-cli.
class Subcommand {
 public:
  virtual ~Subcommand() = default;
  virtual std::string_view Name() const = 0;
  // "media [DRIVE]": the name and its arguments, for the usage text.
  virtual std::string_view Synopsis() const = 0;
  virtual std::string_view Summary() const = 0;
  // Options of its own ("--quick"), passed on to Run with the arguments.
  virtual std::vector<std::string_view> Options() const { return {}; }
  // Options of its own that take a value ("--text TEXT"): passed on to Run
  // with the argument after them, whatever it looks like ("--text=TEXT" is
  // passed on as it is).
  virtual std::vector<std::string_view> ValueOptions() const { return {}; }
  // A section of its own for the usage text ("Options of erase: ..."), empty
  // when it has none.
  virtual std::string Help() const { return {}; }
  // Runs with the arguments after the subcommand's name (options removed);
  // returns the exit status.
  virtual int Run(CliContext& context, const std::vector<std::string>& args) = 0;
};

}  // namespace corvantis::cli
