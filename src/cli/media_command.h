#pragma once

#include "cli/subcommand.h"

namespace corvantis::cli {

// `media [DRIVE]`: what medium the drive holds (every drive when none is named).
class MediaCommand final : public Subcommand {
 public:
  std::string_view Name() const override { return "media"; }
  std::string_view Synopsis() const override { return "media [DRIVE]"; }
  std::string_view Summary() const override {
    return "the medium in DRIVE (every drive when none is named): media code, long and\n"
           "                 short name, disc and session state, capacity, free and recorded\n"
           "                 blocks, layers, dye class";
  }
  int Run(CliContext& context, const std::vector<std::string>& args) override;
};

}  // namespace corvantis::cli
