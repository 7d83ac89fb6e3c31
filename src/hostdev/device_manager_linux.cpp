// The device manager's walk over sysfs.
//
// What stands for what the Windows walk reads:
// - CD-ROM devices: the block devices srN in /sys/class/block, in the order of
//   N. The record's device is the SCSI device "host:channel:target:lun" its
//   `device` link leads to; that name is the SCSI address.
// - Parent chain: every directory between /sys/devices and the SCSI device,
//   nearest first (target, host, ATA port or USB interface and device, ...,
//   the PCI controller, bridges, the PCI root bus). Each node's instance ID is
//   its sysfs path, its location its name.
// - Enumerator: "IDE" for libata (an ataN above the device: its transfer mode
//   is known), "USBSTOR" for USB, "SBP2" for FireWire, "SCSI" otherwise.
// - UIAddress: the channel of the controller: the libata port's number - 1
//   (0 primary, 1 secondary on an IDE controller); for SCSI the path ID.
// - Allocated ranges: the `resource` file of the nearest PCI device above
//   (level 0) and of the PCI device above that (level 1): one line per region
//   "start end flags"; lines 1-6 are the base address registers, IORESOURCE_IO
//   (0x100) marks port and IORESOURCE_MEM (0x200) memory regions. For an IDE
//   controller in compatibility mode the kernel itself lists the legacy
//   channel ports there; without the file the programming interface of its
//   class code tells the mode (bit 0 primary, bit 2 secondary channel native).
// - Transfer mode: libata's ata_device attributes of the drive's device, see
//   TransferModeNumber.
// - Descriptions: the kernel names no PCI device; the class code gives its kind
//   and, where the system carries the PCI ID database (pciutils' pci.ids), the
//   vendor and device names follow it.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "hostdev/device_manager.h"
#include "hostdev/device_manager_platform.h"
#include "hostdev/sysfs_reader.h"
#include "hostdev/sysfs_storage.h"

namespace corvantis {

namespace {

constexpr const char* kClassBlock = "/sys/class/block/";
constexpr const char* kCdRomClassGuid = "{4D36E965-E325-11CE-BFC1-08002BE10318}";
constexpr std::uint64_t kResourceIo = 0x100;
constexpr std::uint64_t kResourceMem = 0x200;
constexpr std::size_t kBarLines = 6;
constexpr const char* kPciIdFiles[] = {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids",
                                       "/usr/share/pci.ids"};

std::string Cut(std::string text, std::size_t capacity) {
  if (text.size() >= capacity) text.resize(capacity - 1);
  return text;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::vector<std::string>& parts, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return path;
}

// "DDDD:BB:DD.F", the name of a PCI device.
struct PciAddress {
  unsigned bus = 0, device = 0, function = 0;
};
std::optional<PciAddress> ParsePciName(const std::string& name) {
  if (name.size() != 12 || name[4] != ':' || name[7] != ':' || name[10] != '.') return std::nullopt;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u}) {
    if (!IsHexText(std::string(1, name[i]))) return std::nullopt;
  }
  PciAddress address;
  address.bus = static_cast<unsigned>(std::stoul(name.substr(5, 2), nullptr, 16));
  address.device = static_cast<unsigned>(std::stoul(name.substr(8, 2), nullptr, 16));
  address.function = static_cast<unsigned>(std::stoul(name.substr(11, 1), nullptr, 16));
  if (address.device > 0x1f || address.function > 7) return std::nullopt;
  return address;
}

// The words of a line, split at spaces and tabs.
std::vector<std::string> SplitBlanks(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) break;
    const std::size_t end = line.find_first_of(" \t", at);
    words.push_back(line.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end;
  }
  return words;
}

std::optional<std::uint64_t> ParseHex64(const std::string& text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || text.size() > 18 ||
      !IsHexText(text)) {
    return std::nullopt;
  }
  return std::stoull(text.substr(2), nullptr, 16);
}

// Names of the storage controllers' PCI classes (base class, subclass).
std::string PciClassName(std::uint32_t classCode) {
  switch (classCode >> 8) {
    case 0x0100:
      return "SCSI storage controller";
    case 0x0101:
      return "IDE interface";
    case 0x0104:
      return "RAID bus controller";
    case 0x0106:
      return "SATA controller";
    case 0x0107:
      return "Serial Attached SCSI controller";
    case 0x0108:
      return "Non-volatile memory controller";
    case 0x0180:
      return "Mass storage controller";
    case 0x0600:
      return "Host bridge";
    case 0x0601:
      return "ISA bridge";
    case 0x0604:
      return "PCI bridge";
    case 0x0c00:
      return "FireWire (IEEE 1394)";
    case 0x0c03:
      return "USB controller";
    case 0x0c04:
      return "Fibre Channel";
    default:
      break;
  }
  if ((classCode >> 16) == 0x01) return "Mass storage controller";
  return "PCI device";
}

// Transfer-mode numbers of libata's mode names ("XFER_UDMA_5"): one bit per
// mode, as the IDE channel settings count them:
//   PIO 0-4          bits 0-4   (XFER_PIO_SLOW counts as PIO 0)
//   single-word DMA  bits 5-7   (modes 0-2)
//   multi-word DMA   bits 8-10  (modes 0-2)
//   Ultra DMA        bits 11-18 (modes 0-7)
// The CompactFlash modes (PIO 5 and 6, multi-word DMA 3 and 4) have no bit:
// nothing, as for an empty or unknown name.
std::optional<std::uint32_t> TransferModeNumber(const std::string& name) {
  struct Family {
    const char* prefix;
    std::uint32_t first;
    long last;
  };
  static constexpr Family kFamilies[] = {{"XFER_PIO_", timing::kPio0, 4},
                                         {"XFER_SW_DMA_", timing::kSwDma0, 2},
                                         {"XFER_MW_DMA_", timing::kMwDma0, 2},
                                         {"XFER_UDMA_", timing::kUdma0, 7}};
  if (name == "XFER_PIO_SLOW") return timing::kPio0;
  for (const auto& family : kFamilies) {
    const auto mode = NumberAfter(name, family.prefix);
    if (mode && *mode <= family.last) return family.first << *mode;
  }
  return std::nullopt;
}

class LinuxDevMgrPlatform final : public DevMgrPlatform {
 public:
  LinuxDevMgrPlatform(std::string root, const DevMgrTrace& trace)
      : sysfs_(std::move(root)), trace_(trace) {}

  bool CheckSystemSupport() override { return sysfs_.Exists("/sys/class/block"); }

  int CountCdRomDrives() override { return static_cast<int>(CdRomNames().size()); }

  std::vector<RegData> GetGuidRegistryInfo(std::size_t capacity) override {
    std::vector<RegData> records;
    for (const auto& [number, name] : CdRomNames()) {
      if (records.size() >= capacity) break;
      records.push_back(Describe(name, number));
    }
    return records;
  }

  ConfigResult GetDevInstConfig(const RegData& record, int level,
                                tMyIOResource& resource) override {
    const auto pci = PciDevices(record);
    if (static_cast<std::size_t>(level) >= pci.size()) return ConfigResult::NoDevice;
    const std::string file = pci[static_cast<std::size_t>(level)] + "/resource";
    trace_.Step("<< ========== Enter GetDevInstConfig ========== >>\n");
    resource = tMyIOResource{};
    trace_.Step(" Read " + file + "\n");
    const auto lines = sysfs_.ReadLines(file, kBarLines);
    if (!lines) {
      trace_.Step(TraceFormat(" Return error code = %lX\n", static_cast<unsigned long>(ENOENT)));
      return ConfigResult::NoRanges;
    }
    bool added = false;
    for (const std::string& line : *lines) {
      const std::vector<std::string> fields = SplitBlanks(line);
      if (fields.size() < 3) continue;
      const auto s = ParseHex64(fields[0]), e = ParseHex64(fields[1]), f = ParseHex64(fields[2]);
      if (!s || !e || !f) continue;
      if (*f & kResourceIo) {
        added |= AddAllocatedRange(resource, false, *s, *e);
      } else if (*f & kResourceMem) {
        added |= AddAllocatedRange(resource, true, *s, *e);
      }
    }
    return added ? ConfigResult::Found : ConfigResult::NoRanges;
  }

  std::optional<std::uint32_t> LegacyIdeChannel(const RegData& record) override {
    if (!record.OnIdeChannel || record.UIAddress > 1) return std::nullopt;
    const auto pci = PciDevices(record);
    if (pci.empty()) return std::nullopt;
    const auto classText = sysfs_.ReadAttribute(pci.front() + "/class");
    if (!classText) return std::nullopt;
    const auto classCode = ParseHex64(*classText);
    if (!classCode || (*classCode >> 8) != 0x0101) return std::nullopt;
    // Programming interface: bit 0 primary, bit 2 secondary channel in native mode.
    const std::uint64_t nativeBit = record.UIAddress == 0 ? 0x01 : 0x04;
    if (*classCode & nativeBit) return std::nullopt;
    return record.UIAddress;
  }

  // First the mode in use (xfer_mode), then the DMA mode the device is set to
  // (dma_mode), then its PIO mode (pio_mode).
  std::optional<std::array<std::optional<std::uint32_t>, 3>> ReadTimingModes(
      const RegData& record) override {
    const auto device = AtaDeviceDir(record);
    if (!device) return std::nullopt;
    const auto inUse = sysfs_.ReadAttribute(*device + "/xfer_mode");
    if (!inUse) return std::nullopt;
    std::array<std::optional<std::uint32_t>, 3> modes;
    modes[0] = TransferModeNumber(*inUse);
    modes[1] = TransferModeNumber(sysfs_.ReadAttribute(*device + "/dma_mode").value_or(""));
    modes[2] = TransferModeNumber(sysfs_.ReadAttribute(*device + "/pio_mode").value_or(""));
    return modes;
  }

 private:
  std::vector<std::pair<long, std::string>> CdRomNames() const {
    std::vector<std::pair<long, std::string>> names;
    for (const auto& name : sysfs_.List(kClassBlock)) {
      if (const auto number = NumberAfter(name, "sr")) names.emplace_back(*number, name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string LinkName(const std::string& path) const {
    const auto target = sysfs_.Resolve(path);
    return target ? BaseName(*target) : std::string();
  }

  RegData Describe(const std::string& name, long number) {
    RegData record;
    record.DevicePath = Cut("/dev/" + name, kDevicePathCapacity);
    record.PdoName = Cut(name, kTextCapacity);
    record.DeviceNumber = static_cast<std::uint8_t>(number & 0xff);
    record.ClassGuid = ParseGuidText(kCdRomClassGuid).value_or(Guid{});
    if (const auto kb = sysfs_.ReadAttribute(kClassBlock + name + "/queue/max_hw_sectors_kb")) {
      if (const auto value = ParseDecimal(*kb, 0x3fffff)) {
        record.MaxTransferLength = static_cast<std::uint32_t>(*value) * 1024u;
      }
    }
    const auto device = sysfs_.Resolve(kClassBlock + name + "/device");
    if (!device) {
      trace_.Step("no SCSI device for " + name + "\n");
      return record;
    }
    const auto parts = PathComponents(*device);
    record.InstanceId = Cut(*device, kTextCapacity);
    record.Location = Cut(parts.empty() ? std::string() : parts.back(), kTextCapacity);
    const std::string vendor = sysfs_.ReadAttribute(*device + "/vendor").value_or("");
    const std::string model = sysfs_.ReadAttribute(*device + "/model").value_or("");
    record.Description =
        Cut(vendor + (vendor.empty() || model.empty() ? "" : " ") + model, kTextCapacity);
    record.FriendlyName = record.Description;
    record.Driver = Cut(LinkName(*device + "/driver"), kTextCapacity);
    record.Service = Cut(LinkName(*device + "/driver/module"), kTextCapacity);
    record.HardwareId =
        Cut(sysfs_.ReadAttribute(*device + "/modalias").value_or(""), kTextCapacity);
    if (!parts.empty()) {
      if (const auto address = ParseScsiDeviceName(parts.back())) {
        record.ScsiAddressKnown = true;
        record.ScsiAddress = ScsiAddressRecord{
            8, static_cast<std::uint16_t>((*address)[0]), static_cast<std::uint16_t>((*address)[1]),
            static_cast<std::uint16_t>((*address)[2]), static_cast<std::uint16_t>((*address)[3])};
        record.UIAddress = record.ScsiAddress.PathId;
      }
    }
    record.BusType = ClassifyStorageBus(sysfs_, *device);
    const auto ataIndex = AtaPortIndex(parts);
    if (record.BusType == 7) {
      record.Enumerator = "USBSTOR";
    } else if (record.BusType == 4) {
      record.Enumerator = "SBP2";
    } else if (ataIndex) {
      record.Enumerator = "IDE";
      const std::string port = Join(parts, *ataIndex + 1);
      const auto portNo = sysfs_.ReadAttribute(port + "/ata_port/" + parts[*ataIndex] + "/port_no");
      const auto value = portNo ? ParseDecimal(*portNo, 255) : std::nullopt;
      record.UIAddress = value && *value >= 1 ? static_cast<std::uint32_t>(*value - 1) : 0;
    } else if (record.ScsiAddressKnown) {
      record.Enumerator = "SCSI";
    }
    record.OnIdeChannel = record.Enumerator == "IDE";
    record.Parents = Chain(parts);
    trace_.Step(TraceFormat("nCount = %d\n", static_cast<int>(number)));
    return record;
  }

  static std::optional<std::size_t> AtaPortIndex(const std::vector<std::string>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (NumberAfter(parts[i], "ata")) return i;
    }
    return std::nullopt;
  }

  // The devices above the last component of `parts`, nearest first, up to the
  // top of /sys/devices.
  std::unique_ptr<DevNodeInfo> Chain(const std::vector<std::string>& parts) const {
    if (parts.size() < 3 || parts[0] != "sys" || parts[1] != "devices") return nullptr;
    std::unique_ptr<DevNodeInfo> head;
    DevNodeInfo* tail = nullptr;
    for (std::size_t count = parts.size() - 1; count > 2; --count) {
      auto node = Node(Join(parts, count));
      DevNodeInfo* raw = node.get();
      if (tail) {
        tail->next = std::move(node);
      } else {
        head = std::move(node);
      }
      tail = raw;
    }
    return head;
  }

  std::unique_ptr<DevNodeInfo> Node(const std::string& path) const {
    auto node = std::make_unique<DevNodeInfo>();
    const std::string name = BaseName(path);
    node->InstanceId = Cut(path, kTextCapacity);
    node->Location = Cut(name, kTextCapacity);
    node->Subsystem = Cut(LinkName(path + "/subsystem"), kTextCapacity);
    node->Driver = Cut(LinkName(path + "/driver"), kTextCapacity);
    node->Service = Cut(LinkName(path + "/driver/module"), kTextCapacity);
    std::string description;
    if (const auto pci = ParsePciName(name)) {
      node->BusNumber = static_cast<std::uint8_t>(pci->bus);
      node->DeviceNumber = static_cast<std::uint8_t>(pci->device);
      node->FunctionNumber = static_cast<std::uint8_t>(pci->function);
      node->BusNumberValid = node->DeviceNumberValid = node->FunctionNumberValid = true;
      const auto vendor = ParseHexId(sysfs_.ReadAttribute(path + "/vendor").value_or(""));
      const auto product = ParseHexId(sysfs_.ReadAttribute(path + "/device").value_or(""));
      if (vendor && product) {
        node->VendorId = *vendor;
        node->ProductId = *product;
      }
      const auto classCode = ParseHex64(sysfs_.ReadAttribute(path + "/class").value_or(""));
      description = PciClassName(static_cast<std::uint32_t>(classCode.value_or(0)));
      if (vendor && product) {
        const std::string names = PciNames(*vendor, *product);
        if (!names.empty()) description += ": " + names;
      }
    } else if (const auto usbVendor = sysfs_.ReadAttribute(path + "/idVendor")) {
      const auto vendor = ParseHexId(*usbVendor);
      const auto product = ParseHexId(sysfs_.ReadAttribute(path + "/idProduct").value_or(""));
      if (vendor && product) {
        node->VendorId = *vendor;
        node->ProductId = *product;
      }
      const std::string maker = sysfs_.ReadAttribute(path + "/manufacturer").value_or("");
      const std::string product_name = sysfs_.ReadAttribute(path + "/product").value_or("");
      description = maker + (maker.empty() || product_name.empty() ? "" : " ") + product_name;
      if (description.empty()) description = "USB device";
    } else if (sysfs_.Exists(path + "/bInterfaceClass")) {
      description = "USB interface";
    } else if (NumberAfter(name, "host")) {
      const auto driver = sysfs_.ReadAttribute(path + "/scsi_host/" + name + "/proc_name");
      description = "SCSI host" + (driver ? " (" + *driver + ")" : std::string());
    } else if (name.rfind("target", 0) == 0) {
      description = "SCSI target";
    } else if (const auto ata = NumberAfter(name, "ata")) {
      description = "ATA port " + std::to_string(*ata);
    } else if (NumberAfter(name, "virtio")) {
      description = "virtio device";
    } else if (name.rfind("pci", 0) == 0) {
      description = "PCI root bus " + name.substr(3);
    } else {
      description = name;
    }
    node->Description = Cut(description, kTextCapacity);
    return node;
  }

  // The PCI devices of the record's chain, nearest first.
  std::vector<std::string> PciDevices(const RegData& record) const {
    std::vector<std::string> paths;
    for (const DevNodeInfo* node = record.Parents.get(); node; node = node->next.get()) {
      if (node->DeviceNumberValid && ParsePciName(node->Location))
        paths.push_back(node->InstanceId);
    }
    return paths;
  }

  // The ata_device folder of the record's drive: devP.T of linkP (parallel
  // and SATA ports), or devP.C.0 of linkP.C behind a port multiplier.
  std::optional<std::string> AtaDeviceDir(const RegData& record) const {
    const auto parts = PathComponents(record.InstanceId);
    const auto index = AtaPortIndex(parts);
    if (!index) return std::nullopt;
    const std::string port = Join(parts, *index + 1);
    const std::string p = parts[*index].substr(3);
    const std::string channel = std::to_string(record.ScsiAddress.PathId);
    std::string link = "link" + p,
                device = "dev" + p + "." + std::to_string(record.ScsiAddress.TargetId);
    if (record.ScsiAddress.PathId != 0 && sysfs_.Exists(port + "/link" + p + "." + channel)) {
      link = "link" + p + "." + channel;
      device = "dev" + p + "." + channel + ".0";
    }
    const std::string base = port + "/" + link + "/" + device;
    for (const auto& where : {base + "/ata_device/" + device, base}) {
      if (sysfs_.Exists(where + "/xfer_mode")) return where;
    }
    return std::nullopt;
  }

  // "Intel Corporation 82371SB PIIX3 IDE [Natoma/Triton II]" from the PCI ID
  // database: vendor lines "8086  Intel Corporation", their device lines
  // "<tab>7010  82371SB ...". Empty when the system has no database or it does not
  // know the vendor; the vendor alone when it does not know the device.
  std::string PciNames(std::uint16_t vendor, std::uint16_t device) const {
    const auto key = std::make_pair(vendor, device);
    if (const auto known = pciNames_.find(key); known != pciNames_.end()) return known->second;
    char vendorText[8], deviceText[8];
    std::snprintf(vendorText, sizeof vendorText, "%04x", static_cast<unsigned>(vendor));
    std::snprintf(deviceText, sizeof deviceText, "%04x", static_cast<unsigned>(device));
    std::string names;
    for (const char* file : kPciIdFiles) {
      bool inVendor = false;
      const bool read = sysfs_.ForEachLine(file, [&](const std::string& line) {
        if (line.empty() || line[0] == '#') return true;
        if (line[0] != '\t') {
          if (inVendor) return false;
          if (line.size() > 6 && line.compare(0, 4, vendorText) == 0 && line[4] == ' ') {
            inVendor = true;
            names = line.substr(6);
          }
        } else if (inVendor && line.size() > 7 && line.compare(1, 4, deviceText) == 0 &&
                   line[5] == ' ') {
          names += " " + line.substr(7);
          return false;
        }
        return true;
      });
      if (read) break;
    }
    pciNames_[key] = names;
    return names;
  }

  SysfsReader sysfs_;
  const DevMgrTrace& trace_;
  mutable std::map<std::pair<std::uint16_t, std::uint16_t>, std::string> pciNames_;
};

}  // namespace

std::string DefaultTraceFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/corvantis";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/corvantis";
  return {};
}

std::unique_ptr<DevMgrPlatform> MakeDevMgrPlatform(const DeviceManagerOptions& options,
                                                   const DevMgrTrace& trace) {
  return std::make_unique<LinuxDevMgrPlatform>(options.systemRoot, trace);
}

}  // namespace corvantis
