#pragma once

#include <filesystem>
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
  const FakeSysfs& sysfs_;
};

}  // namespace corvantis::testing
