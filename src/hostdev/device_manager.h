#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvantis {

// A scan keeps at most this many records.
inline constexpr std::size_t kMaxRegData = 16;
// Memory ranges kept per record.
inline constexpr std::size_t kMaxMemoryRanges = 6;
// Capacities of the record's texts, the terminating zero included, as the
// Windows records hold them: a longer text keeps capacity - 1 characters.
inline constexpr std::size_t kDevicePathCapacity = 512;
inline constexpr std::size_t kTextCapacity = 260;

using Guid = std::array<std::uint8_t, 16>;

// The GUID of a braced text "{53F56308-B6BF-11D0-94F2-00A0C91EFB8B}" (the
// braces may be missing), in the system's memory order: the first three groups
// little-endian, the last two as written. Nothing for any other text.
std::optional<Guid> ParseGuidText(std::string_view text);

// One device above a CD-ROM device, the chain's nearest one first.
struct DevNodeInfo {
  Guid ClassGuid{};         // Windows: the class-GUID property; zero on Linux
  std::string Subsystem;    // Windows: enumerator (first part of the instance ID); Linux: subsystem
  std::string Driver;       // Windows: driver key; Linux: the bound driver's name
  std::string Description;  // device description (names where the system has them)
  std::string InstanceId;   // Windows: device instance ID; Linux: the sysfs device path
  std::string FriendlyName;  // Windows: friendly name; Linux: empty
  std::string Location;      // Windows: location information; Linux: the device's kernel name
  std::string Service;       // Windows: service; Linux: the driver's module
  std::uint8_t BusNumber = 0;
  bool BusNumberValid = false;
  std::uint8_t DeviceNumber = 0;  // PCI device
  bool DeviceNumberValid = false;
  std::uint8_t FunctionNumber = 0;  // PCI function
  bool FunctionNumberValid = false;
  std::uint8_t UINumber = 0;
  bool UINumberValid = false;
  std::uint16_t VendorId = 0;         // 0 when absent
  std::uint16_t ProductId = 0;        // 0 when absent
  std::unique_ptr<DevNodeInfo> next;  // the parent of this device, or none
};

// The system's SCSI address record: length, port, path, target, logical unit.
// The four numbers are wider than the Windows record's bytes, since Linux host
// numbers go beyond 255; Windows fills them from its bytes.
struct ScsiAddressRecord {
  std::uint32_t Length = 0;  // 8 when known
  std::uint16_t PortNumber = 0;
  std::uint16_t PathId = 0;
  std::uint16_t TargetId = 0;
  std::uint16_t Lun = 0;
};

// One range of port or memory addresses: base and length in bytes.
struct AddressRange {
  std::uint64_t Base = 0;
  std::uint64_t Length = 0;

  friend bool operator==(const AddressRange&, const AddressRange&) = default;
};

// One CD-ROM device and the devices it hangs off. Texts are cut to their
// capacity (kTextCapacity, DevicePath kDevicePathCapacity).
struct RegData {
  bool OnIdeChannel = false;             // the enumerator is exactly "IDE"
  std::unique_ptr<DevNodeInfo> Parents;  // nearest device first; owned
  std::string DevicePath;                // the path that opens the device
  std::string InstanceId;                // Windows: device instance ID; Linux: sysfs device path
  std::string Description;
  std::string Enumerator;  // "IDE", "SCSI", "USBSTOR", "SBP2", ...
  std::string PdoName;     // Windows: physical device object; Linux: the block device's name
  std::string Driver;
  std::string Location;
  std::string HardwareId;  // Windows: first hardware ID; Linux: the modalias
  std::string CompatibleId;
  std::string FriendlyName;
  std::string Service;
  Guid ClassGuid{};
  std::uint32_t UIAddress = 0;  // the drive's channel on its controller
  bool ScsiAddressKnown = false;
  ScsiAddressRecord ScsiAddress;
  std::uint8_t DeviceNumber = 0;  // low byte of the storage device number
  std::uint8_t BusType = 0;       // storage bus type code (Windows STORAGE_BUS_TYPE)
  std::uint8_t UINumber = 0;
  bool UINumberValid = false;
  bool Taken = false;  // scratch mark of the sort
  std::array<std::uint32_t, 3>
      TimingMode{};  // in use, second and third mode (see LoadTxModeSetting)
  bool IoRangesValid = false;
  std::uint32_t RangeCount = 0;  // 2 when a command/control pair is stored
  std::uint64_t CommandBase = 0, CommandLength = 0;
  std::uint64_t ControlBase = 0, ControlLength = 0;
  bool HasMemoryRanges = false;
  std::uint32_t MemoryRangeCount = 0;
  std::array<AddressRange, kMaxMemoryRanges> MemoryRanges{};
  std::uint32_t MaxTransferLength = 0;  // bytes the adapter takes in one transfer
};

// The ranges a controller has been given: port ranges (each with the control
// range paired with it) and memory ranges, as bases and inclusive ends.
struct IoAddr {
  std::uint64_t IOD_Alloc_Base = 0;
  std::uint64_t IOD_Alloc_End = 0;
};
struct tMyIOResource {
  std::uint8_t PortCount = 0;
  std::array<IoAddr, 6> IO_Addr{};
  std::array<IoAddr, 6> Control_Addr{};
  std::uint8_t MemCount = 0;
  std::array<IoAddr, 6> Mem_Addr{};
};

// Adds one allocated range of a controller to `resource` by the rules of the
// system's device walk: a port range of 8 bytes is a command block; one of 1 to
// 4 bytes the control block of the latest command block; memory ranges as
// they come; at most six of each, a zero base or end skipped. Returns whether
// the range was taken.
bool AddAllocatedRange(tMyIOResource& resource, bool memory, std::uint64_t base, std::uint64_t end);

// "0x" at most at the start, then at least one hexadecimal digit and nothing else
// (letters in either case).
bool IsHexText(std::string_view text);

struct VendorProduct {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;

  friend bool operator==(const VendorProduct&, const VendorProduct&) = default;
};

// Vendor and product of a Windows device instance ID: the four characters after
// "VEN_" and "DEV_" ("PCI\VEN_8086&DEV_7010&..."), otherwise, in a USB ID, after
// "VID_" and "PID_". Both 0 unless both are hexadecimal.
VendorProduct ParseInstanceIdIds(std::string_view instanceId);

// A 16-bit identifier written in hexadecimal with or without "0x" ("0x8086",
// "0781"), as sysfs gives them; nothing for other texts.
std::optional<std::uint16_t> ParseHexId(std::string_view text);

// The sort key of a SCSI address: port x 4096 + path x 256 + target x 16 + lun.
std::uint32_t ScsiAddressKey(const ScsiAddressRecord& address);

// Orders records by their SCSI address key: known addresses first, smallest key
// first, a later record before an earlier one with the same key; then the
// records with unknown addresses in their order.
void RearrangeByScsiAddress(std::vector<RegData>& records);

// The value of the highest set bit of v (0 for 0); 0xFFFFFFFF stays.
std::uint32_t HighestSetBitValue(std::uint32_t v);

// The transfer-mode numbers the channel settings use: one bit per mode.
namespace timing {
inline constexpr std::uint32_t kPio0 = 1u << 0;    // PIO 0..4: bits 0..4
inline constexpr std::uint32_t kSwDma0 = 1u << 5;  // single-word DMA 0..2: bits 5..7
inline constexpr std::uint32_t kMwDma0 = 1u << 8;  // multi-word DMA 0..2: bits 8..10
inline constexpr std::uint32_t kUdma0 = 1u << 11;  // Ultra DMA 0..7: bits 11..18
}  // namespace timing

// "PIO 4", "SWDMA 2", "MWDMA 2", "UDMA 5" for a transfer-mode number with one
// bit set; "" for 0, "0xHHHHHHHH" for others.
std::string TimingModeName(std::uint32_t mode);

// Where the trace goes: $XDG_STATE_HOME/corvantis, or ~/.local/state/corvantis
// (Windows: the temporary folder). Empty when neither is known.
std::string DefaultTraceFolder();

// A trace of the manager's steps in two text files in one folder: the main
// trace and the step trace. Both start anew with each manager; each line is
// appended by opening, writing and closing the file, and a line that cannot be
// written is dropped without stopping anything.
class DevMgrTrace {
 public:
  static constexpr const char* kMainName = "devmgr-trace.txt";
  static constexpr const char* kStepName = "devmgr-steps.txt";

  // An empty folder traces nothing.
  explicit DevMgrTrace(std::string folder);

  void Main(const std::string& line) const;
  void Step(const std::string& line) const;
  std::string MainPath() const;
  std::string StepPath() const;

 private:
  void Append(const std::string& path, const std::string& line) const;
  std::string folder_;
};

// printf-style formatting for trace lines.
std::string TraceFormat(const char* format, ...);

struct DeviceManagerOptions {
  std::string systemRoot = "/";            // Linux: where /sys is read (a prepared folder in tests)
  std::optional<std::string> traceFolder;  // nothing: DefaultTraceFolder()
};

// The device manager: every present CD-ROM device with its controller chain,
// SCSI address, transfer limit, controller ranges and transfer mode.
class DeviceManager {
 public:
  virtual ~DeviceManager() = default;
  // Releases the records and their chains.
  virtual void ClearRegData() = 0;
  // Builds the records anew; false when the system does not give what the scan
  // needs (then there are no records). Zero records is a successful scan.
  virtual bool ScanCdRomDevices() = 0;
  // The records, valid until the next clear, scan or destruction.
  virtual const RegData* GetRegData() const = 0;
  virtual int GetRegDataCount() const = 0;
  // Where the scan's trace went; none when it keeps none.
  virtual const DevMgrTrace* Trace() const { return nullptr; }
  std::span<const RegData> Records() const {
    return {GetRegData(), static_cast<std::size_t>(GetRegDataCount())};
  }
};

class DevMgrPlatform;

// The system's device manager (device_manager_linux.cpp, device_manager_win.cpp
// for the platform walk; the shared steps in device_manager.cpp).
class TDevMgr final : public DeviceManager {
 public:
  explicit TDevMgr(DeviceManagerOptions options = {});
  ~TDevMgr() override;
  TDevMgr(const TDevMgr&) = delete;
  TDevMgr& operator=(const TDevMgr&) = delete;

  void ClearRegData() override;
  bool ScanCdRomDevices() override;
  const RegData* GetRegData() const override { return mRegData.data(); }
  int GetRegDataCount() const override { return static_cast<int>(mRegData.size()); }

  const DevMgrTrace* Trace() const override { return &trace_; }

 private:
  int GetCdRomRegistryInfo(std::size_t capacity);
  void StoreControllerRanges(std::size_t j);
  void LoadTxModeSetting();

  DevMgrTrace trace_;
  std::unique_ptr<DevMgrPlatform> platform_;
  std::vector<RegData> mRegData;
};

}  // namespace corvantis
