#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/console_terminal.h"
#include "cli/devices_command.h"
#include "cli/subcommand.h"
#include "drive/clock.h"
#include "drive/default_drive_host.h"

namespace corvantis::cli {

// Makes the drive host from the virtual drives asked for (the default: this
// platform's drives plus those virtual drives).
using HostFactory =
    std::function<DriveHostSetup(const std::vector<std::string>& virtualSpecs, Clock& clock)>;

// corvantis-cli: global options, then one subcommand on the discovered drives.
class CliApp {
 public:
  // `terminal` is the console that subcommands ask questions on.
  // `devices` scans with the device managers `deviceManagers` makes.
  explicit CliApp(HostFactory factory = DefaultHostFactory(), Clock& clock = SystemClock(),
                  std::shared_ptr<Terminal> terminal = std::make_shared<ConsoleTerminal>(),
                  DeviceManagerFactory deviceManagers = DevicesCommand::DefaultFactory());

  // This system's drives plus the virtual drives asked for.
  static HostFactory DefaultHostFactory();

  // `args` without the program name; `virtualDrivesVariable` is the value of
  // CORVANTIS_VIRTUAL_DRIVES, if set. Returns the exit status.
  int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
          const std::optional<std::string>& virtualDrivesVariable);

  std::string HelpText() const;

  // Adds a subcommand after the built-in ones.
  void AddCommand(std::unique_ptr<Subcommand> command) { commands_.push_back(std::move(command)); }

 private:
  Subcommand* Find(const std::string& name) const;

  HostFactory factory_;
  Clock& clock_;
  std::vector<std::unique_ptr<Subcommand>> commands_;
};

}  // namespace corvantis::cli
