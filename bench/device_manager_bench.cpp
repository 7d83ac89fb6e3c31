// The device manager's scan of 16 optical drives on a prepared device tree:
// 6 on an AHCI controller (ports ata1-ata6), 4 on a PIIX IDE controller in
// compatibility mode (master and slave of both channels) and 6 on a virtio-scsi
// adapter. Per drive: the chain up to the PCI root, the controller's resource
// file, the transfer limit and, on the ATA ports, the transfer mode. With and
// without the trace files.
#include <benchmark/benchmark.h>

#include <string>

#include "hostdev/device_manager.h"
#include "support/fake_device_tree.h"

namespace corvantis {
namespace {

using testing::FakeDeviceTree;
using testing::FakeSysfs;

void BuildSixteenDrives(const FakeSysfs& sysfs) {
  const FakeDeviceTree tree(sysfs);
  sysfs.Dir("/sys/class/block");
  int n = 0;
  tree.AddAhci();
  for (int port = 1; port <= 6; ++port, ++n) tree.AddAhciDrive(n, port, n);
  tree.AddPiix();
  for (int channel = 0; channel < 2; ++channel) {
    for (int devno = 0; devno < 2; ++devno, ++n) tree.AddPiixDrive(n, channel, devno, 6 + channel);
  }
  tree.AddVirtioScsi(20);
  for (int target = 0; n < 16; ++target, ++n)
    tree.AddVirtioDrive(n, 20, "0:" + std::to_string(target) + ":0");
}

void ScanSixteen(benchmark::State& state, bool trace) {
  FakeSysfs sysfs;
  BuildSixteenDrives(sysfs);
  const std::string folder = trace ? sysfs.Host("/state/corvantis") : std::string();
  int records = 0;
  for (auto _ : state) {
    TDevMgr manager(DeviceManagerOptions{sysfs.root(), folder});
    manager.ClearRegData();
    if (!manager.ScanCdRomDevices()) state.SkipWithError("the scan failed");
    records = manager.GetRegDataCount();
    benchmark::DoNotOptimize(manager.GetRegData());
  }
  if (records != 16) state.SkipWithError("not 16 records");
  state.counters["records"] = records;
}

void BM_ScanSixteenDrives(benchmark::State& state) {
  ScanSixteen(state, false);
}
void BM_ScanSixteenDrivesWithTrace(benchmark::State& state) {
  ScanSixteen(state, true);
}

BENCHMARK(BM_ScanSixteenDrives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSixteenDrivesWithTrace)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvantis
