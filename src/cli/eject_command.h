/*
 * Declares a subcommand without state of its own: name and help texts are constants, and Run works
 * only on the context it is given.
 */
#pragma once

#include "cli/subcommand.h"

namespace corvantis::cli {

// `eject DRIVE`: opens the drive's tray.
class EjectCommand final : public Subcommand {
 public:
  std::string_view Name() const override { return "eject"; }
  std::string_view Synopsis() const override { return "eject DRIVE"; }
  std::string_view Summary() const override { return "open the tray of DRIVE"; }
  int Run(CliContext& context, const std::vector<std::string>& args) override;
};

}  // namespace corvantis::cli
