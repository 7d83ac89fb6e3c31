/*
 * Lists the drives in the table along with those that were found but cannot be opened. Run opens
 * each slot briefly to ask whether it burns labels, gathers the answers in rows, and passes the
 * rows to the table and problem printers or to PrintJson. A row's index is its slot number, so the
 * rows must stay in table order with none skipped. Drives that cannot be used have no slot; the
 * printers read them straight from the device.
 */
#include "cli/drives_command.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

#include "cli/drive_argument.h"
#include "cli/exit_codes.h"
#include "cli/text_table.h"
#include "hostdev/usb_topology.h"

namespace corvantis::cli {
namespace {

// The slot pointer is borrowed from the device's table, not owned, so rows must not outlive that
// table.
struct DriveRow {
  const DriveSlot* slot;
  std::optional<bool> labelCapable;  // nothing when the drive could not be asked
};

std::string AddressText(const DriveSlot& slot) {
  return std::to_string(slot.Port) + ":" + std::to_string(slot.Path) + ":" +
         std::to_string(slot.Target) + ":" + std::to_string(slot.Lun);
}

// kNoUsbPosition is tested before unpacking, because the marker is not a position and its parts
// would mean nothing. Text and JSON output both come through here and so agree on which drives
// have a USB place.
std::optional<UsbPlace> Place(const DriveSlot& slot) {
  if (slot.UsbLocation == kNoUsbPosition) return std::nullopt;
  return UnpackUsbPosition(slot.UsbLocation);
}

std::string PlaceText(const DriveSlot& slot) {
  const auto place = Place(slot);
  if (!place) return "-";
  return std::to_string(place->controller) + "/" + std::to_string(place->hub) + "/" +
         std::to_string(place->port);
}

// Three answers, not two: "?" says the drive could not be opened to be asked, which differs from a
// clear "no".
std::string LabelText(const std::optional<bool>& capable) {
  if (!capable) return "?";
  return *capable ? "yes" : "no";
}

nlohmann::ordered_json ProblemJson(const std::string& root, const HostProblem& problem) {
  return {{"root", root}, {"reason", problem.reason}, {"fix", problem.fix}};
}

void PrintTable(CliContext& context, const std::vector<DriveRow>& rows) {
  // The heading is the first line of the same table. Each row below must supply its ten cells in
  // this order, so a new column needs a change in both places.
  std::vector<std::vector<std::string>> lines{
      {"SLOT", "ROOT", "VENDOR", "PRODUCT", "REV", "TYPE", "BUS", "ADDRESS", "USB", "LABEL"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DriveSlot& s = *rows[i].slot;
    lines.push_back({std::to_string(i), s.RootPath, DisplayText(s.Vendor), DisplayText(s.Product),
                     DisplayText(s.Revision), DisplayText(std::string(DriveTypeName(s.DriveType))),
                     std::string(StorageBusName(s.BusType)), AddressText(s), PlaceText(s),
                     LabelText(rows[i].labelCapable)});
  }
  WriteTextTable(context.out, lines);
}

// Covers two groups: drives that have a slot but only limited access, and drives without a slot.
// Each heading appears only if its group has a member, so a system without problems prints nothing
// here.
void PrintProblems(CliContext& context, const std::vector<DriveRow>& rows) {
  bool heading = false;
  for (const auto& row : rows) {
    if (row.slot->Access != HostAccess::Limited) continue;
    // Written at the first limited drive found, since the rows are not counted beforehand.
    if (!heading) context.out << "\nDrives with limits:\n";
    heading = true;
    context.out << "  " << row.slot->RootPath << ": " << row.slot->AccessLimit.reason << '\n';
    if (!row.slot->AccessLimit.fix.empty()) {
      context.out << "    fix: " << row.slot->AccessLimit.fix << '\n';
    }
  }
  const auto& unusable = context.device.UnusableDrives();
  if (unusable.empty()) return;
  context.out << "\nDrives that cannot be used:\n";
  for (const auto& u : unusable) {
    context.out << "  " << u.RootPath << ": " << u.Problem.reason << '\n';
    if (!u.Problem.fix.empty()) context.out << "    fix: " << u.Problem.fix << '\n';
  }
}

void PrintJson(CliContext& context, const std::vector<DriveRow>& rows) {
  nlohmann::ordered_json drives = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DriveSlot& s = *rows[i].slot;
    nlohmann::ordered_json entry{
        {"slot", i},
        {"root", s.RootPath},
        {"vendor", DisplayText(s.Vendor)},
        {"product", DisplayText(s.Product)},
        {"revision", DisplayText(s.Revision)},
        {"driveType", s.DriveType},
        {"driveTypeName", DisplayText(std::string(DriveTypeName(s.DriveType)))},
        {"extendedIdentity", s.ExtendedIdentity},
        {"bus", StorageBusName(s.BusType)},
        {"busType", static_cast<int>(s.BusType)},
        {"address", {{"port", s.Port}, {"path", s.Path}, {"target", s.Target}, {"lun", s.Lun}}},
        {"commandNode", s.CommandNode},
        {"access", s.Access == HostAccess::Full ? "full" : "limited"},
    };
    if (const auto place = Place(s)) {
      entry["usbPlace"] = {
          {"controller", place->controller}, {"hub", place->hub}, {"port", place->port}};
    } else {
      entry["usbPlace"] = nullptr;
    }
    // null stands for a drive that could not be asked, where the table has "?". The key is present
    // in each entry, whereas "limit" is added only for drives with limited access.
    entry["labelCapable"] = rows[i].labelCapable ? nlohmann::ordered_json(*rows[i].labelCapable)
                                                 : nlohmann::ordered_json(nullptr);
    if (s.Access == HostAccess::Limited) entry["limit"] = ProblemJson(s.RootPath, s.AccessLimit);
    drives.push_back(std::move(entry));
  }
  nlohmann::ordered_json unusable = nlohmann::ordered_json::array();
  for (const auto& u : context.device.UnusableDrives()) {
    unusable.push_back(ProblemJson(u.RootPath, u.Problem));
  }
  context.out << nlohmann::ordered_json{{"drives", drives}, {"unusable", unusable}}.dump(2) << '\n';
}

}  // namespace

int DrivesCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  if (!args.empty()) {
    context.Error("'drives' takes no arguments (got \"" + ShownArgument(args.front()) + "\")");
    return kExitUsage;
  }
  AtapiDevice& device = context.device;
  std::vector<DriveRow> rows;
  for (int i = 0; i < device.DriveCount(); ++i) {
    // The row starts without a label answer and is added even if the drive does not open; dropping
    // it would shift the slot numbers of all rows after it. CloseDrive is needed only after a
    // successful SelectDrive, so one drive is open at a time.
    DriveRow row{device.GetDriveSlot(i), std::nullopt};
    if (device.SelectDrive(static_cast<std::int16_t>(i))) {
      row.labelCapable = device.IsLabelCapable();
      device.CloseDrive();
    }
    rows.push_back(row);
  }
  if (context.json) {
    PrintJson(context, rows);
  } else {
    // An empty table is not printed, so its headings never stand alone; unusable drives are still
    // listed.
    if (!rows.empty()) PrintTable(context, rows);
    PrintProblems(context, rows);
  }
  // Comes after the output, so JSON readers get both arrays even without a usable drive. Unusable
  // drives beside at least one usable drive do not make the command fail.
  if (rows.empty()) {
    ReportEmptyTable(context);
    return kExitNoDrive;
  }
  return kExitOk;
}

}  // namespace corvantis::cli
