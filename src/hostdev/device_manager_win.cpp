// The device manager's walk on Windows: the CD-ROM interface class through the
// device-installation functions, the device tree through the configuration
// manager, the drives themselves through their storage I/O controls, and the
// IDE channel's transfer modes from the registry. "Setupapi.dll" and
// "cfgmgr32.dll" are loaded at run time and every function is looked up by
// name; a missing one fails CheckSystemSupport, so the scan gives no records.
#include <windows.h>
// clang-format off
#include <cfgmgr32.h>
#include <setupapi.h>
#include <winioctl.h>
#include <ntddscsi.h>
// clang-format on

#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostdev/device_manager.h"
#include "hostdev/device_manager_platform.h"

namespace corvantis {

namespace {

// This names a device interface class, so it goes with DIGCF_DEVICEINTERFACE; without that flag
// SetupDiGetClassDevs would take the GUID for a setup class and the scan would look in the wrong
// place.
const GUID kCdRomInterface = {
    0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
// The two setup classes are kept as text because CountByDriver looks for them inside driver key
// names. They must stay in upper case with their braces, since the driver text is turned to upper
// case before the search.
constexpr const char* kHdcClassText = "{4D36E96A-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kScsiAdapterClassText = "{4D36E97B-E325-11CE-BFC1-08002BE10318}";

// Keeps a text short enough to fit a buffer of `capacity` characters with its terminator. With a
// capacity of 256, a text of 255 characters stays whole and one of 256 loses its last character.
// The capacity must be at least 1, because 0 would wrap in the subtraction.
std::string Cut(std::string text, std::size_t capacity) {
  if (text.size() >= capacity) text.resize(capacity - 1);
  return text;
}

std::string Upper(std::string text) {
  // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
  // char above 0x7F can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Copies raw bytes, so `bytes` must hold at least 16 of them in the memory order of a Windows
// GUID, where the first three fields are little-endian.
GUID ToGuid(const Guid& bytes) {
  GUID guid{};
  std::memcpy(&guid, bytes.data(), sizeof guid);
  return guid;
}

// The text of a multi-string or plain string property: its first string.
std::string FirstString(const std::vector<BYTE>& buffer) {
  // A list such as "A", "B" is stored as A, zero, B, zero, zero, and gives "A". The length is
  // bounded by the buffer, so a text without a terminator is not read past its end.
  const auto* text = reinterpret_cast<const char*>(buffer.data());
  return std::string(text, strnlen(text, buffer.size()));
}

// Owns one file handle and closes it at the end of the scope, which covers each way out of
// QueryDrive. Copying is off because two owners would close the same handle twice.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (Valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // CreateFile reports failure with INVALID_HANDLE_VALUE and not with null; both count as no
  // handle here, so neither reaches CloseHandle.
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The functions of the two libraries, looked up by name.
struct SetupFunctions {
  // Taking each type from the SDK declaration gives the pointer the right parameters and calling
  // convention. The pointers are good only while the two libraries stay loaded.
  decltype(&::SetupDiGetClassDevsA) fpSetupDiGetClassDevs = nullptr;
  decltype(&::SetupDiEnumDeviceInfo) fpSetupDiEnumDeviceInfo = nullptr;
  decltype(&::SetupDiEnumDeviceInterfaces) fpSetupDiEnumDeviceInterfaces = nullptr;
  decltype(&::SetupDiGetDeviceInterfaceDetailA) fpSetupDiGetDeviceInterfaceDetail = nullptr;
  decltype(&::SetupDiDestroyDeviceInfoList) fpSetupDiDestroyDeviceInfoList = nullptr;
  decltype(&::SetupDiGetDeviceRegistryPropertyA) fpSetupDiGetDeviceRegistryProperty = nullptr;
  decltype(&::SetupDiGetClassImageIndex) fpSetupDiGetClassImageIndex = nullptr;
  decltype(&::SetupDiCallClassInstaller) fpSetupDiCallClassInstaller = nullptr;
  decltype(&::SetupDiSetClassInstallParamsA) fpSetupDiSetClassInstallParams = nullptr;
  decltype(&::SetupDiOpenClassRegKey) fpSetupDiOpenClassRegKey = nullptr;
  decltype(&::SetupDiGetClassImageList) fpSetupDiGetClassImageList = nullptr;
  decltype(&::SetupDiDestroyClassImageList) fpSetupDiDestroyClassImageList = nullptr;
  decltype(&::SetupDiGetDeviceInstanceIdA) fpSetupDiGetDeviceInstanceId = nullptr;
  decltype(&::CM_Get_Device_IDA) fpCM_Get_Device_ID = nullptr;
  decltype(&::CM_Get_Child) fpCM_Get_Child = nullptr;
  decltype(&::CM_Get_DevNode_Registry_PropertyA) fpCM_Get_DevNode_Registry_Property = nullptr;
  decltype(&::CM_Get_Sibling) fpCM_Get_Sibling = nullptr;
  decltype(&::CM_Get_Parent) fpCM_Get_Parent = nullptr;
  decltype(&::CM_Get_DevNode_Status) fpCM_Get_DevNode_Status = nullptr;
  decltype(&::CM_Locate_DevNodeA) fpCM_Locate_DevNode = nullptr;
  decltype(&::CM_Reenumerate_DevNode) fpCM_Reenumerate_DevNode = nullptr;
  decltype(&::CM_Get_First_Log_Conf) fpCM_Get_First_Log_Conf = nullptr;
  decltype(&::CM_Get_Next_Log_Conf) fpCM_Get_Next_Log_Conf = nullptr;
  decltype(&::CM_Get_Next_Res_Des) fpCM_Get_Next_Res_Des = nullptr;
  decltype(&::CM_Get_Res_Des_Data) fpCM_Get_Res_Des_Data = nullptr;
  decltype(&::CM_Free_Res_Des_Handle) fpCM_Free_Res_Des_Handle = nullptr;
  decltype(&::CM_Free_Log_Conf_Handle) fpCM_Free_Log_Conf_Handle = nullptr;
};

// Stores null when the library did not load or lacks the name, so a failed load shows up as a
// missing function for each lookup in it. If Setupapi.dll cannot be loaded, its 13 lookups all
// count as missing.
template <typename F>
bool LookUp(HMODULE module, const char* name, F& function) {
  function =
      module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
  return function != nullptr;
}

// The descriptor header CM_Get_Res_Des_Data gives for port and memory
// resources: count, type, base, end, flags (68 bytes are read).
#pragma pack(push, 4)
struct ResDesHeader {
  DWORD Count;
  DWORD Type;
  // With 4-byte packing the base sits at offset 8, the end at 16 and the flags at 24, 28 bytes in
  // all. Changing a field's size or order would shift the values that GetDevInstConfig copies out.
  DWORDLONG AllocBase;
  DWORDLONG AllocEnd;
  DWORD Flags;
};
#pragma pack(pop)

// The constructor loads the libraries and fills `fn_`, and CheckSystemSupport tells whether that
// worked. The scan and configuration methods call through `fn_` without testing the pointers, so
// they may run only after that check returned true. GetGuidRegistryInfo builds the records; the
// later methods find a device again by the instance ID in its record, so no device handle is kept
// between calls.
class WinDevMgrPlatform final : public DevMgrPlatform {
 public:
  // Does not throw when a library or function is missing; it counts the gaps and carries on. The
  // trace is held by reference and must outlive this object.
  explicit WinDevMgrPlatform(const DevMgrTrace& trace) : trace_(trace) {
    setupapi_ = LoadLibraryA("Setupapi.dll");
    cfgmgr_ = LoadLibraryA("cfgmgr32.dll");
    SetupFunctions& f = fn_;
    int missing = 0;
    // The names looked up are the exported ones, so functions that take text carry the "A" of
    // their ANSI form, while those without text parameters have no suffix. The suffix must agree
    // with the type of the matching field, or the call would pass the wrong character width.
    missing += LookUp(setupapi_, "SetupDiGetClassDevsA", f.fpSetupDiGetClassDevs) ? 0 : 1;
    missing += LookUp(setupapi_, "SetupDiEnumDeviceInfo", f.fpSetupDiEnumDeviceInfo) ? 0 : 1;
    missing +=
        LookUp(setupapi_, "SetupDiEnumDeviceInterfaces", f.fpSetupDiEnumDeviceInterfaces) ? 0 : 1;
    missing +=
        LookUp(setupapi_, "SetupDiGetDeviceInterfaceDetailA", f.fpSetupDiGetDeviceInterfaceDetail)
            ? 0
            : 1;
    missing +=
        LookUp(setupapi_, "SetupDiDestroyDeviceInfoList", f.fpSetupDiDestroyDeviceInfoList) ? 0 : 1;
    missing +=
        LookUp(setupapi_, "SetupDiGetDeviceRegistryPropertyA", f.fpSetupDiGetDeviceRegistryProperty)
            ? 0
            : 1;
    missing +=
        LookUp(setupapi_, "SetupDiGetClassImageIndex", f.fpSetupDiGetClassImageIndex) ? 0 : 1;
    missing +=
        LookUp(setupapi_, "SetupDiCallClassInstaller", f.fpSetupDiCallClassInstaller) ? 0 : 1;
    missing += LookUp(setupapi_, "SetupDiSetClassInstallParamsA", f.fpSetupDiSetClassInstallParams)
                   ? 0
                   : 1;
    missing += LookUp(setupapi_, "SetupDiOpenClassRegKey", f.fpSetupDiOpenClassRegKey) ? 0 : 1;
    missing += LookUp(setupapi_, "SetupDiGetClassImageList", f.fpSetupDiGetClassImageList) ? 0 : 1;
    missing +=
        LookUp(setupapi_, "SetupDiDestroyClassImageList", f.fpSetupDiDestroyClassImageList) ? 0 : 1;
    missing +=
        LookUp(setupapi_, "SetupDiGetDeviceInstanceIdA", f.fpSetupDiGetDeviceInstanceId) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Get_Device_IDA", f.fpCM_Get_Device_ID) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Get_Child", f.fpCM_Get_Child) ? 0 : 1;
    missing +=
        LookUp(cfgmgr_, "CM_Get_DevNode_Registry_PropertyA", f.fpCM_Get_DevNode_Registry_Property)
            ? 0
            : 1;
    missing += LookUp(cfgmgr_, "CM_Get_Sibling", f.fpCM_Get_Sibling) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Get_Parent", f.fpCM_Get_Parent) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Get_DevNode_Status", f.fpCM_Get_DevNode_Status) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Locate_DevNodeA", f.fpCM_Locate_DevNode) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Reenumerate_DevNode", f.fpCM_Reenumerate_DevNode) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Get_First_Log_Conf", f.fpCM_Get_First_Log_Conf) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Get_Next_Log_Conf", f.fpCM_Get_Next_Log_Conf) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Get_Next_Res_Des", f.fpCM_Get_Next_Res_Des) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Get_Res_Des_Data", f.fpCM_Get_Res_Des_Data) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Free_Res_Des_Handle", f.fpCM_Free_Res_Des_Handle) ? 0 : 1;
    missing += LookUp(cfgmgr_, "CM_Free_Log_Conf_Handle", f.fpCM_Free_Log_Conf_Handle) ? 0 : 1;
    // One missing function is enough to make this false, even if a given scan would not have
    // reached it.
    complete_ = missing == 0;
    if (fn_.fpSetupDiGetClassImageList) {
      // The size must be set before the call, because the function uses it to recognise the
      // structure. The result is remembered so that the destructor frees the list just when one
      // was obtained.
      imageList_.cbSize = sizeof imageList_;
      imageListValid_ = fn_.fpSetupDiGetClassImageList(&imageList_) != FALSE;
    }
    ReadVersion();
  }

  ~WinDevMgrPlatform() override {
    // The image list has to go before the libraries: its destroy function lives in Setupapi.dll,
    // and the pointer dangles once that library is freed.
    if (imageListValid_ && fn_.fpSetupDiDestroyClassImageList) {
      fn_.fpSetupDiDestroyClassImageList(&imageList_);
    }
    if (setupapi_) FreeLibrary(setupapi_);
    if (cfgmgr_) FreeLibrary(cfgmgr_);
  }

  bool CheckSystemSupport() override { return complete_; }

  int CountCdRomDrives() override {
    char roots[1024];
    const DWORD length = GetLogicalDriveStringsA(sizeof roots, roots);
    if (length == 0) return 0;
    // A result larger than the buffer is the size that would be needed, and the buffer then holds
    // no list to walk.
    if (length > sizeof roots) return -1;
    int count = 0;
    // The roots lie one after another, each with its own zero, and an empty string ends the list.
    // For "C:\" and "D:\" the pointer moves 4 characters at a time: 3 for the text and 1 for the
    // zero.
    for (const char* root = roots; *root; root += std::strlen(root) + 1) {
      if (GetDriveTypeA(root) == DRIVE_CDROM) ++count;
    }
    return count;
  }

  // Works in two passes over one device set, then closes the set and asks the drives themselves.
  // Record i takes its path from interface i and its identity from device i, so a record is
  // consistent only if both enumerations run in the same order.
  std::vector<RegData> GetGuidRegistryInfo(std::size_t capacity) override {
    // The full capacity is allocated first so that both passes can write by index; the resize
    // after them drops the unused tail.
    std::vector<RegData> records(capacity);
    trace_.Step("call fpSetupDiGetClassDevs\n");
    HDEVINFO set = fn_.fpSetupDiGetClassDevs(&kCdRomInterface, nullptr, nullptr,
                                             DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return {};
    trace_.Step("Enter while loop\n");
    // Interface pass: the device paths.
    for (DWORD i = 0; i < capacity; ++i) {
      SP_DEVICE_INTERFACE_DATA data{};
      data.cbSize = sizeof data;
      trace_.Step("call fpSetupDiEnumDeviceInterfaces\n");
      // Running out of interfaces ends this pass but not the scan. Records without an interface
      // keep an empty path, and opening their drive in QueryDrive then fails without harm to the
      // other fields.
      if (!fn_.fpSetupDiEnumDeviceInterfaces(set, nullptr, &kCdRomInterface, i, &data)) break;
      alignas(8) BYTE buffer[512] = {};
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer);
      // This is the size of the fixed structure, not of the buffer; the buffer's size goes in as a
      // separate argument. Passing 512 here would make the call fail.
      detail->cbSize =
          sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);  // 5 in 32-bit builds, 8 in 64-bit
      trace_.Step("call fpSetupDiGetDeviceInterfaceDetail\n");
      if (!fn_.fpSetupDiGetDeviceInterfaceDetail(set, &data, detail, sizeof buffer, nullptr,
                                                 nullptr)) {
        break;
      }
      records[i].DevicePath = Cut(detail->DevicePath, kDevicePathCapacity);
    }
    // Device pass: identity and properties.
    DWORD n = 0;
    // Stays 0 when the loop ends because the capacity was reached, which keeps that case apart
    // from a failed enumeration.
    DWORD error = 0;  // why the enumeration stopped before the capacity
    for (; n < capacity; ++n) {
      SP_DEVINFO_DATA device{};
      device.cbSize = sizeof device;
      if (!fn_.fpSetupDiEnumDeviceInfo(set, n, &device)) {
        // Read straight after the failing call, before a trace line or another system call can
        // replace the value.
        error = GetLastError();
        break;
      }
      trace_.Step(TraceFormat("nCount = %d\n", static_cast<int>(n)));
      RegData& r = records[n];
      char id[MAX_DEVICE_ID_LEN + 1] = {};
      if (fn_.fpSetupDiGetDeviceInstanceId(set, &device, id, sizeof id, nullptr)) {
        r.InstanceId = Cut(id, kTextCapacity);
      }
      r.Description = Property(set, device, SPDRP_DEVICEDESC, "SPDRP_DEVICEDESC", true);
      r.Enumerator = Property(set, device, SPDRP_ENUMERATOR_NAME, "SPDRP_ENUMERATOR_NAME");
      r.PdoName = Property(set, device, SPDRP_PHYSICAL_DEVICE_OBJECT_NAME,
                           "SPDRP_PHYSICAL_DEVICE_OBJECT_NAME");
      r.Driver = Property(set, device, SPDRP_DRIVER, "SPDRP_DRIVER");
      r.Service = Property(set, device, SPDRP_SERVICE, "SPDRP_SERVICE");
      r.Location = Property(set, device, SPDRP_LOCATION_INFORMATION, "SPDRP_LOCATION_INFORMATION");
      r.HardwareId = Property(set, device, SPDRP_HARDWAREID, "SPDRP_HARDWAREID");
      r.CompatibleId = Property(set, device, SPDRP_COMPATIBLEIDS, "SPDRP_COMPATIBLEIDS");
      r.FriendlyName = Property(set, device, SPDRP_FRIENDLYNAME, "SPDRP_FRIENDLYNAME");
      // A missing or unreadable class text leaves ClassGuid as the record was created.
      if (const auto guid =
              ParseGuidText(Property(set, device, SPDRP_CLASSGUID, "SPDRP_CLASSGUID"))) {
        r.ClassGuid = *guid;
      }
    }
    trace_.Step("call fpSetupDiDestroyDeviceInfoList\n");
    fn_.fpSetupDiDestroyDeviceInfoList(set);
    // The error left by the last property read does not count: only a failed
    // enumeration does.
    if (error != 0 && error != ERROR_NO_MORE_ITEMS) return {};
    records.resize(n);
    // These steps need what the passes stored: QueryDrive opens DevicePath and reads Enumerator,
    // and Place starts from InstanceId. They do not need the device set, which is already closed.
    for (std::size_t j = 0; j < records.size(); ++j) {
      QueryDrive(records[j]);
      Place(records[j], static_cast<int>(j));
    }
    trace_.Main("call GetGuidRegistryInfoByDriver(GUID_DEVCLASS_HDC)\n");
    // The counts go to the trace and have no effect on the records returned.
    if (const int count = CountByDriver(kHdcClassText)) {
      trace_.Main(TraceFormat("dwCountDriver = %d\n", count));
    }
    trace_.Main("call GetGuidRegistryInfoByDriver(GUID_DEVCLASS_SCSIADAPTER)\n");
    if (const int count = CountByDriver(kScsiAdapterClassText)) {
      trace_.Main(TraceFormat("dwCountDriverScsi = %d\n", count));
    }
    return records;
  }

  // Finds the node above the drive, opens its allocated configuration and walks the resource
  // descriptors in it. `resource` is cleared once the node is found, so with NoDevice it keeps
  // what the caller had in it.
  ConfigResult GetDevInstConfig(const RegData& record, int level,
                                tMyIOResource& resource) override {
    DEVINST node = 0, parent = 0;
    // The cast is needed because the function takes a non-const string.
    if (fn_.fpCM_Locate_DevNode(&node, const_cast<char*>(record.InstanceId.c_str()),
                                CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS ||
        fn_.fpCM_Get_Parent(&parent, node, 0) != CR_SUCCESS) {
      return ConfigResult::NoDevice;
    }
    // Level 0 leaves `parent` at the drive's own parent; level 1 climbs one step more, to the
    // grandparent. Reaching the top of the tree first gives NoDevice.
    for (int i = 0; i < level; ++i) {
      DEVINST above = 0;
      if (fn_.fpCM_Get_Parent(&above, parent, 0) != CR_SUCCESS) return ConfigResult::NoDevice;
      parent = above;
    }
    trace_.Step("<< ========== Enter GetDevInstConfig ========== >>\n");
    resource = tMyIOResource{};
    trace_.Step(" Call fpCM_Get_First_Log_Conf\n");
    LOG_CONF conf = 0;
    // ALLOC_LOG_CONF asks for the resources the device holds now, not for those it could be given.
    const CONFIGRET first = fn_.fpCM_Get_First_Log_Conf(&conf, parent, ALLOC_LOG_CONF);
    if (first != CR_SUCCESS) {
      trace_.Step(TraceFormat(" Return error code = %lX\n", static_cast<unsigned long>(first)));
      return ConfigResult::NoRanges;
    }
    trace_.Step(" Call While loop fpCM_Get_Next_Res_Des \n");
    bool added = false;
    // The walk begins at the configuration itself, since the next-descriptor call takes either
    // kind of handle. `currentIsDescriptor` tells them apart, because the two kinds are released
    // by different functions.
    RES_DES current = conf;
    bool currentIsDescriptor = false;
    while (true) {
      RES_DES next = 0;
      RESOURCEID type = 0;
      if (fn_.fpCM_Get_Next_Res_Des(&next, current, ResType_All, &type, 0) != CR_SUCCESS) break;
      trace_.Step(" Call fpCM_Get_Res_Des_Data\n");
      // Port and memory descriptors with one range take 68 bytes; room for the
      // larger memory descriptors too.
      alignas(8) BYTE data[256] = {};
      const CONFIGRET read = fn_.fpCM_Get_Res_Des_Data(next, data, sizeof data, 0);
      // The previous descriptor can be released only now: it was the starting point for finding
      // `next`. The first time round `current` is still the configuration, which is released after
      // the loop.
      if (currentIsDescriptor) {
        trace_.Step(" Call fpCM_Free_Res_Des_Handle\n");
        fn_.fpCM_Free_Res_Des_Handle(current);
      }
      // Moving on before the checks below means that a failed read or a skipped type still leaves
      // this descriptor in `current`, where the next round or the code after the loop frees it.
      current = next;
      currentIsDescriptor = true;
      if (read != CR_SUCCESS) {
        trace_.Step(TraceFormat(" Return error code = %lX\n", static_cast<unsigned long>(read)));
        break;
      }
      // Only port and memory descriptors carry a base and an end at these
      // places; the other kinds (interrupts, DMA channels, bus numbers) are
      // passed over.
      if (type != ResType_IO && type != ResType_Mem && type != ResType_MemLarge) continue;
      ResDesHeader header;
      // Copied out of the byte buffer because the packed layout is what counts here. For a port
      // range 0x1F0 to 0x1F7, AllocBase becomes 0x1F0 and AllocEnd 0x1F7, and the second argument
      // below is false for ports.
      std::memcpy(&header, data, sizeof header);
      added |= AddAllocatedRange(resource, type != ResType_IO, header.AllocBase, header.AllocEnd);
    }
    if (currentIsDescriptor) fn_.fpCM_Free_Res_Des_Handle(current);
    fn_.fpCM_Free_Log_Conf_Handle(conf);
    // Ranges added before a failed read still count, so the result can be Found although the walk
    // stopped early.
    return added ? ConfigResult::Found : ConfigResult::NoRanges;
  }

  std::optional<std::uint32_t> LegacyIdeChannel(const RegData& record) override {
    if (!record.UINumberValid || record.UINumber != 0 || !record.Parents) return std::nullopt;
    // The comparison is done in upper case so the spelling of the ID does not matter: a parent
    // "PCIIDE\IDEChannel\..." matches. A null parent chain was ruled out just before.
    if (Upper(record.Parents->InstanceId).find("PCIIDE\\IDECHANNEL") == std::string::npos) {
      return std::nullopt;
    }
    // Place filled this from the low byte of the parent's address, so a parent with address 1
    // gives channel 1.
    return record.UIAddress;
  }

  // Needs a record with a parent chain, because the first entry is dereferenced without a test.
  // Three empty values mean that the modes are not known for this drive, while an empty result
  // means that the registry key could not be opened.
  std::optional<std::array<std::optional<std::uint32_t>, 3>> ReadTimingModes(
      const RegData& record) override {
    std::array<std::optional<std::uint32_t>, 3> modes;
    const DevNodeInfo& channel = *record.Parents;
    const unsigned target = record.ScsiAddress.TargetId;
    std::string key;
    std::array<std::string, 3> names;
    if (!IsVistaWorkstation()) {
      key = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + channel.Driver;
      // An IDE channel has two places, so a target above 1 has no Master or Slave value to look
      // for. Target 1 gives SlaveDeviceTimingMode, SlaveDeviceTimingModeAllowed and
      // UserSlaveDeviceTimingModeAllowed.
      if (target > 1) return modes;
      const std::string prefix = target == 0 ? "Master" : "Slave";
      names = {prefix + "DeviceTimingMode", prefix + "DeviceTimingModeAllowed",
               "User" + prefix + "DeviceTimingModeAllowed"};
    } else {
      if (record.HasMemoryRanges) return modes;
      // On this system the values are read from a key for each target under the channel's own
      // device key, so the value names carry no Master or Slave. Target 1 ends in "\Device
      // Parameters\Target1".
      key = "SYSTEM\\CurrentControlSet\\Enum\\" + channel.InstanceId +
            "\\Device Parameters\\Target" + std::to_string(target);
      names = {"DeviceTimingMode", "DeviceTimingModeSupported", "DeviceTimingModeSupported"};
    }
    HKEY handle = nullptr;
    // Reading is all this does: read access is enough, and a standard user has it.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      // `size` is set anew in each round because the query overwrites it with the size it found.
      DWORD type = 0, value = 0, size = sizeof value;
      if (RegQueryValueExA(handle, names[i].c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
          type == REG_DWORD && size == sizeof value) {
        // Reached only for a 4-byte REG_DWORD; a value that is absent or of another type leaves
        // its own slot empty and does not stop the others.
        modes[i] = value;
      }
    }
    RegCloseKey(handle);
    return modes;
  }

 private:
  // Tries the extended structure first because it alone carries the product type. If just the
  // basic one is accepted, `productType_` stays 0, and if both fail the version stays 0.0.
  void ReadVersion() {
    OSVERSIONINFOEXA extended{};
    extended.dwOSVersionInfoSize = sizeof extended;
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
      major_ = extended.dwMajorVersion;
      minor_ = extended.dwMinorVersion;
      platform_ = extended.dwPlatformId;
      productType_ = extended.wProductType;
      return;
    }
    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = sizeof basic;
    if (GetVersionExA(&basic)) {
      major_ = basic.dwMajorVersion;
      minor_ = basic.dwMinorVersion;
      platform_ = basic.dwPlatformId;
    }
  }

  bool IsVistaWorkstation() const {
    // Version 6.0 is shared by Windows Vista and Windows Server 2008, so the product type has to
    // decide. With a product type of 0 the answer is false and ReadTimingModes takes the class key
    // path.
    return platform_ == VER_PLATFORM_WIN32_NT && major_ == 6 && minor_ == 0 &&
           productType_ == VER_NT_WORKSTATION;
  }

  // A device property as text (first string of a list); empty when missing.
  std::string Property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property, const char* name,
                       bool traceErrors = false) {
    trace_.Step(std::string("call fpSetupDiGetDeviceRegistryProperty ") + name + "\n");
    DWORD size = 0;
    // Called without a buffer just to learn the size; the expected outcome is a failure with
    // ERROR_INSUFFICIENT_BUFFER.
    fn_.fpSetupDiGetDeviceRegistryProperty(set, &device, property, nullptr, nullptr, 0, &size);
    // Must come before the trace calls, which could change the last error.
    const DWORD error = GetLastError();
    if (traceErrors) {
      trace_.Step(TraceFormat("Last Error = %ld\n", static_cast<long>(error)));
      if (error == ERROR_INSUFFICIENT_BUFFER) {
        trace_.Step("ERROR_INSUFFICIENT_BUFFER found\n");
        trace_.Step(TraceFormat("Buffer needed = %ld\n", static_cast<long>(size)));
      }
    }
    if (error != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    // The two extra bytes are zero and are not offered to the call below, so the text is
    // terminated even if the stored property is not. A property of 12 bytes gets a buffer of 14.
    std::vector<BYTE> buffer(size + 2, 0);
    if (!fn_.fpSetupDiGetDeviceRegistryProperty(set, &device, property, nullptr, buffer.data(),
                                                size, nullptr)) {
      return {};
    }
    return Cut(FirstString(buffer), kTextCapacity);
  }

  // Reads a property of a configuration manager node. Unlike Property, which cuts a long text,
  // this gives an empty one when the value does not fit the fixed buffer, because the call then
  // fails.
  std::string NodeProperty(DEVINST node, ULONG property) {
    char buffer[kTextCapacity] = {};
    ULONG size = sizeof buffer;
    if (fn_.fpCM_Get_DevNode_Registry_Property(node, property, nullptr, buffer, &size, 0) !=
        CR_SUCCESS) {
      return {};
    }
    return std::string(buffer, strnlen(buffer, sizeof buffer));
  }

  // SCSI address, device number, bus type and transfer limit, from the drive.
  void QueryDrive(RegData& r) {
    // Set before the drive is opened, so it holds even for a drive that cannot be opened.
    r.OnIdeChannel = r.Enumerator == "IDE";
    Handle device(CreateFileA(r.DevicePath.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr));
    if (device.Valid()) {
      BYTE answer[2048] = {};
      DWORD got = 0;
      if (DeviceIoControl(device.get(), IOCTL_SCSI_GET_ADDRESS, nullptr, 0, answer, sizeof answer,
                          &got, nullptr) &&
          got == sizeof(SCSI_ADDRESS)) {
        SCSI_ADDRESS address;
        std::memcpy(&address, answer, sizeof address);
        r.ScsiAddressKnown = true;
        r.ScsiAddress = ScsiAddressRecord{address.Length, address.PortNumber, address.PathId,
                                          address.TargetId, address.Lun};
      }
      STORAGE_DEVICE_NUMBER number{};
      if (DeviceIoControl(device.get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number,
                          sizeof number, &got, nullptr)) {
        // Only the low byte is kept, so number 257 would be stored as 1.
        r.DeviceNumber = static_cast<std::uint8_t>(number.DeviceNumber & 0xff);
      }
      // Query and answer share one 40-byte buffer.
      alignas(8) BYTE shared[40] = {};
      STORAGE_PROPERTY_QUERY query{};
      query.PropertyId = StorageDeviceProperty;
      query.QueryType = PropertyStandardQuery;
      std::memcpy(shared, &query, sizeof query);
      // The control is buffered by the system, so input and output may overlap: the query is
      // copied before the answer is written over it. The buffer takes just the fixed part of the
      // descriptor, and the strings that can follow it are not needed.
      if (DeviceIoControl(device.get(), IOCTL_STORAGE_QUERY_PROPERTY, shared, sizeof query, shared,
                          sizeof shared, &got, nullptr) &&
          got >= offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) + sizeof(STORAGE_BUS_TYPE)) {
        const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(shared);
        r.BusType = static_cast<std::uint8_t>(descriptor->BusType);
      }
    }
    // Opened a second time because this query is made with write access as well. Keeping it apart
    // means that a refusal costs only the transfer limit, not the address, number and bus type
    // read above.
    Handle writable(CreateFileA(r.DevicePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
    if (writable.Valid()) {
      STORAGE_PROPERTY_QUERY query{};
      query.PropertyId = StorageAdapterProperty;
      query.QueryType = PropertyStandardQuery;
      alignas(8) BYTE answer[512] = {};
      DWORD got = 0;
      if (DeviceIoControl(writable.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                          answer, sizeof answer, &got, nullptr) &&
          got >= offsetof(STORAGE_ADAPTER_DESCRIPTOR, MaximumTransferLength) + sizeof(DWORD)) {
        r.MaxTransferLength =
            reinterpret_cast<const STORAGE_ADAPTER_DESCRIPTOR*>(answer)->MaximumTransferLength;
      }
    }
  }

  // The record's place in the device tree: its parent chain and the address
  // of its parent (the channel) on the controller.
  void Place(RegData& r, int j) {
    trace_.Main(TraceFormat("call fpCM_Locate_DevNode ... j=%d\n", j));
    DEVINST node = 0, parent = 0;
    if (fn_.fpCM_Locate_DevNode(&node, const_cast<char*>(r.InstanceId.c_str()),
                                CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS) {
      return;
    }
    trace_.Main(TraceFormat("call fpCM_Get_Parent ... j=%d\n", j));
    if (fn_.fpCM_Get_Parent(&parent, node, 0) != CR_SUCCESS) return;
    trace_.Main(TraceFormat("call fpCM_Get_Device_ID ... j=%d\n", j));
    r.Parents = GetDevNodeParents(r.InstanceId);
    trace_.Main(TraceFormat("call fpCM_Get_DevNode_Registry_Property ... j=%d\n", j));
    DWORD address = 0;
    ULONG size = sizeof address;
    if (fn_.fpCM_Get_DevNode_Registry_Property(parent, CM_DRP_ADDRESS, nullptr, &address, &size,
                                               0) == CR_SUCCESS) {
      // Keeps the low byte, so an address of 0x00010001 gives 1. The address belongs to the
      // parent, not to the drive.
      r.UIAddress = address & 0xff;
    }
  }

  // Describes the parent of `instanceId`, then calls itself with that parent's ID, so the list
  // runs from the nearest node up to the root. The root has no parent, which ends the recursion
  // with null. Each entry owns the next, so freeing the first frees the chain.
  std::unique_ptr<DevNodeInfo> GetDevNodeParents(const std::string& instanceId) {
    DEVINST node = 0, parent = 0;
    if (fn_.fpCM_Locate_DevNode(&node, const_cast<char*>(instanceId.c_str()),
                                CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS ||
        fn_.fpCM_Get_Parent(&parent, node, 0) != CR_SUCCESS) {
      return nullptr;
    }
    auto info = std::make_unique<DevNodeInfo>();
    char id[MAX_DEVICE_ID_LEN + 1] = {};
    if (fn_.fpCM_Get_Device_ID(parent, id, sizeof id, 0) != CR_SUCCESS) return nullptr;
    info->InstanceId = Cut(id, kTextCapacity);
    // The part before the first backslash names the enumerator: "PCIIDE\IDECHANNEL\..." gives
    // "PCIIDE". Without a backslash the whole ID is kept.
    info->Subsystem = Cut(info->InstanceId.substr(0, info->InstanceId.find('\\')), kTextCapacity);
    const VendorProduct ids = ParseInstanceIdIds(info->InstanceId);
    info->VendorId = ids.vendor;
    info->ProductId = ids.product;
    info->Description = NodeProperty(parent, CM_DRP_DEVICEDESC);
    info->Driver = NodeProperty(parent, CM_DRP_DRIVER);
    // A node without a readable class GUID cannot be looked up in its class. It keeps the
    // description and driver read above and gets no bus, UI or device numbers.
    if (const auto guid = ParseGuidText(NodeProperty(parent, CM_DRP_CLASSGUID))) {
      info->ClassGuid = *guid;
      FillFromClassSet(*info);
    }
    info->next = GetDevNodeParents(info->InstanceId);
    return info;
  }

  // Bus number, UI number, address and the texts, from the member of the
  // node's class whose instance ID is the node's.
  void FillFromClassSet(DevNodeInfo& info) {
    const GUID guid = ToGuid(info.ClassGuid);
    // Without DIGCF_DEVICEINTERFACE the GUID is taken as a setup class, which is what a node's
    // class GUID is.
    HDEVINFO set = fn_.fpSetupDiGetClassDevs(&guid, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; fn_.fpSetupDiEnumDeviceInfo(set, i, &device); ++i) {
      char id[MAX_DEVICE_ID_LEN + 1] = {};
      if (!fn_.fpSetupDiGetDeviceInstanceId(set, &device, id, sizeof id, nullptr)) continue;
      // The comparison is exact, including case. Members whose ID cannot be read or differs are
      // passed over, and the first match ends the search.
      if (info.InstanceId != id) continue;
      DWORD value = 0;
      if (DwordProperty(set, device, SPDRP_BUSNUMBER, value)) {
        // The valid flag is set along with the number, because 0 is a real bus number and could
        // not stand for "not given". The UI number and the address work the same way.
        info.BusNumber = static_cast<std::uint8_t>(value);
        info.BusNumberValid = true;
      }
      if (DwordProperty(set, device, SPDRP_UI_NUMBER, value)) {
        info.UINumber = static_cast<std::uint8_t>(value);
        info.UINumberValid = true;
      }
      // Replaces the driver and description that GetDevNodeParents read from the node, so the
      // class set has the last word when the member is found.
      info.Driver = Property(set, device, SPDRP_DRIVER, "SPDRP_DRIVER");
      info.Description = Property(set, device, SPDRP_DEVICEDESC, "SPDRP_DEVICEDESC");
      info.FriendlyName = Property(set, device, SPDRP_FRIENDLYNAME, "SPDRP_FRIENDLYNAME");
      info.Location =
          Property(set, device, SPDRP_LOCATION_INFORMATION, "SPDRP_LOCATION_INFORMATION");
      if (DwordProperty(set, device, SPDRP_ADDRESS, value)) {
        // For a PCI device the high half of the address is the device number and the low half the
        // function. An address of 0x001F0002 gives device 31 and function 2.
        info.DeviceNumber = static_cast<std::uint8_t>(value >> 16);
        info.FunctionNumber = static_cast<std::uint8_t>(value & 0xff);
        info.DeviceNumberValid = info.FunctionNumberValid = true;
      }
      info.Service = Property(set, device, SPDRP_SERVICE, "SPDRP_SERVICE");
      break;
    }
    // Reached after a match as well as after a fruitless search, so the set is closed either way.
    fn_.fpSetupDiDestroyDeviceInfoList(set);
  }

  // `value` has a meaning only when this returns true. FillFromClassSet reuses one variable for
  // several properties, so it must test the result before each use.
  bool DwordProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property, DWORD& value) {
    DWORD type = 0;
    return fn_.fpSetupDiGetDeviceRegistryProperty(set, &device, property, &type,
                                                  reinterpret_cast<BYTE*>(&value), sizeof value,
                                                  nullptr) != FALSE;
  }

  // How many present devices have a driver key of the given class (at most 16);
  // only traced.
  int CountByDriver(const char* classText) {
    trace_.Main("call fpSetupDiGetClassDevs\n");
    HDEVINFO set =
        fn_.fpSetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (set == INVALID_HANDLE_VALUE) return 0;
    trace_.Main("call fpSetupDiEnumDeviceInfo\n");
    int count = 0;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    DWORD error = 0;
    // `i` moves on for each device but `count` only for a match, so the limit of 16 bounds the
    // matches and not the devices looked at.
    for (DWORD i = 0; count < 16; ++i) {
      if (!fn_.fpSetupDiEnumDeviceInfo(set, i, &device)) {
        error = GetLastError();
        break;
      }
      trace_.Main(TraceFormat("call fpSetupDiGetDeviceRegistryProperty(SPDRP_DRIVER)...i=%d\n",
                              static_cast<int>(i)));
      char driver[512] = {};
      if (!fn_.fpSetupDiGetDeviceRegistryProperty(set, &device, SPDRP_DRIVER, nullptr,
                                                  reinterpret_cast<BYTE*>(driver),
                                                  sizeof driver - 1, nullptr)) {
        continue;
      }
      trace_.Main(TraceFormat("DRIVER = %s...i=%d\n", driver, static_cast<int>(i)));
      // A driver key is the class GUID followed by a backslash and a number, so finding the GUID
      // text in it shows the class.
      if (Upper(driver).find(classText) != std::string::npos) ++count;
    }
    trace_.Main("call fpSetupDiDestroyDeviceInfoList\n");
    fn_.fpSetupDiDestroyDeviceInfoList(set);
    // An enumeration that broke off gives 0, even if some matches were already counted.
    if (error != 0 && error != ERROR_NO_MORE_ITEMS) return 0;
    return count;
  }

  const DevMgrTrace& trace_;
  HMODULE setupapi_ = nullptr;
  HMODULE cfgmgr_ = nullptr;
  SetupFunctions fn_;
  bool complete_ = false;
  SP_CLASSIMAGELIST_DATA imageList_{};
  bool imageListValid_ = false;
  DWORD major_ = 0, minor_ = 0, platform_ = 0;
  BYTE productType_ = 0;
};

}  // namespace

// Builds the path from the temporary folder, or from the program's own folder when that is not to
// be had. It creates nothing on disk, and the result is empty when neither folder is known.
std::string DefaultTraceFolder() {
  char folder[MAX_PATH + 1] = {};
  DWORD length = GetTempPathA(sizeof folder, folder);
  std::string path;
  // A length of 0 is a failure, and one not below the buffer's size means the path did not fit;
  // both lead to the fallback.
  if (length > 0 && length < sizeof folder) {
    path.assign(folder, length);
  } else {
    length = GetModuleFileNameA(nullptr, folder, sizeof folder);
    path.assign(folder, length);
    const auto slash = path.find_last_of("\\/");
    // Keeps the slash: "C:\App\run.exe" becomes "C:\App\". If the module name could not be read
    // the path is empty, no slash is found and the result is empty.
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }
  if (path.empty()) return {};
  // Adds a backslash only where one is lacking, so "C:\Temp" and "C:\Temp\" both end as
  // "C:\Temp\corvantis".
  if (path.back() != '\\') path += '\\';
  return path + "corvantis";
}

// The caller owns the object and must keep `trace` alive for as long as it exists. A result is
// returned even when a library is missing, so CheckSystemSupport has to be asked first.
std::unique_ptr<DevMgrPlatform> MakeDevMgrPlatform(const DeviceManagerOptions&,
                                                   const DevMgrTrace& trace) {
  return std::make_unique<WinDevMgrPlatform>(trace);
}

}  // namespace corvantis
