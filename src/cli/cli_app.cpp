/*
 * Turns a command line into the run of one subcommand. Run sorts the arguments into global options
 * and those of the command, then makes the drive host, discovers the drives, runs the command and
 * saves the virtual drives. Parsing, lookup and help share the list commands_, so a command added
 * to it is found, has its options recognised and appears in the help without further changes here.
 * Errors in the global part of the line are reported before any drive is looked for.
 */
#include "cli/cli_app.h"
#include "cli/drive_argument.h"

#include "build_version.h"
#include "cli/drives_command.h"
#include "cli/eject_command.h"
#include "cli/erase_command.h"
#include "cli/exit_codes.h"
#include "cli/media_command.h"
#include "cli/read_image_command.h"

namespace corvantis::cli {
namespace {

// A reason may quote what it was given (a description file's name).
constexpr std::size_t kShownReasonLength = 400;

}  // namespace

CliApp::CliApp(HostFactory factory, Clock& clock, std::shared_ptr<Terminal> terminal,
               DeviceManagerFactory deviceManagers)
    : factory_(std::move(factory)), clock_(clock) {
  // The order here is the order in the help; commands added later follow.
  commands_.push_back(std::make_unique<DrivesCommand>());
  commands_.push_back(std::make_unique<MediaCommand>());
  commands_.push_back(std::make_unique<EjectCommand>());
  commands_.push_back(std::make_unique<EraseCommand>(terminal));
  // The terminal is moved into its last user. Moved any earlier, it would leave EraseCommand with
  // a null pointer.
  commands_.push_back(std::make_unique<ReadImageCommand>(std::move(terminal)));
  commands_.push_back(std::make_unique<DevicesCommand>(std::move(deviceManagers)));
}

HostFactory CliApp::DefaultHostFactory() {
  return [](const std::vector<std::string>& virtualSpecs, Clock& clock) {
    return MakeDefaultDriveHost(virtualSpecs, clock);
  };
}

// Compares the exact name and returns the first match, so a later command with a name already in
// the list is never reached. The list keeps ownership; an unknown or empty name gives null unless
// a command bears it.
Subcommand* CliApp::Find(const std::string& name) const {
  for (const auto& command : commands_) {
    if (command->Name() == name) return command.get();
  }
  return nullptr;
}

std::string CliApp::HelpText() const {
  std::string text =
      "Usage: corvantis-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
      "\n"
      "Finds the optical drives (CD, DVD, BD), tells what medium they hold, erases\n"
      "write-once discs and shows what each drive hangs off.\n"
      "\n"
      "Commands:\n";
  for (const auto& command : commands_) {
    std::string synopsis(command->Synopsis());
    // Pads to at least 17 characters and leaves at least two blanks before the summary. A synopsis
    // of 6 characters grows to 17, while "check-updates [--download]" with its 26 grows to 28 and
    // pushes its summary to the right.
    synopsis.resize(std::max<std::size_t>(synopsis.size() + 2, 17), ' ');
    text += "  " + synopsis + std::string(command->Summary()) + "\n";
  }
  text +=
      "\n"
      "DRIVE is a slot number from 'drives' (0, 1, ...) or a drive's name as listed\n"
      "(/dev/sr0, virtual:NAME).\n"
      "\n"
      "Options:\n"
      "  --json                print JSON instead of text\n"
      "  --virtual-drive SPEC  add a virtual drive: a ready-made name or a description\n"
      "                        file; may be given more than once\n"
      "  -h, --help            show this help and exit\n"
      "  --version             show the version and exit\n"
      "\n"
      "Options of erase:\n"
      "  --quick               overwrite the start of every track and the disc's lead-in\n"
      "                        and management areas\n"
      "  --full                overwrite everything recorded, then those areas\n"
      "  --yes                 erase without asking; needed when standard input is not\n"
      "                        a terminal\n"
      "  A drive without the overwrite command erases the disc by itself. On a terminal\n"
      "  erase draws a progress bar, otherwise it prints plain lines; with --json it\n"
      "  prints one JSON event per line (status, progress, question, error,\n"
      "  information, result).\n"
      "\n"
      "read-image copies every recorded sector, all sessions up to the end of the\n"
      "last one, into FILE (2048 bytes a sector). It writes FILE.part and renames it\n"
      "when complete; with --json it prints start, progress, unreadable and result\n"
      "events. Ctrl-C stops the copy and removes FILE.part (exit status 130).\n"
      "\n"
      "Once an erase has started, Ctrl-C does not end it: a drive's erase cannot be\n"
      "taken back, so erase waits for the drive's end and reports its result.\n"
      "\n"
      "Options of devices:\n"
      "  --trace               also print the scan's trace; it is kept in\n"
      "                        $XDG_STATE_HOME/corvantis (~/.local/state/corvantis)\n"
      "\n";
  // A second pass, so that the longer help texts stand after the options and not within the
  // command list.
  for (const auto& command : commands_) {
    const std::string help = command->Help();
    if (!help.empty()) text += help + "\n";
  }
  text +=
      "Environment:\n"
      "  CORVANTIS_VIRTUAL_DRIVES  virtual drives to add, separated by colons\n"
      "\n"
      "Exit status:\n"
      "  0  success\n"
      "  1  the drive or the system refused the command; for erase: the disc is not\n"
      "     write-once, there is no disc, or the drive has no erase command; for label:\n"
      "     the disc takes no label (not a DVD-R, DVD+R or CD-R, no disc, closed, too\n"
      "     full, its data area unreadable) or the output cannot be written\n"
      "  2  wrong usage (unknown command or option, missing or extra argument; for\n"
      "     label also an unusable picture or a font size the disc does not offer)\n"
      "  3  no usable optical drive was found\n"
      "  4  no such drive, or the drive cannot be opened\n"
      "  5  a virtual drive could not be loaded, or what was done on it could not be\n"
      "     kept (its overlay file was not saved)\n"
      "  6  the erase started but did not finish: the disc may still be readable;\n"
      "     for read-image: the copy stopped (no image was written)\n"
      "  7  the erase was not confirmed\n"
      "  8  read-image: the image was written, but sectors could not be read; they\n"
      "     hold zeros in the image and are listed\n"
      "  9  read-image: the image file could not be written\n"
      "  10  check-updates --download: an update was found, but its download failed\n"
      "      (a refused file name, a wrong SHA-256, a write error); the others were\n"
      "      downloaded\n"
      "  130  read-image: stopped by Ctrl-C or SIGTERM (no file is left)\n";
  return text;
}

int CliApp::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::optional<std::string>& virtualDrivesVariable) {
  bool json = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> virtualSpecs;
  // Drives from the variable come first in the list; those from --virtual-drive are added behind
  // them and replace none.
  if (virtualDrivesVariable) virtualSpecs = SplitVirtualDriveList(*virtualDrivesVariable);
  std::string commandName;
  std::vector<std::string> commandArgs;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is an ordinary argument, and so is everything after "--".
    const bool option = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    // Looked up afresh for each argument, so a command's own options count only after its name:
    // "check-updates --download" passes the option on, while "--download check-updates" ends as an
    // unknown option.
    Subcommand* current = commandName.empty() ? nullptr : Find(commandName);
    const auto ownOption = [&]() {
      if (current == nullptr) return false;
      for (auto name : current->Options())
        if (name == arg) return true;
      return false;
    };
    // A value option: the option and its value ("--text VALUE"), or the two
    // in one argument ("--text=VALUE").
    const auto ownValueOption = [&](bool& separateValue) {
      if (current == nullptr) return false;
      for (auto name : current->ValueOptions()) {
        if (arg == name) {
          separateValue = true;
          return true;
        }
        // The character after the name must be '=': for the option "--text", "--text=Hi" matches
        // but "--textual" does not. separateValue stays false, as no further argument is to be
        // consumed.
        if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
            arg[name.size()] == '=') {
          return true;
        }
      }
      return false;
    };
    bool separateValue = false;
    // Tested first, so that a value is taken together with its option. The value may be anything,
    // even "--json", which then does not switch the output to JSON.
    if (option && ownValueOption(separateValue)) {
      commandArgs.push_back(arg);
      if (separateValue) {
        if (i + 1 == args.size()) {
          err << "corvantis-cli: " << ShownArgument(arg) << " needs a value (try --help)\n";
          return kExitUsage;
        }
        commandArgs.push_back(args[++i]);
      }
    } else if (!option) {
      if (commandName.empty()) {
        commandName = arg;
      } else {
        // An option listed only in Options() gets its value this way: the option is passed on by
        // ownOption, and the next plain word lands here behind it, so the command sees both in
        // order.
        commandArgs.push_back(arg);
      }
    } else if (ownOption()) {
      // Comes before the global options, so a command that lists a name such as "--json" receives
      // it itself.
      commandArgs.push_back(arg);
    } else if (arg == "--") {
      // The first "--" is dropped; a later one is an ordinary argument and is passed on.
      optionsEnded = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "-h" || arg == "--help") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--virtual-drive" || arg.rfind("--virtual-drive=", 0) == 0) {
      std::string spec;
      if (arg == "--virtual-drive") {
        if (i + 1 == args.size()) {
          err << "corvantis-cli: --virtual-drive needs a virtual drive (a ready-made name or a "
                 "description file)\n";
          return kExitUsage;
        }
        spec = args[++i];
      } else {
        spec = arg.substr(std::string("--virtual-drive=").size());
      }
      // Catches both "--virtual-drive=" with nothing behind it and an empty argument after the
      // option.
      if (spec.empty()) {
        err << "corvantis-cli: --virtual-drive needs a virtual drive, not an empty text\n";
        return kExitUsage;
      }
      virtualSpecs.push_back(spec);
    } else {
      err << "corvantis-cli: unknown option " << ShownArgument(arg) << " (try --help)\n";
      return kExitUsage;
    }
  }
  // Answered only once the whole line has been parsed, so an unknown option beside --help is still
  // an error. An unknown command is not, since its name is looked up later. With both options
  // given, help wins over the version.
  if (help) {
    out << HelpText();
    return kExitOk;
  }
  if (version) {
    out << "corvantis-cli " << CORVANTIS_VERSION_TEXT << '\n';
    return kExitOk;
  }
  if (commandName.empty()) {
    err << "corvantis-cli: no command given (drives, media, eject, erase or devices; try "
           "--help)\n";
    return kExitUsage;
  }
  Subcommand* command = Find(commandName);
  if (command == nullptr) {
    err << "corvantis-cli: unknown command \"" << ShownArgument(commandName)
        << "\" (drives, media, eject, erase or devices; try --help)\n";
    return kExitUsage;
  }

  DriveHostSetup setup = factory_(virtualSpecs, clock_);
  // One virtual drive that fails to load stops the run even if a host was made, so the command
  // never works on fewer drives than were asked for. Each problem is listed before returning.
  if (!setup.problems.empty() || !setup.host) {
    for (const auto& problem : setup.problems) {
      err << "corvantis-cli: virtual drive \"" << ShownArgument(problem.RootPath)
          << "\": " << ShownArgument(problem.Problem.reason, kShownReasonLength);
      if (!problem.Problem.fix.empty()) {
        err << "; to fix: " << ShownArgument(problem.Problem.fix, kShownReasonLength);
      }
      err << '\n';
    }
    return kExitVirtualDrive;
  }
  // Declared after setup and therefore destroyed before it, so the host outlives the device that
  // discovered its drives.
  AtapiDevice device(clock_);
  device.DiscoverDrives(*setup.host);
  CliContext context{device, out, err, json};
  int status = command->Run(context, commandArgs);
  // Closes the drive the command may have left open before the virtual drives are saved.
  device.CloseDrive();
  // A result that could not be kept is no success.
  for (const auto& failed : SaveVirtualDrives(setup)) {
    err << "corvantis-cli: what was done on " << failed.RootPath
        << " could not be kept: " << failed.Problem.reason << "; to fix: " << failed.Problem.fix
        << '\n';
    // Only a success is replaced. A command that failed keeps its own status, which says more than
    // the failed save: by the numbers in the help, 0 becomes 5 but 6 stays 6.
    if (status == kExitOk) status = kExitVirtualDrive;
  }
  return status;
}

}  // namespace corvantis::cli
