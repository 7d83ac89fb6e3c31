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
  const std::string ahci = "/sys/devices/pci0000:00/0000:00:1f.2";
  tree.AddPci(ahci, "0x8086", "0x2922", "0x010601",
              {"0x0000000000000000 0x0000000000000000 0x0000000000000000",
               "0x0000000000000000 0x0000000000000000 0x0000000000000000",
               "0x0000000000000000 0x0000000000000000 0x0000000000000000",
               "0x0000000000000000 0x0000000000000000 0x0000000000000000",
               "0x000000000000c040 0x000000000000c05f 0x0000000000040101",
               "0x00000000fea1a000 0x00000000fea1afff 0x0000000000040200"});
  tree.Bind(ahci, "pci", "ahci", "ahci");
  for (int port = 1; port <= 6; ++port, ++n) {
    const std::string ata = ahci + "/ata" + std::to_string(port);
    const std::string h = std::to_string(n);
    tree.AddAtaPort(ata, port, "1.5 Gbps");
    tree.AddAtaDevice(ata, 0, "XFER_UDMA_5", "XFER_UDMA_5", "XFER_PIO_4");
    tree.AddScsiHost(ata + "/host" + h, "ahci");
    tree.AddCdRom(n, ata + "/host" + h + "/target" + h + ":0:0/" + h + ":0:0:0", 32767);
  }
  const std::string piix = "/sys/devices/pci0000:00/0000:00:01.1";
  tree.AddPci(piix, "0x8086", "0x7010", "0x010180",
              {"0x00000000000001f0 0x00000000000001f7 0x0000000000000110",
               "0x00000000000003f6 0x00000000000003f6 0x0000000000000110",
               "0x0000000000000170 0x0000000000000177 0x0000000000000110",
               "0x0000000000000376 0x0000000000000376 0x0000000000000110",
               "0x000000000000c000 0x000000000000c00f 0x0000000000040101"});
  tree.Bind(piix, "pci", "ata_piix", "ata_piix");
  for (int port = 7; port <= 8; ++port) {
    const std::string ata = piix + "/ata" + std::to_string(port);
    const std::string h = std::to_string(n);
    tree.AddAtaPort(ata, port - 6, "");
    tree.AddScsiHost(ata + "/host" + h, "ata_piix");
    for (int devno = 0; devno < 2; ++devno, ++n) {
      tree.AddAtaDevice(ata, devno, "XFER_MW_DMA_2", "XFER_MW_DMA_2", "XFER_PIO_4");
      const std::string t = std::to_string(devno);
      tree.AddCdRom(n, ata + "/host" + h + "/target" + h + ":0:" + t + "/" + h + ":0:" + t + ":0",
                    512);
    }
  }
  const std::string virtio = "/sys/devices/pci0000:00/0000:00:02.0";
  tree.AddPci(virtio, "0x1af4", "0x1004", "0x010000",
              {"0x000000000000c080 0x000000000000c0bf 0x0000000000040101",
               "0x00000000febd1000 0x00000000febd1fff 0x0000000000040200",
               "0x0000000000000000 0x0000000000000000 0x0000000000000000",
               "0x0000000000000000 0x0000000000000000 0x0000000000000000",
               "0x00000000fe000000 0x00000000fe003fff 0x000000000014220c"});
  tree.Bind(virtio, "pci", "virtio-pci", "virtio_pci");
  tree.AddScsiHost(virtio + "/virtio0/host20", "virtio_scsi");
  for (int target = 0; n < 16; ++target, ++n) {
    const std::string t = std::to_string(target);
    tree.AddCdRom(n, virtio + "/virtio0/host20/target20:0:" + t + "/20:0:" + t + ":0", 8192);
  }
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
