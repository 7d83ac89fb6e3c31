// A build without Qt: corvantis-cli has the drive commands only.
#include "cli/optional_commands.h"

namespace corvantis::cli {

void AddOptionalCommands(CliApp&) {}

}  // namespace corvantis::cli
