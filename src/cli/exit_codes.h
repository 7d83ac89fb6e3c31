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
  kExitNotFinished = 6,       // the erase or the image copy started but did not finish
  kExitNotConfirmed = 7,      // the erase or the label burn was not confirmed
  kExitUnreadableSectors = 8, // read-image: the image is complete, but sectors in it could
                              // not be read and hold zeros (they are listed)
  kExitFileError = 9,         // read-image: the image file could not be written
  kExitDownloadFailed = 10,   // check-updates --download: an update was found, but its
                              // download failed (refused name, wrong digest, write error)
  // label burn: the burn's result code 1001-1006 and 1098 as 11-16 and 17.
  kExitLabelModePage = 11,     // 1001: a mode page could not be read or written
  kExitLabelNotReady = 12,     // 1002: the drive did not become ready
  kExitLabelEmptyDisc = 13,    // 1003: no session on the disc to add a label to
  kExitLabelReadError = 14,    // 1004: track information of the data could not be read
  kExitLabelUnableToWrite = 15,  // 1005: track information of the open track could not be read
  kExitLabelWriteFailure = 16,   // 1006: a write, close or flush failed
  kExitLabelCancelled = 17,      // 1098: cancelled while the rows were sent
  // read-image: stopped by Ctrl-C or SIGTERM (the shell's code for an interrupt);
  // no image file and no partial file are left.
  kExitInterrupted = 130,
};

}  // namespace corvantis::cli
