#include "cli/media_command.h"

#include "cli/drive_argument.h"
#include "cli/exit_codes.h"

namespace corvantis::cli {

int MediaCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  (void)args;
  context.Error("'media' is not available yet");
  return kExitUsage;
}

}  // namespace corvantis::cli
