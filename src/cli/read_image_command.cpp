#include "cli/read_image_command.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "cli/console_interrupt.h"
#include "cli/drive_argument.h"
#include "cli/exit_codes.h"
#include "cli/image_file.h"
#include "cli/progress_display.h"

namespace corvantis::cli {
namespace {

constexpr std::uint32_t kSectorSize = 2048;
constexpr std::uint32_t kChunkSectors = 32;
constexpr int kReadySeconds = 120;
constexpr int kReadyPollMs = 300;

// How far the disc is recorded.
struct Extent {
  bool empty = false;
  std::uint32_t end = 0;  // one past the last recorded sector
  std::uint32_t sessions = 0;
};

// The end of the last recorded track of the last session, from the track
// information of every track; a drive that does not answer that for a disc
// tells its readable size by READ CAPACITY. False with `problem` when neither.
bool FindExtent(AtapiDevice& device, Extent& extent, std::string& problem) {
  if (!device.ReadDiscInformation(34) || device.LastTransferred() < 12) {
    problem = "the drive did not tell how the disc is filled (" + FailureText(device) + ")";
    return false;
  }
  if ((device.GetByte(2) & 0x03) == 0) {
    extent.empty = true;
    return true;
  }
  const std::uint32_t last = device.GetByte(6) | (std::uint32_t{device.GetByte(11)} << 8);
  bool tracksKnown = last > 0;
  for (std::uint32_t track = 1; tracksKnown && track <= last; ++track) {
    if (!device.ReadTrackInformation(1, track, 48) || device.LastTransferred() < 28) {
      tracksKnown = false;
      break;
    }
    std::uint32_t number = device.GetByte(2);
    std::uint32_t session = device.GetByte(3);
    if (device.LastTransferred() >= 34) {
      number |= std::uint32_t{device.GetByte(32)} << 8;
      session |= std::uint32_t{device.GetByte(33)} << 8;
    }
    if (number != track) {
      tracksKnown = false;  // a reply for another track: not believed
      break;
    }
    if (device.GetByte(6) & 0x40) continue;  // blank: nothing recorded
    const std::uint32_t start = device.GetBe32(8);
    const bool nextWritableValid = device.GetByte(7) & 0x01;
    // A track still open ends at its next writable address; a closed one at its size.
    const std::uint64_t end = nextWritableValid ? std::uint64_t{device.GetBe32(12)}
                                                : std::uint64_t{start} + device.GetBe32(24);
    if (end > extent.end) extent.end = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, 0xFFFFFFFFu));
    extent.sessions = std::max(extent.sessions, session);
  }
  if (tracksKnown) return true;
  extent = {};
  if (device.ReadCapacity() && device.LastTransferred() >= 8) {
    extent.end = device.GetBe32(0) + 1;
    extent.sessions = 1;
    return true;
  }
  problem = "the drive did not tell where the recorded sectors end (" + FailureText(device) + ")";
  return false;
}

std::string Range(const std::pair<std::uint32_t, std::uint32_t>& range) {
  if (range.second == 1) return "sector " + std::to_string(range.first);
  return "sectors " + std::to_string(range.first) + "-" +
         std::to_string(range.first + range.second - 1) + " (" + std::to_string(range.second) + ")";
}

}  // namespace

ReadImageCommand::ReadImageCommand(std::shared_ptr<Terminal> terminal)
    : terminal_(std::move(terminal)) {}

int ReadImageCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  if (args.size() != 2) {
    context.Error("'read-image' needs the drive that holds the disc and the image file to write");
    return kExitUsage;
  }
  // The finished image is renamed onto FILE: what is there must be a file
  // (or nothing) before the disc is read for minutes.
  if (const std::string problem = ImageTargetProblem(args[1]); !problem.empty()) {
    context.Error(ShownArgument(problem, 4 * kShownArgumentLength) +
                  "; name a file to write the image to");
    return kExitFileError;
  }
  int exitCode = kExitOk;
  const auto slot = ResolveDrive(context, args[0], exitCode);
  if (!slot) return exitCode;
  if (!OpenDrive(context, *slot)) return kExitDriveUnavailable;
  AtapiDevice& device = context.device;
  struct Closer {
    AtapiDevice& device;
    ~Closer() { device.CloseDrive(); }
  } closer{device};

  ProgressDisplay display(context, terminal_->OutputIsTerminal());
  if (!device.WaitUntilReady(kReadySeconds, kReadyPollMs)) {
    display.Error("the drive is not ready to read: " + FailureText(device));
    return kExitRefused;
  }
  Extent extent;
  std::string problem;
  if (!FindExtent(device, extent, problem)) {
    display.Error(problem);
    return kExitRefused;
  }
  if (extent.empty || extent.end == 0) {
    display.Error("the disc holds no recorded sectors; there is nothing to copy");
    return kExitRefused;
  }

  // From here on Ctrl-C stops the copy between two reads, and the partial
  // file goes with it.
  ConsoleInterrupt interrupt([](int number) {
    ConsoleInterrupt::Notice(
        number == 1 ? "Stop asked (Ctrl-C): the copy stops after the read in progress and the "
                      "partial file is removed."
                    : "Still stopping: waiting for the drive to answer the read in progress; "
                      "then the partial file is removed.");
  });
  const std::filesystem::path target(args[1]);
  std::filesystem::path temporary = target;
  temporary += ".part";
  std::string createProblem;
  const std::unique_ptr<NewImageFile> file = NewImageFile::Create(temporary.string(), &createProblem);
  if (!file) {
    display.Error("the image cannot be written: " +
                  ShownArgument(createProblem, 4 * kShownArgumentLength) +
                  " (check the folder exists and may be written to)");
    return kExitFileError;
  }
  const auto abandon = [&](int status) {
    file->Close();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return status;
  };
  const auto stopped = [&](std::uint32_t lba) {
    const int status = abandon(kExitInterrupted);
    display.EndBarLine();
    display.Error("stopped by the user at sector " + std::to_string(lba) + " of " +
                  std::to_string(extent.end) + "; nothing was written (the partial file " +
                  ShownArgument(temporary.string()) + " was removed)");
    display.Event("result", {{"file", target.string()},
                             {"sectors", extent.end},
                             {"stopped_at", lba},
                             {"exit", status}});
    return status;
  };

  display.Event("start", {{"file", target.string()},
                          {"sectors", extent.end},
                          {"sessions", extent.sessions}});
  if (!context.json) {
    display.Line("Reading " + std::to_string(extent.end) + " sectors (" +
                 std::to_string(extent.sessions) + " session" + (extent.sessions == 1 ? "" : "s") +
                 ") into " + ShownArgument(target.string()));
  }
  display.Status("Reading ...");

  std::vector<std::pair<std::uint32_t, std::uint32_t>> unreadable;
  const std::vector<char> zeros(kSectorSize, 0);
  std::uint64_t unreadableCount = 0;
  int shownPercent = -1;
  for (std::uint32_t lba = 0; lba < extent.end;) {
    const std::uint32_t count = std::min(kChunkSectors, extent.end - lba);
    if (interrupt.Requested()) return stopped(lba);
    if (device.Read10(false, lba, count) && device.LastTransferred() == count * kSectorSize) {
      file->Write(device.InBuffer(), count * kSectorSize);
    } else {
      // Sector by sector, to keep what can be read.
      for (std::uint32_t i = 0; i < count; ++i) {
        if (interrupt.Requested()) return stopped(lba + i);
        if (device.Read10(false, lba + i, 1) && device.LastTransferred() == kSectorSize) {
          file->Write(device.InBuffer(), kSectorSize);
          continue;
        }
        if (device.LastOutcome().refusal != SystemRefusal::None) {
          display.Error("the copy stopped at sector " + std::to_string(lba + i) + ": " +
                        FailureText(device) + "; no image was written");
          return abandon(kExitNotFinished);
        }
        file->Write(zeros.data(), kSectorSize);
        ++unreadableCount;
        if (!unreadable.empty() &&
            unreadable.back().first + unreadable.back().second == lba + i) {
          ++unreadable.back().second;
        } else {
          unreadable.emplace_back(lba + i, 1);
        }
      }
    }
    if (!file->Ok()) {
      display.Error("the image file could not be written (disc full?) at sector " +
                    std::to_string(lba));
      return abandon(kExitFileError);
    }
    lba += count;
    const int percent = static_cast<int>(std::uint64_t{lba} * 100 / extent.end);
    if (percent != shownPercent || lba == extent.end) {
      shownPercent = percent;
      display.Progress(lba, extent.end);
    }
  }
  if (interrupt.Requested()) return stopped(extent.end);
  if (!file->Close()) {
    display.Error("the image file could not be written to its end");
    return abandon(kExitFileError);
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    display.Error("the image could not be renamed to '" + ShownArgument(target.string()) +
                  "': " + error.message() + "; it is kept as '" +
                  ShownArgument(temporary.string()) + "'");
    return kExitFileError;
  }
  display.Status("");

  for (const auto& range : unreadable) {
    if (context.json) {
      display.Event("unreadable", {{"first", range.first}, {"count", range.second}});
    } else {
      display.Error("could not read " + Range(range) + "; written as zeros in the image");
    }
  }
  const int status = unreadable.empty() ? kExitOk : kExitUnreadableSectors;
  if (context.json) {
    display.Event("result", {{"file", target.string()},
                             {"sectors", extent.end},
                             {"unreadable", unreadableCount},
                             {"exit", status}});
  } else {
    display.Line("Wrote " + ShownArgument(target.string()) + ": " + std::to_string(extent.end) +
                 " sectors" +
                 (unreadable.empty() ? std::string()
                                     : ", " + std::to_string(unreadableCount) +
                                           " of them unreadable and zero-filled") +
                 ".");
  }
  return status;
}

}  // namespace corvantis::cli
