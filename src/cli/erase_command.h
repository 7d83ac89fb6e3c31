#pragma once

#include <memory>

#include "cli/console_terminal.h"
#include "cli/subcommand.h"

namespace corvantis::cli {

// `erase --quick|--full [--yes] DRIVE`: makes the content of a write-once disc
// unreadable with the drive's erase commands, showing the progress.
class EraseCommand final : public Subcommand {
 public:
  explicit EraseCommand(std::shared_ptr<Terminal> terminal);

  std::string_view Name() const override { return "erase"; }
  std::string_view Synopsis() const override { return "erase --quick|--full [--yes] DRIVE"; }
  std::string_view Summary() const override {
    return "overwrite the write-once disc in DRIVE (CD-R, DVD±R, BD-R)";
  }
  std::vector<std::string_view> Options() const override { return {"--quick", "--full", "--yes"}; }
  int Run(CliContext& context, const std::vector<std::string>& args) override;

 private:
  std::shared_ptr<Terminal> terminal_;
};

}  // namespace corvantis::cli
