// USB topology from sysfs.
//
// How the kernel's view maps onto the packed position:
// - Host controller: the parent device of one or more root hubs `usbN` (an xHCI
//   controller carries two, one per speed, as Windows shows one controller with
//   one root hub). Controllers are numbered 1, 2, ... in the order of their
//   lowest bus number, as the Windows walk numbers them in the order it opens
//   them.
// - Hub: the Windows walk counts hubs as it enters them depth-first, root hub
//   first, ports in ascending order. Here the hubs of the device's controller
//   (its root hub and every external hub, bDeviceClass 09) are put in that same
//   order (bus, then port chain) and the hub the device hangs on gets its rank.
//   The two root hubs of an xHCI controller (USB 2 and USB 3 speeds) are the one
//   root hub Windows shows: both rank 1, and the hubs of either bus follow it.
// - Port: a USB device directory is named `bus-port[.port...]`; `2-1.4` is
//   bus 2, root port 1, port 4 of the hub there. The last number is the port,
//   1-based as on Windows.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "hostdev/sysfs_reader.h"
#include "hostdev/usb_topology.h"

namespace corvantis {

struct TUsbController::Impl {
  SysfsReader sysfs;
};

namespace {

constexpr const char* kUsbDevices = "/sys/bus/usb/devices";

// A USB device directory name: bus number and port chain.
struct UsbDeviceName {
  long bus = 0;
  std::vector<long> ports;
};

std::optional<UsbDeviceName> ParseUsbDeviceName(const std::string& name) {
  const auto dash = name.find('-');
  if (dash == std::string::npos) return std::nullopt;
  UsbDeviceName parsed;
  const auto bus = ParseDecimal(name.substr(0, dash), 255);
  if (!bus) return std::nullopt;
  parsed.bus = *bus;
  std::size_t start = dash + 1;
  while (true) {
    const auto dot = name.find('.', start);
    const auto port = ParseDecimal(
        name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (!port || *port == 0) return std::nullopt;
    parsed.ports.push_back(*port);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parsed;
}

// "usbN": the root hub of bus N.
std::optional<long> ParseRootHubName(const std::string& name) {
  if (name.size() < 4 || name.compare(0, 3, "usb") != 0) return std::nullopt;
  return ParseDecimal(name.substr(3), 255);
}

std::string JoinComponents(const std::vector<std::string>& parts, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return path;
}

using HubKey = std::pair<long, std::vector<long>>;  // bus, port chain (empty = root hub)

}  // namespace

TUsbController::TUsbController(std::string systemRoot)
    : impl_(std::make_unique<Impl>(Impl{SysfsReader(std::move(systemRoot))})) {}

TUsbController::~TUsbController() = default;

std::int32_t TUsbController::FindUsbPosition(const std::string& devicePath) {
  targetPath_ = devicePath;
  found_ = false;
  position_ = kNoUsbPosition;
  const SysfsReader& sysfs = impl_->sysfs;

  std::string sysPath = devicePath;
  if (devicePath.rfind("/dev/", 0) == 0) {
    const std::string node = devicePath.substr(5);
    sysPath = "/sys/class/block/" + node + "/device";
    if (!sysfs.Exists(sysPath)) sysPath = "/sys/class/scsi_generic/" + node + "/device";
  }
  const auto resolved = sysfs.Resolve(sysPath);
  if (!resolved) return position_;
  const auto parts = PathComponents(*resolved);

  // The nearest USB device above the storage device, and the root hub above it.
  std::optional<UsbDeviceName> device;
  std::size_t deviceIndex = 0;
  for (std::size_t i = parts.size(); i-- > 0;) {
    if ((device = ParseUsbDeviceName(parts[i]))) {
      deviceIndex = i;
      break;
    }
  }
  if (!device) return position_;
  std::optional<std::size_t> rootHubIndex;
  for (std::size_t i = deviceIndex; i-- > 0;) {
    if (ParseRootHubName(parts[i]) == device->bus) {
      rootHubIndex = i;
      break;
    }
  }
  if (!rootHubIndex) return position_;
  const std::string controllerPath = JoinComponents(parts, *rootHubIndex);

  // Controllers in the order of their lowest bus number; the buses of ours.
  const auto names = sysfs.List(kUsbDevices);
  std::vector<std::pair<long, std::string>> rootHubs;  // bus, controller path
  for (const auto& name : names) {
    const auto bus = ParseRootHubName(name);
    if (!bus) continue;
    const auto hub = sysfs.Resolve(std::string(kUsbDevices) + "/" + name);
    if (!hub) continue;
    // A link that leads to the top of the tree names no controller.
    const auto hubParts = PathComponents(*hub);
    if (hubParts.size() < 2) continue;
    rootHubs.emplace_back(*bus, JoinComponents(hubParts, hubParts.size() - 1));
  }
  std::sort(rootHubs.begin(), rootHubs.end());
  int controller = 0;
  std::vector<std::string> seen;
  std::vector<long> ourBuses;
  for (const auto& [bus, path] : rootHubs) {
    if (std::find(seen.begin(), seen.end(), path) == seen.end()) {
      seen.push_back(path);
      if (path == controllerPath) controller = static_cast<int>(seen.size());
    }
    if (path == controllerPath) ourBuses.push_back(bus);
  }
  if (controller == 0) {
    // The bus list is unreadable: the bus number is the best ordinal left.
    controller = static_cast<int>(device->bus);
    ourBuses = {device->bus};
  }

  // Rank of the hub the device hangs on among the controller's hubs: its root
  // hub (one for all its buses) first, then the external hubs.
  std::vector<HubKey> hubs;  // bus and port chain
  for (const auto& name : names) {
    const auto hub = ParseUsbDeviceName(name);
    if (!hub || std::find(ourBuses.begin(), ourBuses.end(), hub->bus) == ourBuses.end()) continue;
    if (sysfs.ReadAttribute(std::string(kUsbDevices) + "/" + name + "/bDeviceClass") != "09") {
      continue;
    }
    hubs.emplace_back(hub->bus, hub->ports);
  }
  const HubKey parent{device->bus,
                      std::vector<long>(device->ports.begin(), device->ports.end() - 1)};
  auto hub = static_cast<int>(device->ports.size());  // its depth, when the hubs are unknown
  if (!names.empty() && !parent.second.empty()) {
    hub = 2 + static_cast<int>(std::count_if(hubs.begin(), hubs.end(),
                                             [&](const HubKey& h) { return h < parent; }));
  } else if (!names.empty()) {
    hub = 1;  // on a port of the root hub
  }
  position_ = PackUsbPosition(UsbPlace{controller, hub, static_cast<int>(device->ports.back())});
  found_ = true;
  return position_;
}

namespace {

constexpr const char* kBlockClass = "/sys/class/block";

bool IsDisk(int driveType) {
  return driveType == kUsbLookupRemovable || driveType == kUsbLookupFixed;
}

// The kernel's name of the N-th SCSI disk: letters counted from "a", "z"
// followed by "aa".
std::string DiskName(std::uint32_t number) {
  std::string letters;
  std::uint64_t n = std::uint64_t{number} + 1;
  while (n > 0) {
    --n;
    letters.insert(letters.begin(), static_cast<char>('a' + n % 26));
    n /= 26;
  }
  return "sd" + letters;
}

// Whether a block device name is one of the drive type: "srN" for CD-ROM,
// "sd" and letters (a whole disk, not a partition) for disks.
bool NameOfType(const std::string& name, int driveType) {
  const auto rest = [&](std::size_t from) { return name.substr(std::min(from, name.size())); };
  if (driveType == kUsbLookupCdRom) {
    return name.rfind("sr", 0) == 0 && ParseDecimal(rest(2)).has_value();
  }
  return IsDisk(driveType) && name.rfind("sd", 0) == 0 && name.size() > 2 &&
         std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

std::string TUsbController::FindInterfacePathByDeviceNumber(std::uint32_t deviceNumber,
                                                            int driveType) {
  std::string name;
  if (driveType == kUsbLookupCdRom) {
    name = "sr" + std::to_string(deviceNumber);
  } else if (IsDisk(driveType)) {
    name = DiskName(deviceNumber);
  } else {
    return "0";
  }
  if (!impl_->sysfs.Exists(std::string(kBlockClass) + "/" + name)) return "0";
  return "/dev/" + name;
}

std::string TUsbController::FindInterfacePathByDriverKey(const std::string& driverKey,
                                                         int driveType) {
  if (driveType != kUsbLookupCdRom && !IsDisk(driveType)) return "0";
  const SysfsReader& sysfs = impl_->sysfs;
  if (!sysfs.Exists(kBlockClass)) return "0";
  if (!ParseUsbDeviceName(driverKey)) return "";
  for (const auto& name : sysfs.List(kBlockClass)) {
    if (!NameOfType(name, driveType)) continue;
    const auto device = sysfs.Resolve(std::string(kBlockClass) + "/" + name + "/device");
    if (!device) continue;
    // The USB device it belongs to is the nearest one above it (a hub
    // further up has a key of its own).
    const auto parts = PathComponents(*device);
    const auto nearest = std::find_if(parts.rbegin(), parts.rend(), [](const std::string& part) {
      return ParseUsbDeviceName(part).has_value();
    });
    if (nearest != parts.rend() && *nearest == driverKey) return "/dev/" + name;
  }
  return "";
}

}  // namespace corvantis
