#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_sysfs.h"

namespace corvantis::testing {

// Builds the parts of a kernel device tree the device manager reads, on a
// FakeSysfs: PCI functions with their class, IDs and `resource` file, drivers
// with their module, libata ports and devices, USB devices, SCSI hosts and
// optical drives with their transfer limit.
class FakeDeviceTree {
 public:
  explicit FakeDeviceTree(const FakeSysfs& sysfs) : sysfs_(sysfs) {}

  // Binds `device` to driver `driver` of bus `bus`, whose module is `module`
  // (none when empty), and sets its subsystem link.
  void Bind(const std::string& device, const std::string& bus, const std::string& driver,
            const std::string& module = "") const {
    const std::string drivers = "/sys/bus/" + bus + "/drivers/" + driver;
    sysfs_.Dir(drivers);
    if (!module.empty() && !std::filesystem::exists(sysfs_.Host(drivers + "/module"))) {
      sysfs_.Dir("/sys/module/" + module);
      sysfs_.Link(drivers + "/module", "/sys/module/" + module);
    }
    sysfs_.Link(device + "/driver", drivers);
    Subsystem(device, bus);
  }

  void Subsystem(const std::string& device, const std::string& bus) const {
    sysfs_.Dir("/sys/bus/" + bus);
    sysfs_.Link(device + "/subsystem", "/sys/bus/" + bus);
  }

  // A PCI function: "0x8086", "0x7010", class "0x010180"; `resource` the lines
  // of its resource file, none when `withResource` is false.
  void AddPci(const std::string& path, const std::string& vendor, const std::string& device,
              const std::string& classCode, const std::vector<std::string>& resource,
              bool withResource = true) const {
    sysfs_.File(path + "/vendor", vendor);
    sysfs_.File(path + "/device", device);
    sysfs_.File(path + "/class", classCode);
    if (withResource) {
      std::string text;
      for (const auto& line : resource) text += (text.empty() ? "" : "\n") + line;
      sysfs_.File(path + "/resource", text);
    }
  }

  // libata port `port` (".../ataN") with port number `portNo`; a SATA link
  // speed when `sataSpeed` is not empty.
  void AddAtaPort(const std::string& port, int portNo, const std::string& sataSpeed) const {
    const std::string name = port.substr(port.rfind('/') + 1);
    const std::string n = name.substr(3);
    sysfs_.File(port + "/ata_port/" + name + "/port_no", std::to_string(portNo));
    const std::string link = port + "/link" + n + "/ata_link/link" + n;
    sysfs_.File(link + "/sata_spd", sataSpeed.empty() ? "<unknown>" : sataSpeed);
  }

  // The ata_device attributes of device `devno` on port `port`.
  void AddAtaDevice(const std::string& port, int devno, const std::string& xfer,
                    const std::string& dma, const std::string& pio) const {
    const std::string n = port.substr(port.rfind('/') + 4);
    const std::string dev = "dev" + n + "." + std::to_string(devno);
    const std::string dir = port + "/link" + n + "/" + dev + "/ata_device/" + dev;
    sysfs_.File(dir + "/xfer_mode", xfer);
    sysfs_.File(dir + "/dma_mode", dma);
    sysfs_.File(dir + "/pio_mode", pio);
  }

  // SCSI host ".../hostN" whose driver calls itself `procName`.
  void AddScsiHost(const std::string& host, const std::string& procName) const {
    const std::string name = host.substr(host.rfind('/') + 1);
    sysfs_.File(host + "/scsi_host/" + name + "/proc_name", procName);
  }

  // A USB device with its IDs and strings (a hub has bDeviceClass 09).
  void AddUsb(const std::string& path, const std::string& idVendor, const std::string& idProduct,
              const std::string& manufacturer, const std::string& product, bool hub) const {
    sysfs_.AddUsbDevice(path, hub);
    sysfs_.File(path + "/idVendor", idVendor);
    sysfs_.File(path + "/idProduct", idProduct);
    if (!manufacturer.empty()) sysfs_.File(path + "/manufacturer", manufacturer);
    if (!product.empty()) sysfs_.File(path + "/product", product);
  }

  // QEMU's controllers as the kernel shows them in the guest (resource files
  // as read there): PIIX3 IDE (8086:7010) of the PC machine, ICH9 AHCI
  // (8086:2922) of q35, and a virtio-scsi adapter (1af4:1004).
  static constexpr const char* kPiix = "/sys/devices/pci0000:00/0000:00:01.1";
  static constexpr const char* kAhci = "/sys/devices/pci0000:00/0000:00:1f.2";
  static constexpr const char* kVirtio = "/sys/devices/pci0000:00/0000:00:02.0";

  static std::vector<std::string> PiixCompatResource() {
    return {"0x00000000000001f0 0x00000000000001f7 0x0000000000000110",
            "0x00000000000003f6 0x00000000000003f6 0x0000000000000110",
            "0x0000000000000170 0x0000000000000177 0x0000000000000110",
            "0x0000000000000376 0x0000000000000376 0x0000000000000110",
            "0x000000000000c000 0x000000000000c00f 0x0000000000040101",
            "0x0000000000000000 0x0000000000000000 0x0000000000000000",
            "0x0000000000000000 0x0000000000000000 0x0000000000000000"};
  }

  // The PIIX with class code `classCode` (0x010180: both channels in
  // compatibility mode) and resource lines `resource` (none: no file).
  void AddPiix(
      const std::string& classCode = "0x010180",
      const std::optional<std::vector<std::string>>& resource = PiixCompatResource()) const {
    AddPci(kPiix, "0x8086", "0x7010", classCode, resource.value_or(std::vector<std::string>{}),
           resource.has_value());
    Bind(kPiix, "pci", "ata_piix", "ata_piix");
  }

  // Drive srN as device `devno` (0 master, 1 slave) of PIIX channel `channel`
  // (0 primary: ata1, 1 secondary: ata2), on SCSI host `host`.
  void AddPiixDrive(int n, int channel, int devno, int host) const {
    const std::string ata = std::string(kPiix) + "/ata" + std::to_string(channel + 1);
    AddAtaPort(ata, channel + 1, "");
    AddAtaDevice(ata, devno, "XFER_MW_DMA_2", "XFER_MW_DMA_2", "XFER_PIO_4");
    AddAtaDrive(n, ata, host, "ata_piix", devno, 512);
  }

  void AddAhci(bool withResource = true) const {
    AddPci(kAhci, "0x8086", "0x2922", "0x010601",
           {"0x0000000000000000 0x0000000000000000 0x0000000000000000",
            "0x0000000000000000 0x0000000000000000 0x0000000000000000",
            "0x0000000000000000 0x0000000000000000 0x0000000000000000",
            "0x0000000000000000 0x0000000000000000 0x0000000000000000",
            "0x000000000000c040 0x000000000000c05f 0x0000000000040101",
            "0x00000000fea1a000 0x00000000fea1afff 0x0000000000040200",
            "0x0000000000000000 0x0000000000000000 0x0000000000000000"},
           withResource);
    Bind(kAhci, "pci", "ahci", "ahci");
  }

  // Drive srN on AHCI port `port` (1-based: ataN), on SCSI host `host`.
  void AddAhciDrive(int n, int port, int host) const {
    const std::string ata = std::string(kAhci) + "/ata" + std::to_string(port);
    AddAtaPort(ata, port, "1.5 Gbps");
    AddAtaDevice(ata, 0, "XFER_UDMA_5", "XFER_UDMA_5", "XFER_PIO_4");
    AddAtaDrive(n, ata, host, "ahci", 0, 32767);
  }

  // The virtio-scsi adapter with SCSI host `host`.
  void AddVirtioScsi(int host) const {
    AddPci(kVirtio, "0x1af4", "0x1004", "0x010000",
           {"0x000000000000c000 0x000000000000c03f 0x0000000000040101",
            "0x00000000febd1000 0x00000000febd1fff 0x0000000000040200",
            "0x0000000000000000 0x0000000000000000 0x0000000000000000",
            "0x0000000000000000 0x0000000000000000 0x0000000000000000",
            "0x00000000fe000000 0x00000000fe003fff 0x000000000014220c",
            "0x0000000000000000 0x0000000000000000 0x0000000000000000",
            "0x00000000feb80000 0x00000000febbffff 0x0000000000046200"});
    Bind(kVirtio, "pci", "virtio-pci", "virtio_pci");
    Bind(std::string(kVirtio) + "/virtio0", "virtio", "virtio_scsi", "virtio_scsi");
    AddScsiHost(VirtioHost(host), "virtio_scsi");
  }

  // Drive srN at channel:target:lun `address` ("0:3:0") of the virtio host.
  void AddVirtioDrive(int n, int host, const std::string& address) const {
    const std::string h = std::to_string(host);
    const std::string target = "target" + h + ":" + address.substr(0, address.rfind(':'));
    AddCdRom(n, VirtioHost(host) + "/" + target + "/" + h + ":" + address, 8192);
  }

  // Optical drive srN on SCSI device `device`, bound to the sr driver, with a
  // transfer limit of `maxKb` kilobytes.
  void AddCdRom(int n, const std::string& device, int maxKb) const {
    sysfs_.AddDrive(n, device);
    const std::string name = "sr" + std::to_string(n);
    sysfs_.File(device + "/block/" + name + "/queue/max_hw_sectors_kb", std::to_string(maxKb));
    sysfs_.File(device + "/modalias", "scsi:t-0x05");
    Bind(device, "scsi", "sr", "sr_mod");
  }

 private:
  static std::string VirtioHost(int host) {
    return std::string(kVirtio) + "/virtio0/host" + std::to_string(host);
  }

  // Drive srN as device `devno` of libata port `ata`, on SCSI host `host`.
  void AddAtaDrive(int n, const std::string& ata, int host, const std::string& procName, int devno,
                   int maxKb) const {
    const std::string h = std::to_string(host), t = std::to_string(devno);
    AddScsiHost(ata + "/host" + h, procName);
    AddCdRom(n, ata + "/host" + h + "/target" + h + ":0:" + t + "/" + h + ":0:" + t + ":0", maxKb);
  }

  const FakeSysfs& sysfs_;
};

}  // namespace corvantis::testing
