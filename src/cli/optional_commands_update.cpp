#include "cli/check_updates_command.h"
#include "cli/cli_app.h"
#include "cli/optional_commands.h"

namespace corvantis::cli {

void AddOptionalCommands(CliApp& app) {
  app.AddCommand(std::make_unique<CheckUpdatesCommand>());
}

}  // namespace corvantis::cli
