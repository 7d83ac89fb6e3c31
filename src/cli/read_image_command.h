#pragma once

#include <memory>

#include "cli/console_terminal.h"
#include "cli/subcommand.h"

namespace corvantis::cli {

// `read-image DRIVE FILE`: copies every recorded sector of the disc, all
// sessions up to the end of the last one, into a flat image file (2048 bytes
// a sector, sector n at byte n x 2048). The file is written under a temporary
// name beside FILE and renamed when complete. A sector that cannot be read is
// written as zeros and reported, and the exit status says so.
class ReadImageCommand final : public Subcommand {
 public:
  explicit ReadImageCommand(std::shared_ptr<Terminal> terminal);

  std::string_view Name() const override { return "read-image"; }
  std::string_view Synopsis() const override { return "read-image DRIVE FILE"; }
  std::string_view Summary() const override {
    return "copy every recorded sector of the disc in DRIVE into an image FILE";
  }
  int Run(CliContext& context, const std::vector<std::string>& args) override;

 private:
  std::shared_ptr<Terminal> terminal_;
};

}  // namespace corvantis::cli
