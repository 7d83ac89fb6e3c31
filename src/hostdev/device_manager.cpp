/*
 * Builds a list of CD-ROM drive records and works out the port and memory ranges of the controller
 * behind each. A scan checks system support, takes raw records from the platform layer, sorts them
 * by SCSI address, fills in their ranges and lastly their timing modes. The sort comes first
 * because later steps address records by position in mRegData. Free functions parse GUIDs, hex ids
 * and instance ids, sort allocated ranges into slots and name timing modes, while progress goes to
 * two trace files that an empty folder name switches off.
 */
#include "hostdev/device_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "hostdev/device_manager_platform.h"

namespace corvantis {

namespace {

// Returns -1 for a character that is no hex digit, so callers must test the sign or check the text
// beforehand.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char matters because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Appends to what the record already holds, so ClearIoPart has to run before the first call.
// Ranges beyond kMaxMemoryRanges are dropped.
void StoreMemoryRanges(RegData& record, const tMyIOResource& resource) {
  for (std::size_t t = 0; t < resource.MemCount && record.MemoryRangeCount < kMaxMemoryRanges;
       ++t) {
    const IoAddr& range = resource.Mem_Addr[t];
    // Ends are inclusive, hence the + 1: 0x1000 to 0x1FFF gives a length of 0x1000.
    record.MemoryRanges[record.MemoryRangeCount++] =
        AddressRange{range.IOD_Alloc_Base, range.IOD_Alloc_End - range.IOD_Alloc_Base + 1};
    record.HasMemoryRanges = true;
  }
}

// The command/control pair of the record's channel: the only port range there
// is, or the one at the channel's index.
void StorePortPair(RegData& record, const tMyIOResource& resource) {
  std::size_t index;
  // A single port range is used whatever UIAddress says. With several, UIAddress must be a valid
  // index; otherwise, as with no ports, the record stays unchanged and IoRangesValid remains
  // false, which lets the caller try another source.
  if (resource.PortCount == 1) {
    index = 0;
  } else if (record.UIAddress < resource.PortCount) {
    index = record.UIAddress;
  } else {
    return;
  }
  const IoAddr& command = resource.IO_Addr[index];
  const IoAddr& control = resource.Control_Addr[index];
  record.IoRangesValid = true;
  record.RangeCount = 2;
  record.CommandBase = command.IOD_Alloc_Base;
  record.CommandLength = command.IOD_Alloc_End - command.IOD_Alloc_Base + 1;
  record.ControlBase = control.IOD_Alloc_Base;
  // An end of zero means no control range. Without this test, a zero base and end would yield a
  // length of 1.
  record.ControlLength =
      control.IOD_Alloc_End == 0 ? 0 : control.IOD_Alloc_End - control.IOD_Alloc_Base + 1;
}

// portHeading is used as a format string and must take exactly one int. The "[t]" in the other
// lines is literal text, so the heading alone tells which entry is meant.
void TraceResource(const DevMgrTrace& trace, const tMyIOResource& resource,
                   const char* portHeading) {
  for (int t = 0; t < resource.PortCount; ++t) {
    trace.Main(TraceFormat(portHeading, t));
    trace.Main(TraceFormat("tMyIOResource.IO_Addr[t].IOD_Alloc_Base = %lX\n",
                           static_cast<unsigned long>(resource.IO_Addr[t].IOD_Alloc_Base)));
    trace.Main(TraceFormat("tMyIOResource.IO_Addr[t].IOD_Alloc_End = %lX\n",
                           static_cast<unsigned long>(resource.IO_Addr[t].IOD_Alloc_End)));
  }
  for (int t = 0; t < resource.MemCount; ++t) {
    trace.Main(TraceFormat("Mem IO Resource (%d)\n", t));
    trace.Main(TraceFormat("tMyIOResource.Mem_Addr[t].IOD_Alloc_Base = %lX\n",
                           static_cast<unsigned long>(resource.Mem_Addr[t].IOD_Alloc_Base)));
    trace.Main(TraceFormat("tMyIOResource.Mem_Addr[t].IOD_Alloc_End = %lX\n",
                           static_cast<unsigned long>(resource.Mem_Addr[t].IOD_Alloc_End)));
  }
}

void ClearIoPart(RegData& record) {
  record.IoRangesValid = false;
  record.RangeCount = 0;
  record.CommandBase = record.CommandLength = 0;
  record.ControlBase = record.ControlLength = 0;
  record.HasMemoryRanges = false;
  record.MemoryRangeCount = 0;
  record.MemoryRanges = {};
}

}  // namespace

// Accepts 36 characters, or 38 with braces, and returns nullopt for anything else.
std::optional<Guid> ParseGuidText(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return std::nullopt;
  // Digits of the groups 8-4-4-4-12, dashes at 8, 13, 18, 23.
  std::array<std::uint8_t, 16> bytes{};
  std::size_t b = 0;
  for (std::size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    // Digits are read in pairs. Each group has an even length, so a pair never straddles a dash,
    // and i + 1 stays within the 36 characters.
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[b++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  // Data1 (4 bytes), Data2 and Data3 (2 each) are stored little-endian.
  Guid guid = bytes;
  // Text starting 12345678 is read as bytes 12 34 56 78 and stored as 78 56 34 12. The last eight
  // bytes keep their text order.
  std::reverse(guid.begin(), guid.begin() + 4);
  std::reverse(guid.begin() + 4, guid.begin() + 6);
  std::reverse(guid.begin() + 6, guid.begin() + 8);
  return guid;
}

// Files one inclusive range under memory, command ports or control ports, and returns false if it
// is dropped. Ports are told apart by length: 0x1F0 to 0x1F7 is 8 long and opens a new command
// entry, while 0x3F6 to 0x3F6 is 1 long and counts as control.
bool AddAllocatedRange(tMyIOResource& resource, bool memory, std::uint64_t base,
                       std::uint64_t end) {
  // With base at least 1 and end not below it, the length computed further down cannot wrap to
  // zero.
  if (base == 0 || end == 0 || end < base) return false;
  if (memory) {
    if (resource.MemCount >= resource.Mem_Addr.size()) return false;
    resource.Mem_Addr[resource.MemCount++] = IoAddr{base, end};
    return true;
  }
  const std::uint64_t length = end - base + 1;
  if (length == 8) {
    if (resource.PortCount >= resource.IO_Addr.size()) return false;
    resource.IO_Addr[resource.PortCount++] = IoAddr{base, end};
    return true;
  }
  // A control range joins the command range added last, so the order of calls matters. One that
  // arrives before any command range is refused, and a second one for the same command range
  // replaces the first.
  if (length >= 1 && length <= 4 && resource.PortCount >= 1 && resource.PortCount <= 6) {
    resource.Control_Addr[resource.PortCount - 1] = IoAddr{base, end};
    return true;
  }
  return false;
}

bool IsHexText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto prefix = lower.find("0x");
  // A prefix is optional but may stand only at the start; "0x" with no digits after it is refused
  // too.
  if (prefix != std::string::npos && prefix != 0) return false;
  std::string_view digits(lower);
  if (prefix == 0) digits.remove_prefix(2);
  if (digits.empty()) return false;
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::uint16_t> ParseHexId(std::string_view text) {
  if (!IsHexText(text)) return std::nullopt;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  // Four digits are the most that fit 16 bits. The limit counts digits, not value, so "0x00001" is
  // refused.
  if (text.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : text) value = value * 16 + static_cast<unsigned>(HexDigit(c));
  return static_cast<std::uint16_t>(value);
}

// Gives both ids or a default VendorProduct, never just one. "PCI\VEN_1234&DEV_ABCD" yields 0x1234
// and 0xABCD. The VEN_/DEV_ pair is tried first, and VID_/PID_ counts only if the text also
// contains "USB".
VendorProduct ParseInstanceIdIds(std::string_view instanceId) {
  const std::string id = Upper(instanceId);
  std::size_t vendorAt = std::string::npos, productAt = std::string::npos;
  const auto ven = id.find("VEN_"), dev = id.find("DEV_");
  if (ven != std::string::npos && dev != std::string::npos) {
    vendorAt = ven + 4;
    productAt = dev + 4;
  } else {
    const auto vid = id.find("VID_"), pid = id.find("PID_");
    if (id.find("USB") != std::string::npos && vid != std::string::npos &&
        pid != std::string::npos) {
      vendorAt = vid + 4;
      productAt = pid + 4;
    }
  }
  if (vendorAt == std::string::npos) return {};
  // Up to four characters are taken after each tag. A shorter id followed by other text, such as
  // "12&D", fails the hex check, whereas "12" at the very end is accepted.
  const auto vendor = ParseHexId("0x" + id.substr(vendorAt, 4));
  const auto product = ParseHexId("0x" + id.substr(productAt, 4));
  if (!vendor || !product) return {};
  return {*vendor, *product};
}

// Orders by port, then path, target and LUN, provided the last three stay below 16. Port 1, path
// 0, target 2, LUN 0 gives 4096 + 32 = 4128.
std::uint32_t ScsiAddressKey(const ScsiAddressRecord& address) {
  return static_cast<std::uint32_t>(address.PortNumber) * 4096u +
         static_cast<std::uint32_t>(address.PathId) * 256u +
         static_cast<std::uint32_t>(address.TargetId) * 16u + address.Lun;
}

// Repeatedly moves out the lowest remaining key. Records without a known address follow at the end
// in their former order. Keys 4128, 16, 16 come out as third, second, first.
void RearrangeByScsiAddress(std::vector<RegData>& records) {
  std::vector<RegData> ordered;
  ordered.reserve(records.size());
  for (auto& record : records) record.Taken = false;
  while (true) {
    RegData* pick = nullptr;
    for (auto& record : records) {
      if (record.Taken || !record.ScsiAddressKnown) continue;
      // "<=": of two equal keys the later record wins.
      if (pick == nullptr ||
          ScsiAddressKey(record.ScsiAddress) <= ScsiAddressKey(pick->ScsiAddress)) {
        pick = &record;
      }
    }
    if (pick == nullptr) break;
    // Marks the record as used so that no later pass picks its moved-out remains. The moved record
    // carries the mark along, which is why it is cleared in the new list below.
    pick->Taken = true;
    ordered.push_back(std::move(*pick));
  }
  for (auto& record : records) {
    if (!record.Taken) ordered.push_back(std::move(record));
  }
  for (auto& record : ordered) record.Taken = false;
  records = std::move(ordered);
}

std::uint32_t HighestSetBitValue(std::uint32_t v) {
  // All bits set is passed through unchanged instead of being reduced to the top bit. Otherwise
  // 0x1F gives 0x10, and zero gives zero.
  if (v == 0xFFFFFFFFu) return v;
  std::uint32_t mode = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if (v & (1u << bit)) mode = 1u << bit;
  }
  return mode;
}

// Expects a single bit, as HighestSetBitValue returns. 0x10 is bit 4, "PIO 4"; 0x2000 is bit 13,
// which is 11 + 2, so "UDMA 2". Zero gives an empty string, and other values come back as hex.
std::string TimingModeName(std::uint32_t mode) {
  if (mode == 0) return {};
  struct Family {
    const char* name;
    int firstBit, count;
  };
  static constexpr Family kFamilies[] = {
      {"PIO", 0, 5}, {"SWDMA", 5, 3}, {"MWDMA", 8, 3}, {"UDMA", 11, 8}};
  for (const auto& family : kFamilies) {
    for (int n = 0; n < family.count; ++n) {
      if (mode == 1u << (family.firstBit + n))
        return std::string(family.name) + " " + std::to_string(n);
    }
  }
  return TraceFormat("0x%08X", mode);
}

std::string TraceFormat(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Output longer than 1023 characters is cut off, still terminated.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

DevMgrTrace::DevMgrTrace(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Removing the step file and opening the main one with "w" discards the previous run's traces.
  // The error code overloads keep a failure here from throwing.
  std::filesystem::remove(StepPath(), ec);
  if (std::FILE* main = std::fopen(MainPath().c_str(), "w")) {
    std::fputs("Constructor ok \n", main);
    std::fclose(main);
  }
}

std::string DevMgrTrace::MainPath() const {
  return folder_.empty() ? std::string() : (std::filesystem::path(folder_) / kMainName).string();
}

std::string DevMgrTrace::StepPath() const {
  return folder_.empty() ? std::string() : (std::filesystem::path(folder_) / kStepName).string();
}

void DevMgrTrace::Main(const std::string& line) const {
  Append(MainPath(), line);
}
void DevMgrTrace::Step(const std::string& line) const {
  Append(StepPath(), line);
}

void DevMgrTrace::Append(const std::string& path, const std::string& line) const {
  if (path.empty()) return;
  // Plain C writes: the stream classes would bring their locale machinery
  // into the program's start for a few trace lines.
  if (std::FILE* out = std::fopen(path.c_str(), "a")) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fclose(out);
  }
}

// MakeDevMgrPlatform receives trace_, so trace_ must be declared before platform_ in the class:
// members are initialised in declaration order.
TDevMgr::TDevMgr(DeviceManagerOptions options)
    : trace_(options.traceFolder.value_or(DefaultTraceFolder())),
      platform_(MakeDevMgrPlatform(options, trace_)) {}

TDevMgr::~TDevMgr() {
  ClearRegData();
  trace_.Main("Deconstructor ok \n");
}

void TDevMgr::ClearRegData() {
  mRegData.clear();
}

// Returns false only when the system check fails, and then the former list is emptied as well. A
// scan that finds no drives still returns true.
bool TDevMgr::ScanCdRomDevices() {
  trace_.Main("Check sysytem support\n");
  if (!platform_->CheckSystemSupport()) {
    ClearRegData();
    return false;
  }
  trace_.Main("Check sysytem support ok\n");
  const int count = platform_->CountCdRomDrives();
  // The drive count serves as an upper limit for the list; a negative count becomes zero.
  const std::size_t capacity =
      count < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), kMaxRegData);
  ClearRegData();
  trace_.Main("new memory for mRegData\n");
  trace_.Main("call GetCdRomRegistryInfo\n");
  GetCdRomRegistryInfo(capacity);
  trace_.Main("call LoadTxModeSetting\n");
  LoadTxModeSetting();
  return true;
}

int TDevMgr::GetCdRomRegistryInfo(std::size_t capacity) {
  trace_.Main("call GetGuidRegistryInfo(CdRomClassGuid)\n");
  mRegData = platform_->GetGuidRegistryInfo(capacity);
  if (mRegData.size() > capacity) mRegData.resize(capacity);
  const int n = static_cast<int>(mRegData.size());
  if (n == 0) return 0;
  trace_.Main("call GetScsiAddr\n");
  trace_.Main(TraceFormat("dwCount = %d\n", n));
  trace_.Main("Rearrange Array\n");
  RearrangeByScsiAddress(mRegData);
  trace_.Main("Rearrange Array ok\n");
  for (std::size_t j = 0; j < mRegData.size(); ++j) StoreControllerRanges(j);
  return n;
}

// Looks for ranges in three places, each tried only if the ones before gave neither ports nor
// memory: the device's own configuration, the one above it, then the legacy IDE channel.
void TDevMgr::StoreControllerRanges(std::size_t j) {
  RegData& record = mRegData[j];
  const int index = static_cast<int>(j);
  // The UI number comes from the nearest device above that has one.
  trace_.Main(TraceFormat("Check UINumber ... j=%d\n", index));
  for (const DevNodeInfo* node = record.Parents.get(); node; node = node->next.get()) {
    if (node->UINumberValid) {
      record.UINumber = node->UINumber;
      record.UINumberValid = true;
      break;
    }
  }
  // Must precede the configuration queries, because StorePortPair picks the port pair by
  // UIAddress.
  if (record.Enumerator.rfind("SCSI", 0) == 0) record.UIAddress = record.ScsiAddress.PathId;

  ClearIoPart(record);
  tMyIOResource resource;
  trace_.Step(
      TraceFormat("regData[%d].UIAddress = %d\n", index, static_cast<int>(record.UIAddress)));
  trace_.Main(TraceFormat("call GetDevInstConfig ... j=%d\n", index));
  if (platform_->GetDevInstConfig(record, 0, resource) == DevMgrPlatform::ConfigResult::Found) {
    StoreMemoryRanges(record, resource);
    StorePortPair(record, resource);
    TraceResource(trace_, resource, "Port IO Resource (%d)\n");
  }
  if (!record.IoRangesValid && !record.HasMemoryRanges) {
    trace_.Main("IO Address not found \n");
    // Starts afresh so that nothing from the first query is mixed into the second.
    resource = tMyIOResource{};
    const auto above = platform_->GetDevInstConfig(record, 1, resource);
    if (above != DevMgrPlatform::ConfigResult::NoDevice) {
      trace_.Main("Get parent for IO Address \n");
      if (above == DevMgrPlatform::ConfigResult::Found) {
        StoreMemoryRanges(record, resource);
        StorePortPair(record, resource);
        TraceResource(trace_, resource, "IO Resource (%d)\n");
      }
    }
  }
  if (!record.IoRangesValid && !record.HasMemoryRanges) {
    // The channel's legacy ports, which the system does not list as allocated.
    if (const auto channel = platform_->LegacyIdeChannel(record); channel && *channel <= 1) {
      record.IoRangesValid = true;
      record.RangeCount = 2;
      record.CommandBase = *channel == 0 ? 0x1F0 : 0x170;
      record.CommandLength = 8;
      record.ControlBase = *channel == 0 ? 0x3F6 : 0x376;
      record.ControlLength = 1;
    }
  }
  // Overrides a number found among the parents. Both legacy bases, 0x170 and 0x1F0, fall in this
  // span; zero is left out because it means no port range was stored.
  if (record.CommandBase >= 1 && record.CommandBase <= 0x1F0) {
    record.UINumber = 0;
    record.UINumberValid = true;
  }
}

void TDevMgr::LoadTxModeSetting() {
  for (auto& record : mRegData) {
    // Records that are not on an IDE channel, or lack an address or parents, keep their timing
    // modes as they are.
    if (!record.OnIdeChannel || !record.ScsiAddressKnown || !record.Parents) continue;
    const auto modes = platform_->ReadTimingModes(record);
    if (!modes) continue;
    for (std::size_t i = 0; i < 3; ++i) {
      // Reduces each mask to its highest mode. An absent or zero mask leaves the earlier value in
      // place.
      if ((*modes)[i] && *(*modes)[i] != 0) record.TimingMode[i] = HighestSetBitValue(*(*modes)[i]);
    }
  }
}

}  // namespace corvantis
