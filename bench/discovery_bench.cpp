// Discovery of a full table of 16 virtual drives: the scan, the sort, and per
// drive the identity, the drive type and the bridge wake-up, with the drives'
// spin-up on a manual clock (virtual time). Reports the commands sent.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "drive/atapi_device.h"
#include "drive/default_drive_host.h"
#include "drive/virtual/virtual_drive_open.h"

namespace corvantis {
namespace {

// 16 drives of the ready-made kinds, each under a name of its own.
std::unique_ptr<CompositeDriveHost> SixteenDrives(Clock& clock) {
  const char* kinds[] = {"dvdr",     "empty",    "xdvd",   "bdr",
                         "cdr-dye1", "dvdplusr", "bdr-dl", "blank-dvdr"};
  auto host = std::make_unique<CompositeDriveHost>(nullptr);
  for (int i = 0; i < 16; ++i) {
    auto opened = virtualdrive::OpenVirtualDrive(kinds[i % 8], clock);
    if (!opened) return nullptr;
    HostDrive listing;
    listing.rootPath = "virtual:bench" + std::to_string(i);
    listing.busType = i % 4 == 0 ? StorageBusType::Usb : StorageBusType::Sata;
    listing.address = {static_cast<std::int16_t>(i % 3), 0, static_cast<std::int16_t>(15 - i), 0};
    host->AddExtra(SharedExtraDrive(listing, std::shared_ptr<Transport>(std::move(opened.drive))));
  }
  return host;
}

void BM_DiscoverSixteenVirtualDrives(benchmark::State& state) {
  ManualClock clock;
  std::size_t drives = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = SixteenDrives(clock);
    if (!host) {
      state.SkipWithError("the ready-made virtual drives were not found");
      return;
    }
    AtapiDevice device(clock);
    state.ResumeTiming();
    device.DiscoverDrives(*host);
    drives = device.DriveCount();
  }
  state.counters["drives"] = static_cast<double>(drives);
}
BENCHMARK(BM_DiscoverSixteenVirtualDrives)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvantis
