/*
 * Opens one drive's tray: it resolves the argument to a slot, opens that drive, sends the eject
 * and closes the drive again before reporting. Each step that fails ends the command with its own
 * exit code, and success is printed only after the drive accepted the eject.
 */
#include "cli/eject_command.h"

#include <nlohmann/json.hpp>

#include "cli/drive_argument.h"
#include "cli/exit_codes.h"

namespace corvantis::cli {

int EjectCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    context.Error(args.empty() ? "'eject' needs the drive to open (a slot number or a name)"
                               : "'eject' takes one drive");
    return kExitUsage;
  }
  int exitCode = kExitOk;
  const auto slot = ResolveDrive(context, args.front(), exitCode);
  if (!slot) return exitCode;
  if (!OpenDrive(context, *slot)) return kExitDriveUnavailable;
  AtapiDevice& device = context.device;
  const std::string root = device.GetDriveSlot(*slot)->RootPath;
  const bool ejected = device.Eject(false);
  // The reason is taken before CloseDrive, while the eject is still the device's last command.
  const std::string why = ejected ? std::string() : FailureText(device);
  device.CloseDrive();
  if (!ejected) {
    context.Error(root + " did not open its tray: " + why);
    return kExitRefused;
  }
  if (context.json) {
    context.out << nlohmann::ordered_json{{"ejected", root}}.dump(2) << '\n';
  } else {
    context.out << "Opened the tray of " << root << '\n';
  }
  return kExitOk;
}

}  // namespace corvantis::cli
