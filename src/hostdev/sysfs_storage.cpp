#include "hostdev/sysfs_storage.h"

#include <vector>

namespace corvantis {

namespace {
// Storage bus type codes.
constexpr std::uint8_t kBusUnknown = 0, kBusScsi = 1, kBusAtapi = 2, kBusIeee1394 = 4, kBusUsb = 7,
                       kBusIscsi = 9, kBusSas = 10, kBusSata = 11;
}  // namespace

std::optional<long> NumberAfter(const std::string& text, const std::string& prefix) {
  if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  return ParseDecimal(text.substr(prefix.size()));
}

std::optional<std::array<long, 4>> ParseScsiDeviceName(const std::string& name) {
  std::array<long, 4> fields{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto colon = name.find(':', start);
    if ((colon == std::string::npos) != (i == 3)) return std::nullopt;
    const auto field = ParseDecimal(
        name.substr(start, colon == std::string::npos ? std::string::npos : colon - start), 32767);
    if (!field) return std::nullopt;
    fields[i] = *field;
    start = colon + 1;
  }
  return fields;
}

std::uint8_t ClassifyStorageBus(const SysfsReader& sysfs, const std::string& devicePath) {
  const auto parts = PathComponents(devicePath);
  // A USB device or root hub above the SCSI device: a USB bridge, whatever it
  // speaks behind it.
  for (const auto& part : parts) {
    if (NumberAfter(part, "usb")) return kBusUsb;
  }
  // sbp2 gives its SCSI devices an ieee1394_id; the FireWire node is "fwN".
  if (sysfs.Exists(devicePath + "/ieee1394_id")) return kBusIeee1394;
  for (const auto& part : parts) {
    if (NumberAfter(part, "fw")) return kBusIeee1394;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!NumberAfter(parts[i], "ata")) continue;
    // libata: a SATA link knows its speed, a parallel (IDE) one does not.
    std::string port;
    for (std::size_t j = 0; j <= i; ++j) port += "/" + parts[j];
    for (const auto& link : sysfs.List(port)) {
      if (link.rfind("link", 0) != 0) continue;
      for (const auto& where : {port + "/" + link + "/ata_link/" + link, port + "/" + link}) {
        const auto speed = sysfs.ReadAttribute(where + "/sata_spd");
        if (speed) return speed->empty() || *speed == "<unknown>" ? kBusAtapi : kBusSata;
      }
    }
    return kBusAtapi;
  }
  for (const auto& part : parts) {
    if (part.rfind("end_device-", 0) == 0 || part.rfind("expander-", 0) == 0) return kBusSas;
    if (NumberAfter(part, "session")) return kBusIscsi;
  }
  for (const auto& part : parts) {
    if (NumberAfter(part, "host")) return kBusScsi;
  }
  return kBusUnknown;
}

}  // namespace corvantis
