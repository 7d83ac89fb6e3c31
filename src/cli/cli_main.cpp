// corvantis-cli: lists the optical drives, tells what medium they hold, opens
// their trays. See `corvantis-cli --help`.
#include <cstdlib>
#include <iostream>

#include "cli/cli_app.h"
#include "cli/optional_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const char* variable = std::getenv(corvantis::kVirtualDrivesVariable);
  std::optional<std::string> virtualDrives;
  if (variable != nullptr) virtualDrives = variable;
  corvantis::cli::CliApp app;
  corvantis::cli::AddOptionalCommands(app);
  return app.Run(args, std::cout, std::cerr, virtualDrives);
}
