#pragma once

#include "cli/subcommand.h"

#include <functional>
#include <memory>
#include <string>

namespace corvantis {
class SettingsStore;
}

namespace corvantis::cli {

// `check-updates [--download]`: the automatic update check (record only, or
// with --download also fetch what was found), never starting an installer.
// Prints every item and writes the same update history as the window.
class CheckUpdatesCommand final : public Subcommand {
 public:
  // Where the history and the downloads go, and the settings that may name
  // the servers; the defaults are the user's data folder and settings.
  CheckUpdatesCommand(std::function<std::string()> dataFolder = {},
                      const SettingsStore* settings = nullptr);

  std::string_view Name() const override { return "check-updates"; }
  std::string_view Synopsis() const override { return "check-updates [--download]"; }
  std::string_view Summary() const override {
    return "ask the update servers for a newer build and newer firmware of every\n"
           "                 drive and record what was found in history.ini; --download also\n"
           "                 fetches it into the data folder (no installer is started);\n"
           "                 --update-server HOST[:PORT] and --mirror-server HOST[:PORT]\n"
           "                 (or CORVANTIS_UPDATE_SERVER, CORVANTIS_MIRROR_SERVER) name the\n"
           "                 servers; exit 1 when no server answered for any item, 10\n"
           "                 when with --download an update found was not downloaded";
  }
  std::vector<std::string_view> Options() const override {
    return {"--download", "--update-server", "--mirror-server"};
  }
  int Run(CliContext& context, const std::vector<std::string>& args) override;

 private:
  std::function<std::string()> dataFolder_;
  const SettingsStore* settings_;
};

}  // namespace corvantis::cli
