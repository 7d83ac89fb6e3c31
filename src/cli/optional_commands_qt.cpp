// A build with Qt: the update check (libcurl) and the label commands (Qt
// Gui, for the fonts and the drawing).
#include "cli/check_updates_command.h"
#include "cli/cli_app.h"
#include "cli/label_command.h"
#include "cli/optional_commands.h"

namespace corvantis::cli {

void AddOptionalCommands(CliApp& app) {
  app.AddCommand(std::make_unique<CheckUpdatesCommand>());
  app.AddCommand(std::make_unique<LabelCommand>());
}

}  // namespace corvantis::cli
