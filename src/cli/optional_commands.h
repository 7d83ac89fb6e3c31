#pragma once

namespace corvantis::cli {

class CliApp;

// Adds the subcommands that need more than the drive layer (the update check,
// on libcurl) when this build has them; the drive commands stay free of Qt.
void AddOptionalCommands(CliApp& app);

}  // namespace corvantis::cli
