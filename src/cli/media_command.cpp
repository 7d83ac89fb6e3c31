#include "cli/media_command.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "cli/drive_argument.h"
#include "cli/exit_codes.h"
#include "cli/text_table.h"
#include "drive/media_names.h"

namespace corvantis::cli {
namespace {

// Seconds a drive may take to become ready before its medium is classified.
constexpr int kReadyTimeoutSeconds = 120;

struct MediaReport {
  int slot = 0;
  std::string root;
  std::uint8_t code = media::kUnknown;
  std::string name;
  std::string shortName;
  bool hasMedium = false;
  std::string discState;    // "empty", "appendable", "complete"; empty without a medium
  std::string lastSession;  // "complete", "open"
  std::uint32_t capacity = 0;
  std::uint32_t freeBlocks = 0;
  std::uint32_t recorded = 0;
  std::uint8_t layers = 0;
  std::uint8_t dyeClass = 0;
};

MediaReport Examine(AtapiDevice& device, int slot) {
  MediaReport report;
  report.slot = slot;
  report.root = device.GetDriveSlot(slot)->RootPath;
  report.code = device.GetMediaType(kReadyTimeoutSeconds);
  report.name = DisplayText(MediaLongName(report.code));
  report.shortName = MediaShortName(report.code);
  // Without a disc (or with its label side down) there is nothing to measure.
  report.hasMedium = report.code > media::kLightScribeSide;
  if (!report.hasMedium) return report;
  report.discState = device.IsDiscEmpty()      ? "empty"
                     : device.IsDiscComplete() ? "complete"
                                               : "appendable";
  report.lastSession = device.IsLastSessionComplete() ? "complete" : "open";
  report.capacity = device.DiscCapacity();
  report.freeBlocks = device.FreeBlocks();
  report.recorded = device.RecordedSize();
  report.layers = device.LayerCount();
  report.dyeClass = device.CdDyeClass(report.code);
  return report;
}

std::string OrDash(const std::string& text) {
  return text.empty() ? "-" : text;
}

void PrintTable(CliContext& context, const std::vector<MediaReport>& reports) {
  std::vector<std::vector<std::string>> lines{{"SLOT", "ROOT", "CODE", "MEDIA", "SHORT", "DISC",
                                               "SESSION", "CAPACITY", "FREE", "RECORDED", "LAYERS",
                                               "DYE"}};
  for (const auto& r : reports) {
    const auto number = [&](std::uint32_t value) {
      return r.hasMedium ? std::to_string(value) : std::string("-");
    };
    lines.push_back({std::to_string(r.slot), r.root, std::to_string(r.code), r.name, r.shortName,
                     OrDash(r.discState), OrDash(r.lastSession), number(r.capacity),
                     number(r.freeBlocks), number(r.recorded), number(r.layers),
                     number(r.dyeClass)});
  }
  WriteTextTable(context.out, lines);
  context.out << "(sizes in 2048-byte blocks)\n";
}

void PrintJson(CliContext& context, const std::vector<MediaReport>& reports) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& r : reports) {
    nlohmann::ordered_json entry{{"slot", r.slot},
                                 {"root", r.root},
                                 {"code", r.code},
                                 {"name", r.name},
                                 {"shortName", r.shortName}};
    if (r.hasMedium) {
      entry["discState"] = r.discState;
      entry["lastSession"] = r.lastSession;
      entry["capacity"] = r.capacity;
      entry["free"] = r.freeBlocks;
      entry["recorded"] = r.recorded;
      entry["layers"] = r.layers;
      entry["dyeClass"] = r.dyeClass;
    }
    list.push_back(std::move(entry));
  }
  context.out << nlohmann::ordered_json{{"media", list}}.dump(2) << '\n';
}

}  // namespace

int MediaCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  if (args.size() > 1) {
    context.Error("'media' takes at most one drive");
    return kExitUsage;
  }
  AtapiDevice& device = context.device;
  std::vector<int> slots;
  if (args.empty()) {
    if (device.DriveCount() == 0) {
      ReportEmptyTable(context);
      return kExitNoDrive;
    }
    for (int i = 0; i < device.DriveCount(); ++i) slots.push_back(i);
  } else {
    int exitCode = kExitOk;
    const auto slot = ResolveDrive(context, args.front(), exitCode);
    if (!slot) return exitCode;
    slots.push_back(*slot);
  }

  int status = kExitOk;
  std::vector<MediaReport> reports;
  for (const int slot : slots) {
    if (!OpenDrive(context, slot)) {
      status = kExitDriveUnavailable;
      continue;
    }
    reports.push_back(Examine(device, slot));
    device.CloseDrive();
  }
  if (context.json) {
    PrintJson(context, reports);
  } else if (!reports.empty()) {
    PrintTable(context, reports);
  }
  return status;
}

}  // namespace corvantis::cli
