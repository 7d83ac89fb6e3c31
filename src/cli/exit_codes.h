#pragma once

namespace corvantis::cli {

// Exit status of corvantis-cli (documented in its --help and in the README).
enum ExitCode : int {
  kExitOk = 0,
  kExitRefused = 1,           // the drive or the system refused the command
  kExitUsage = 2,             // wrong usage: unknown command or option, missing argument
  kExitNoDrive = 3,           // no usable optical drive was found
  kExitDriveUnavailable = 4,  // no such drive, or the drive cannot be opened
  kExitVirtualDrive = 5,      // a virtual drive could not be loaded, or its state not saved
  kExitNotFinished = 6,       // the erase started but did not finish
  kExitNotConfirmed = 7,      // the erase was not confirmed
};

}  // namespace corvantis::cli
