#pragma once

#include "cli/subcommand.h"

namespace corvantis::cli {

// `drives`: the drive table, then the drives that exist but cannot be used,
// each with the reason and the fix.
class DrivesCommand final : public Subcommand {
 public:
  std::string_view Name() const override { return "drives"; }
  std::string_view Synopsis() const override { return "drives"; }
  std::string_view Summary() const override {
    return "list the drives: slot, name, vendor, product, revision, drive type, bus, address,\n"
           "                 USB place, whether it burns labels; then the drives that cannot be "
           "used";
  }
  int Run(CliContext& context, const std::vector<std::string>& args) override;
};

}  // namespace corvantis::cli
