// Commands the media classification sends per kind of disc, on the virtual
// drive (virtual time). Each run reports the commands of one classification
// and the most that the documented sequence sends for that disc: its own steps
// plus one drive classification. A run that sends more fails.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "drive/atapi_device.h"
#include "drive/virtual/virtual_config_parser.h"
#include "drive/virtual/virtual_drive.h"
#include "drive/virtual/virtual_drive_open.h"

namespace corvantis {
namespace {

struct DiscKind {
  const char* disc;         // ready-made description, or a medium in a given drive
  const char* driveKind;    // empty for the ready-made description
  const char* medium;       // likewise
  int sequenceSteps;        // commands of the documented steps, the drive's classification aside
  bool classifiesTheDrive;  // whether the sequence asks the drive type
};

// Steps: the ready test; the vendor disc-type page (extended identity); the
// DVD structure; the BD structure when that failed; the ATIP when reached; the
// profile; the label-side probes (LabelFlash pages 20h up to the one found).
const DiscKind kKinds[] = {
    {"empty", "", "", 1, false},
    {"xdvd", "", "", 2, false},
    {"dvdr", "", "", 3, true},
    {"dvdplusr", "", "", 3, true},
    {"blank-dvdr", "", "", 3, true},
    {"cdr-dye2", "", "", 4, true},
    {"bdr", "", "", 4, true},
    {"bdr-dl", "", "", 4, true},
    {"dvd+r in a dvd-rom drive", "dvd-rom", "dvd+r", 3, true},
    {"cd-rw in a cd-rom drive", "cd-rom", "cd-rw", 2, true},
    {"labelflash side", "dvd-writer", "labelflash-side", 5 + 14, true},
};

std::unique_ptr<virtualdrive::VirtualDrive> Open(const DiscKind& kind, Clock& clock) {
  if (*kind.driveKind == '\0') return virtualdrive::OpenVirtualDrive(kind.disc, clock).drive;
  const std::string text = std::string("drive = ") + kind.driveKind + "\nmedium = " + kind.medium +
                           "\nspin-up-seconds = 0\n";
  auto parsed = virtualdrive::ParseVirtualConfig(text, "bench", ".");
  if (!parsed.config) return nullptr;
  return std::make_unique<virtualdrive::VirtualDrive>(*parsed.config, clock);
}

void BM_MediaTypeCommands(benchmark::State& state, const DiscKind& kind) {
  ManualClock clock;
  auto owned = Open(kind, clock);
  if (!owned) {
    state.SkipWithError("the virtual drive did not open");
    return;
  }
  virtualdrive::VirtualDrive* drive = owned.get();
  AtapiDevice device(clock);
  device.AttachTransport(std::move(owned));
  device.ReadIdentity();
  device.GetMediaType(120);  // lets the disc spin up first

  drive->ClearLog();
  device.GetDriveType();
  const std::size_t driveTypeCommands = drive->Log().size();

  std::size_t commands = 0;
  for (auto _ : state) {
    drive->ClearLog();
    benchmark::DoNotOptimize(device.GetMediaType(120));
    commands = drive->Log().size();
  }
  const std::size_t limit = static_cast<std::size_t>(kind.sequenceSteps) +
                            (kind.classifiesTheDrive ? driveTypeCommands : 0);
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["limit"] = static_cast<double>(limit);
  if (commands > limit) state.SkipWithError("more commands than the documented sequence");
}

}  // namespace
}  // namespace corvantis

int main(int argc, char** argv) {
  for (const corvantis::DiscKind& kind : corvantis::kKinds) {
    benchmark::RegisterBenchmark((std::string("BM_MediaTypeCommands/") + kind.disc).c_str(),
                                 corvantis::BM_MediaTypeCommands, kind)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
