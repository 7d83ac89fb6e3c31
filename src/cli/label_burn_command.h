#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console_terminal.h"
#include "cli/subcommand.h"

namespace corvantis::cli {

// `label burn DRIVE --text TEXT [design options] [--finalize] [--yes]`: checks
// the disc as the Glyphring page does, renders the label and burns it as a
// session of its own after the disc's data (see label/burn_worker.h), showing
// the progress. Exit status 0 only for the burn's result 1000; each other
// result has its own status (exit_codes.h).
class LabelBurnCommand final : public Subcommand {
 public:
  explicit LabelBurnCommand(std::shared_ptr<Terminal> terminal);

  std::string_view Name() const override { return "burn"; }
  std::string_view Synopsis() const override {
    return "label burn DRIVE --text TEXT [OPTIONS] [--finalize] [--yes]";
  }
  std::string_view Summary() const override {
    return "burn the label as a session of its own after the disc's data";
  }
  std::vector<std::string_view> Options() const override;
  std::vector<std::string_view> ValueOptions() const override;
  std::string Help() const override;
  int Run(CliContext& context, const std::vector<std::string>& args) override;

 private:
  std::shared_ptr<Terminal> terminal_;
};

// The exit status of a burn result code (1000: 0).
int LabelBurnExitCode(int result);
// The English text of a label text number the burn shows (32-37, 50-57).
const char* LabelBurnText(int number);

}  // namespace corvantis::cli
