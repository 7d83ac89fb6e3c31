/*
 * Scans the system for optical drives through a device manager and prints what each record holds,
 * as indented text or as one JSON document. Run takes a fresh manager from the factory, clears it,
 * scans, and then hands each record to PrintText or RecordJson; both walk the same linked chain of
 * parent devices. The small helpers above them turn numbers and optional fields into text. The
 * output is written before the check for an empty result, so a caller gets a complete document
 * even when no drive was found.
 */
#include "cli/devices_command.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

#include "cli/drive_argument.h"
#include "cli/exit_codes.h"
#include "drive/drive_host.h"

namespace corvantis::cli {
namespace {

// The buffer holds the longest result: "0x", 16 digits and the closing null make 19 characters.
std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string Hex4(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value));
  return text;
}

// Prints the range with its last address included, hence the minus one: base 0x1F0 with length 8
// gives "0x1F0-0x1F7". A length of 0 or 1 prints the base alone, which also keeps length 0 from
// producing an end below its start.
std::string RangeText(std::uint64_t base, std::uint64_t length) {
  if (length <= 1) return Hex(base);
  return Hex(base) + "-" + Hex(base + length - 1);
}

std::string AddressText(const RegData& record) {
  if (!record.ScsiAddressKnown) return "unknown";
  const auto& a = record.ScsiAddress;
  return std::to_string(a.PortNumber) + ":" + std::to_string(a.PathId) + ":" +
         std::to_string(a.TargetId) + ":" + std::to_string(a.Lun);
}

std::string BusName(const RegData& record) {
  return std::string(StorageBusName(static_cast<StorageBusType>(record.BusType)));
}

// Mode 0 counts as not known and never reaches TimingModeName here; any other value shows its name
// and then the raw number, such as "(0x10)", so a mode can be told apart by value too.
std::string ModeText(std::uint32_t mode) {
  if (mode == 0) return "-";
  return TimingModeName(mode) + " (" + Hex(mode) + ")";
}

// A file that cannot be opened gives an empty list and no error, so callers need no check of their
// own. A newline at the end of the file adds no empty last line.
std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Texts from the device tree (names a device gives itself among them) reach
// the terminal through DisplayText.
std::string NodeLine(const DevNodeInfo& node) {
  std::string line = DisplayText(node.Location);
  // The description is left out when it would only repeat the location.
  if (!node.Description.empty() && node.Description != node.Location) {
    line += "  " + DisplayText(node.Description);
  }
  // Both ids at zero mean there is nothing to show; one nonzero id is enough to print the pair, as
  // in "[8086:0000]".
  if (node.VendorId != 0 || node.ProductId != 0) {
    line += "  [" + Hex4(node.VendorId) + ":" + Hex4(node.ProductId) + "]";
  }
  // The three numbers are only useful as a full position, so one invalid part drops them all.
  if (node.BusNumberValid && node.DeviceNumberValid && node.FunctionNumberValid) {
    line += "  bus " + std::to_string(node.BusNumber) + " device " +
            std::to_string(node.DeviceNumber) + " function " + std::to_string(node.FunctionNumber);
  }
  if (!node.Subsystem.empty()) line += "  subsystem " + DisplayText(node.Subsystem);
  if (!node.Driver.empty()) line += "  driver " + DisplayText(node.Driver);
  return line;
}

void PrintText(std::ostream& out, const DeviceManager& manager) {
  bool first = true;
  for (const RegData& r : manager.Records()) {
    if (!first) out << '\n';
    first = false;
    out << DisplayText(r.DevicePath) << "  "
        << (r.Description.empty() ? "-" : DisplayText(r.Description)) << '\n';
    // int{} makes the bus type and device number print as numbers; a byte-sized field streamed
    // directly would come out as a character.
    out << "  address " << AddressText(r) << ", bus " << BusName(r) << " (" << int{r.BusType}
        << "), enumerator " << (r.Enumerator.empty() ? "-" : DisplayText(r.Enumerator))
        << ", device number " << int{r.DeviceNumber} << ", channel " << r.UIAddress << '\n';
    out << "  largest transfer: ";
    if (r.MaxTransferLength == 0) {
      out << "unknown\n";
    } else {
      // The division drops the remainder: 131072 bytes show as 128 KiB, 65535 bytes as 63 KiB. The
      // exact byte count stands beside it for that reason.
      out << r.MaxTransferLength << " bytes (" << r.MaxTransferLength / 1024 << " KiB)\n";
    }
    out << "  ports: ";
    if (r.IoRangesValid) {
      out << "command " << RangeText(r.CommandBase, r.CommandLength) << ", control "
          << RangeText(r.ControlBase, r.ControlLength) << '\n';
    } else {
      out << "-\n";
    }
    out << "  memory: ";
    if (!r.HasMemoryRanges) out << "-";
    for (std::uint32_t i = 0; i < r.MemoryRangeCount; ++i) {
      out << (i ? ", " : "") << RangeText(r.MemoryRanges[i].Base, r.MemoryRanges[i].Length);
    }
    out << '\n';
    out << "  transfer mode: " << ModeText(r.TimingMode[0]) << ", second "
        << ModeText(r.TimingMode[1]) << ", third " << ModeText(r.TimingMode[2]) << '\n';
    out << "  devices above:\n";
    std::string indent = "    ";
    // Follows the chain from the record's first parent through each next pointer, borrowing nodes
    // that the record keeps owning. Two more spaces per step turn the chain into a staircase; a
    // record without parents prints the heading alone.
    for (const DevNodeInfo* node = r.Parents.get(); node; node = node->next.get()) {
      out << indent << NodeLine(*node) << '\n';
      indent += "  ";
    }
  }
}

// Both values are hex strings and not JSON numbers, so length 8 becomes "0x8". The nested braces
// form an object because each inner pair begins with a string.
nlohmann::ordered_json RangeJson(std::uint64_t base, std::uint64_t length) {
  return {{"base", Hex(base)}, {"length", Hex(length)}};
}

// Builds the nested arrays first and then the record's object. Device texts go in unfiltered,
// unlike in PrintText: control characters below 0x20 are escaped when the JSON is dumped, and
// Run's dump call replaces bytes that are not UTF-8. Parts that are not known are written as null,
// so their keys are present in each record.
nlohmann::ordered_json RecordJson(const RegData& r) {
  nlohmann::ordered_json chain = nlohmann::ordered_json::array();
  for (const DevNodeInfo* node = r.Parents.get(); node; node = node->next.get()) {
    nlohmann::ordered_json entry{
        {"name", node->Location},           {"instanceId", node->InstanceId},
        {"subsystem", node->Subsystem},     {"driver", node->Driver},
        {"service", node->Service},         {"description", node->Description},
        {"vendorId", Hex4(node->VendorId)}, {"productId", Hex4(node->ProductId)}};
    if (node->BusNumberValid && node->DeviceNumberValid && node->FunctionNumberValid) {
      entry["pci"] = {{"bus", node->BusNumber},
                      {"device", node->DeviceNumber},
                      {"function", node->FunctionNumber}};
    } else {
      entry["pci"] = nullptr;
    }
    chain.push_back(std::move(entry));
  }
  nlohmann::ordered_json memory = nlohmann::ordered_json::array();
  for (std::uint32_t i = 0; i < r.MemoryRangeCount; ++i) {
    memory.push_back(RangeJson(r.MemoryRanges[i].Base, r.MemoryRanges[i].Length));
  }
  nlohmann::ordered_json modes = nlohmann::ordered_json::array();
  // Each entry is listed, zero ones included, so the position in the array tells first, second and
  // third mode apart.
  for (const auto mode : r.TimingMode) {
    modes.push_back({{"value", Hex(mode)}, {"name", TimingModeName(mode)}});
  }
  nlohmann::ordered_json json{
      {"devicePath", r.DevicePath},
      {"instanceId", r.InstanceId},
      {"description", r.Description},
      {"enumerator", r.Enumerator},
      {"driver", r.Driver},
      {"service", r.Service},
      {"hardwareId", r.HardwareId},
      {"onIdeChannel", r.OnIdeChannel},
      {"scsiAddressKnown", r.ScsiAddressKnown},
  };
  if (r.ScsiAddressKnown) {
    json["scsiAddress"] = {{"port", r.ScsiAddress.PortNumber},
                           {"path", r.ScsiAddress.PathId},
                           {"target", r.ScsiAddress.TargetId},
                           {"lun", r.ScsiAddress.Lun}};
  } else {
    json["scsiAddress"] = nullptr;
  }
  json["deviceNumber"] = r.DeviceNumber;
  json["busType"] = r.BusType;
  json["bus"] = BusName(r);
  json["uiAddress"] = r.UIAddress;
  // A default-constructed JSON value is null, which marks a UI number that is not valid; 0 stays a
  // usable number.
  json["uiNumber"] =
      r.UINumberValid ? nlohmann::ordered_json(r.UINumber) : nlohmann::ordered_json();
  json["maxTransferLength"] = r.MaxTransferLength;
  if (r.IoRangesValid) {
    json["ports"] = {{"command", RangeJson(r.CommandBase, r.CommandLength)},
                     {"control", RangeJson(r.ControlBase, r.ControlLength)}};
  } else {
    json["ports"] = nullptr;
  }
  // ordered_json keeps keys in the order they are inserted, so the arrays built above are moved in
  // only here, where they belong in the output.
  json["memoryRanges"] = std::move(memory);
  json["timingModes"] = std::move(modes);
  json["chain"] = std::move(chain);
  return json;
}

}  // namespace

DevicesCommand::DevicesCommand(DeviceManagerFactory factory) : factory_(std::move(factory)) {}

// The lambda captures nothing and makes a new TDevMgr at each call, so two runs never share scan
// results.
DeviceManagerFactory DevicesCommand::DefaultFactory() {
  return [] { return std::make_unique<TDevMgr>(); };
}

int DevicesCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  bool trace = false;
  for (const auto& arg : args) {
    if (arg == "--trace") {
      trace = true;
    } else {
      context.Error("'devices' takes no arguments (got \"" + ShownArgument(arg) + "\")");
      return kExitUsage;
    }
  }
  auto manager = factory_();
  manager->ClearRegData();
  // A false return means the scan itself could not be made. That is kept apart from a scan that
  // ran and found no drive, which is reported at the end with a different exit code.
  if (!manager->ScanCdRomDevices()) {
    context.Error(
        "the system's device tree cannot be read (no /sys/class/block): mount sysfs on /sys");
    return kExitRefused;
  }
  // Trace() may be null; both paths are then empty, and the text output says "not written". The
  // paths are fetched whether or not --trace was given, as that option only decides if the files
  // are shown.
  const DevMgrTrace* traced = manager->Trace();
  const std::string mainTrace = traced ? traced->MainPath() : std::string();
  const std::string stepTrace = traced ? traced->StepPath() : std::string();
  if (context.json) {
    nlohmann::ordered_json devices = nlohmann::ordered_json::array();
    for (const RegData& record : manager->Records()) devices.push_back(RecordJson(record));
    nlohmann::ordered_json json{{"devices", std::move(devices)}};
    if (trace) {
      json["trace"] = {{"file", mainTrace},
                       {"lines", FileLines(mainTrace)},
                       {"stepFile", stepTrace},
                       {"stepLines", FileLines(stepTrace)}};
    }
    // Names a device gives itself need not be UTF-8.
    context.out << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                << '\n';
  } else {
    PrintText(context.out, *manager);
    if (trace) {
      context.out << "\nTrace (" << (mainTrace.empty() ? "not written" : mainTrace) << "):\n";
      for (const auto& line : FileLines(mainTrace)) {
        context.out << "  " << DisplayText(line) << '\n';
      }
      context.out << "\nStep trace (" << (stepTrace.empty() ? "not written" : stepTrace) << "):\n";
      for (const auto& line : FileLines(stepTrace)) {
        context.out << "  " << DisplayText(line) << '\n';
      }
    }
  }
  // Checked after printing: with --json, standard output still carries an empty "devices" array,
  // and the message and kExitNoDrive come on top of it. A requested trace has been shown by then
  // as well, which helps to see why nothing was found.
  if (manager->GetRegDataCount() == 0) {
    context.Error("no optical drive in the system's device tree");
    return kExitNoDrive;
  }
  return kExitOk;
}

}  // namespace corvantis::cli
