// USB topology on Windows: walks the host controllers \\.\HCD0 to \\.\HCD9,
// their root hubs and every hub behind them, port by port, until the USB device
// behind the target interface path is met. The position counts controllers as
// they are recognised (those with a device description), hubs as the walk
// enters them, and the 1-based port on the hub.
#include <windows.h>
// clang-format off
#include <cfgmgr32.h>
#include <setupapi.h>
#include <usbioctl.h>
#include <winioctl.h>
// clang-format on

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "hostdev/usb_topology.h"

namespace corvantis {

namespace {

const GUID kDiskInterface = {
    0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const GUID kCdRomInterface = {
    0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
// Tried first when a driver key is turned into a path; the CD-ROM class is the fallback.
const GUID kUsbDeviceInterface = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

// Null marks a drive type without a class, which the callers answer with "0".
const GUID* InterfaceClass(int driveType) {
  if (driveType == kUsbLookupRemovable || driveType == kUsbLookupFixed) return &kDiskInterface;
  if (driveType == kUsbLookupCdRom) return &kCdRomInterface;
  return nullptr;
}

// Converts to the ANSI code page, which the A functions here expect. The count may include
// terminating nulls; they are converted too and then trimmed, so the result compares equal to
// ordinary strings.
std::string Narrow(const wchar_t* text, int chars) {
  if (chars <= 0) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, text, chars, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, chars, out.data(), size, nullptr, nullptr);
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

// The caller closes the handle; failure is INVALID_HANDLE_VALUE, not null.
HANDLE OpenNode(const std::string& path) {
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, &security, OPEN_EXISTING, 0,
                     nullptr);
}

// A name reply of the USB I/O controls: a 32-bit length, then UTF-16 text.
template <typename Reply>
std::optional<std::string> AskName(HANDLE handle, DWORD code, Reply probe, std::size_t nameOffset,
                                   ULONG Reply::*actual) {
  // The first request uses the fixed-size structure and serves to learn the full length, the
  // second fetches the whole name.
  DWORD got = 0;
  if (!DeviceIoControl(handle, code, &probe, sizeof probe, &probe, sizeof probe, &got, nullptr)) {
    return std::nullopt;
  }
  const ULONG length = probe.*actual;
  // A reply no longer than the fixed structure is taken as having no name. The check also keeps
  // the copy below inside the buffer.
  if (length <= sizeof probe) return std::nullopt;
  std::vector<BYTE> buffer(length);
  // Carries over the request fields, such as the ConnectionIndex the caller set, which the second
  // request needs again.
  std::memcpy(buffer.data(), &probe, sizeof probe);
  if (!DeviceIoControl(handle, code, buffer.data(), length, buffer.data(), length, &got, nullptr)) {
    return std::nullopt;
  }
  const auto* name = reinterpret_cast<const wchar_t*>(buffer.data() + nameOffset);
  // The length counts bytes from the start of the structure: 14 bytes with the name at offset 8
  // leave 3 characters, the last of which may be the terminator that Narrow drops.
  return Narrow(name, static_cast<int>((length - nameOffset) / sizeof(wchar_t)));
}

std::string NodeProperty(DEVINST node, ULONG property) {
  wchar_t buffer[1024];
  ULONG size = sizeof buffer;
  // The size goes in and comes back in bytes. A missing property, a failed call and a value too
  // long for the buffer all give an empty text.
  if (CM_Get_DevNode_Registry_PropertyW(node, property, nullptr, buffer, &size, 0) != CR_SUCCESS) {
    return {};
  }
  return Narrow(buffer, static_cast<int>(size / sizeof(wchar_t)));
}

// Depth-first over the device tree; stops when `visit` returns true.
template <typename Visit>
void WalkDeviceTree(Visit visit) {
  DEVINST root = 0;
  if (CM_Locate_DevNodeW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS) return;
  DEVINST node = root;
  while (true) {
    if (visit(node)) return;
    DEVINST next = 0;
    if (CM_Get_Child(&next, node, 0) == CR_SUCCESS) {
      node = next;
      continue;
    }
    // Without a child the walk goes to the next sibling, climbing until an ancestor has one. With
    // root holding A and C, and A holding B, the order is root, A, B, C; climbing from C reaches
    // the root and ends the walk.
    while (CM_Get_Sibling(&next, node, 0) != CR_SUCCESS) {
      if (CM_Get_Parent(&node, node, 0) != CR_SUCCESS || node == root) return;
    }
    node = next;
  }
}

// Returns the first interface of the class whose device has this driver key. "0" means the search
// could not be made, an empty text that it matched nothing.
std::string InterfacePathByDriverKey(const std::string& driverKey, int driveType) {
  const GUID* cls = InterfaceClass(driveType);
  if (!cls) return "0";
  HDEVINFO set = SetupDiGetClassDevsA(cls, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return "0";
  std::string match;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, cls, i, &data); ++i) {
    std::vector<BYTE> detail(2048);
    auto* header = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(detail.data());
    // The size of the fixed structure, not of the buffer; SetupAPI refuses the call otherwise.
    header->cbSize = sizeof *header;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    std::string path;
    // Besides the path this fills info, which the driver key query below needs to name the device.
    if (SetupDiGetDeviceInterfaceDetailA(set, &data, header, 2048, nullptr, &info)) {
      path = header->DevicePath;
    }
    char key[2048] = {};
    if (SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_DRIVER, nullptr,
                                          reinterpret_cast<BYTE*>(key), sizeof key, nullptr) &&
        driverKey == key) {
      match = path;
      break;
    }
  }
  // The path was copied into a string, so it outlives the list. Both ways out of the loop come
  // through here to release it.
  SetupDiDestroyDeviceInfoList(set);
  return match;
}

}  // namespace

// State of one search, shared by the nested walks. WalkHostControllers goes through the
// controllers, WalkHub opens a hub and WalkHubPorts asks its ports, calling WalkHub again for a
// hub plugged into one. The position is rewritten for each port asked and means something only
// once found is set.
struct TUsbController::Impl {
  std::string target;
  std::int32_t position = kNoUsbPosition;
  bool found = false;
  int controllerOrdinal = 0;
  int hubNumber = 0;
  bool hubEnteredMark = false;
  std::string candidatePath;

  // The first node with the key decides and ends the walk; no such node counts as no description.
  bool HasDescription(const std::string& driverKey) {
    bool described = false;
    WalkDeviceTree([&](DEVINST node) {
      if (NodeProperty(node, CM_DRP_DRIVER) != driverKey) return false;
      described = !NodeProperty(node, CM_DRP_DEVICEDESC).empty();
      return true;
    });
    return described;
  }

  // The USB-device interface path of the node with this driver key.
  void FindDeviceByDriverKey(const std::string& driverKey) {
    // The visitor returns false even after a match, so the whole tree is walked and a later node
    // with the same key replaces the path.
    WalkDeviceTree([&](DEVINST node) {
      if (NodeProperty(node, CM_DRP_DRIVER) != driverKey) return false;
      wchar_t instance[MAX_DEVICE_ID_LEN] = {};
      wchar_t list[1024] = {};
      if (CM_Get_Device_IDW(node, instance, MAX_DEVICE_ID_LEN, 0) == CR_SUCCESS &&
          CM_Get_Device_Interface_ListW(const_cast<GUID*>(&kUsbDeviceInterface), instance, list,
                                        1024, CM_GET_DEVICE_INTERFACE_LIST_PRESENT) == CR_SUCCESS &&
          list[0] != 0) {
        // The list is a run of null-terminated texts; wcslen takes just the first.
        candidatePath = Narrow(list, static_cast<int>(wcslen(list)));
      } else {
        candidatePath = InterfacePathByDriverKey(driverKey, kUsbLookupCdRom);
      }
      return false;
    });
  }

  void WalkHubPorts(HANDLE hub, int ports) {
    if (found) return;
    for (int i = 1; i <= ports && !found; ++i) {
      // The reply ends in a variable number of pipe entries, so room for 32 is added behind the
      // structure.
      std::vector<BYTE> buffer(sizeof(USB_NODE_CONNECTION_INFORMATION) +
                               32 * sizeof(USB_PIPE_INFO));
      auto* info = reinterpret_cast<USB_NODE_CONNECTION_INFORMATION*>(buffer.data());
      info->ConnectionIndex = static_cast<ULONG>(i);
      DWORD got = 0;
      const bool asked = DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION, info,
                                         static_cast<DWORD>(buffer.size()), info,
                                         static_cast<DWORD>(buffer.size()), &got, nullptr);
      // Noted before the port is checked, so that it is already right if this port matches. Port 3
      // of the first root hub on controller 1 gives 0x01010300. After a match the loops stop and
      // nothing overwrites it.
      position = PackUsbPosition(UsbPlace{controllerOrdinal, hubNumber, i});
      if (i == ports && hubEnteredMark) --hubNumber;
      if (!asked || info->ConnectionStatus != DeviceConnected) {
        if (i == ports && hubEnteredMark) hubEnteredMark = false;
        continue;
      }
      USB_NODE_CONNECTION_DRIVERKEY_NAME keyProbe{};
      keyProbe.ConnectionIndex = static_cast<ULONG>(i);
      // Without this, a port whose key cannot be read would be compared using the path of an
      // earlier port.
      candidatePath.clear();
      if (auto key = AskName(hub, IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME, keyProbe,
                             offsetof(USB_NODE_CONNECTION_DRIVERKEY_NAME, DriverKeyName),
                             &USB_NODE_CONNECTION_DRIVERKEY_NAME::ActualLength)) {
        FindDeviceByDriverKey(*key);
      }
      // The comparison is exact, including case, so the target must be spelled as Windows reports
      // the interface path.
      if (!candidatePath.empty() && candidatePath == target) found = true;
      // A hub that is itself the target is not entered, which keeps the position at the port it
      // hangs on.
      if (!info->DeviceIsHub || found) continue;
      USB_NODE_CONNECTION_NAME nameProbe{};
      nameProbe.ConnectionIndex = static_cast<ULONG>(i);
      if (auto name = AskName(hub, IOCTL_USB_GET_NODE_CONNECTION_NAME, nameProbe,
                              offsetof(USB_NODE_CONNECTION_NAME, NodeName),
                              &USB_NODE_CONNECTION_NAME::ActualLength)) {
        ++hubNumber;
        hubEnteredMark = true;
        WalkHub("\\\\.\\" + *name, false);
      }
    }
  }

  // A root hub is counted here once its information has been read. An external hub was counted by
  // WalkHubPorts before the call, so it passes false to avoid counting it twice.
  void WalkHub(const std::string& path, bool rootHub) {
    HANDLE hub = OpenNode(path);
    if (hub == INVALID_HANDLE_VALUE) return;
    USB_NODE_INFORMATION node{};
    DWORD got = 0;
    if (DeviceIoControl(hub, IOCTL_USB_GET_NODE_INFORMATION, &node, sizeof node, &node, sizeof node,
                        &got, nullptr)) {
      if (rootHub) ++hubNumber;
      WalkHubPorts(hub, node.u.HubInformation.HubDescriptor.bNumberOfPorts);
    }
    // Closed only after the ports are walked, so one handle stays open for each level of nested
    // hubs.
    CloseHandle(hub);
  }

  void WalkHostControllers() {
    found = false;
    controllerOrdinal = 0;
    hubNumber = 0;
    hubEnteredMark = false;
    candidatePath.clear();
    // The loop goes on after a match, but WalkHubPorts then returns at once and the position
    // stays. Numbers that do not open are skipped without using up an ordinal.
    for (int n = 0; n < 10; ++n) {
      HANDLE controller = OpenNode("\\\\.\\HCD" + std::to_string(n));
      if (controller == INVALID_HANDLE_VALUE) continue;
      USB_HCD_DRIVERKEY_NAME keyProbe{};
      if (auto key = AskName(controller, IOCTL_GET_HCD_DRIVERKEY_NAME, keyProbe,
                             offsetof(USB_HCD_DRIVERKEY_NAME, DriverKeyName),
                             &USB_HCD_DRIVERKEY_NAME::ActualLength);
          key && HasDescription(*key)) {
        // Hub numbers start again with each controller that takes an ordinal; WalkHub then raises
        // the count to 1 for the root hub.
        ++controllerOrdinal;
        hubNumber = 0;
      }
      USB_ROOT_HUB_NAME hubProbe{};
      if (auto rootHub =
              AskName(controller, IOCTL_USB_GET_ROOT_HUB_NAME, hubProbe,
                      offsetof(USB_ROOT_HUB_NAME, RootHubName), &USB_ROOT_HUB_NAME::ActualLength)) {
        WalkHub("\\\\.\\" + *rootHub, true);
      }
      CloseHandle(controller);
    }
  }
};

TUsbController::TUsbController(std::string) : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr can only delete Impl where the type is complete.
TUsbController::~TUsbController() = default;

// The target has to be set before the walk, which compares each candidate with it. An empty path
// matches nothing, since empty candidates are ignored, but still costs a full walk.
std::int32_t TUsbController::FindUsbPosition(const std::string& devicePath) {
  targetPath_ = devicePath;
  impl_->target = devicePath;
  impl_->WalkHostControllers();
  found_ = impl_->found;
  // After a failed search the walk's position is just the last port asked, so it is not passed on.
  position_ = found_ ? impl_->position : kNoUsbPosition;
  return position_;
}

// Opens each present interface of the class and asks for its storage device number until one
// matches. An interface that cannot be queried or opened is passed over, so one bad device does
// not end the search. The results of the last FindUsbPosition stay as they were.
std::string TUsbController::FindInterfacePathByDeviceNumber(std::uint32_t deviceNumber,
                                                            int driveType) {
  const GUID* cls = InterfaceClass(driveType);
  if (!cls) return "0";
  HDEVINFO set = SetupDiGetClassDevsA(cls, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return "0";
  std::string result = "0";
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, cls, i, &data); ++i) {
    DWORD size = 0;
    // This call is meant to fail: without a buffer it only reports the size needed.
    SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr);
    if (size == 0 || size > 1024) continue;
    std::vector<BYTE> detail(size);
    auto* header = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(detail.data());
    header->cbSize = sizeof *header;
    if (!SetupDiGetDeviceInterfaceDetailA(set, &data, header, size, nullptr, nullptr)) continue;
    // No access rights are requested; asking for the device number does not need them, and the
    // open can succeed where reading would be denied.
    HANDLE device = CreateFileA(header->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) continue;
    STORAGE_DEVICE_NUMBER number{};
    DWORD got = 0;
    const bool match = DeviceIoControl(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number,
                                       sizeof number, &got, nullptr) &&
                       number.DeviceNumber == deviceNumber;
    // Closed before the result is examined, so that a match and a mismatch both release the
    // device.
    CloseHandle(device);
    if (match) {
      result = header->DevicePath;
      break;
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return result;
}

std::string TUsbController::FindInterfacePathByDriverKey(const std::string& driverKey,
                                                         int driveType) {
  return InterfacePathByDriverKey(driverKey, driveType);
}

}  // namespace corvantis
