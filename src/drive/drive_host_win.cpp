// Optical drives on Windows: the CD-ROM drive letters, each with its SCSI
// address, storage device number and bus type, and the USB place of USB drives.
#include <windows.h>
// windows.h first: the device I/O headers build on its types.
#include <ntddscsi.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "drive/drive_host.h"
#include "drive/system_transport.h"
#include "hostdev/usb_topology.h"

namespace corvantis {
namespace {

// "\\.\D:" for the root "D:\".
std::string DevicePath(const std::string& root) {
  // Keeps the drive letter and colon only. With the trailing backslash the path would name the
  // root directory of the volume, not the device.
  return "\\\\.\\" + root.substr(0, 2);
}

// Reads one text of a storage descriptor, whose offsets count from the start of the reply. Offset
// 0 means the device gave no such text, and an offset beyond the buffer is treated the same way.
// Trailing padding is removed.
std::string DescriptorText(const std::vector<BYTE>& buffer, DWORD offset) {
  if (offset == 0 || offset >= buffer.size()) return {};
  std::string text(reinterpret_cast<const char*>(buffer.data() + offset));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Lists CD-ROM drive letters and opens them through the system transport. Describe calls Open when
// a device cannot be opened, so that a scan and an open explain the failure in the same words.
class WindowsDriveHost final : public DriveHost {
 public:
  std::vector<HostDrive> Scan() override {
    std::vector<HostDrive> drives;
    // The first call only asks for the needed length; the second fills the buffer.
    const DWORD size = GetLogicalDriveStringsA(0, nullptr);
    if (size == 0) return drives;
    // One more zero than asked for ensures that the walk below meets an empty string at the end.
    std::vector<char> roots(size + 1, '\0');
    if (GetLogicalDriveStringsA(size, roots.data()) == 0) return drives;
    // The names follow one another, each ended by a zero: for "C:\" the step is 3 + 1 = 4
    // characters, and an empty name ends the list.
    for (const char* root = roots.data(); *root != '\0'; root += std::strlen(root) + 1) {
      if (GetDriveTypeA(root) != DRIVE_CDROM) continue;
      HostDrive drive;
      if (Describe(root, drive)) drives.push_back(std::move(drive));
    }
    return drives;
  }

  HostOpenResult Open(const std::string& rootPath) override {
    HostOpenResult result;
    TransportOpenResult opened = OpenSystemTransport(rootPath.substr(0, 2));
    result.transport = std::move(opened.transport);
    if (result.transport) {
      // Limited is not used here: a drive that opens is reported with full access.
      result.access = HostAccess::Full;
      return result;
    }
    result.problem.reason = opened.message.empty() ? "cannot open " + rootPath : opened.message;
    result.problem.fix = opened.refusal == SystemRefusal::NoPermission
                             ? "run Corvantis as administrator, or ask one to allow access"
                             : "check that the drive is connected, then search for drives again";
    return result;
  }

 private:
  // False when the drive has no SCSI address (not a pass-through device).
  bool Describe(const std::string& root, HostDrive& drive) {
    drive.rootPath = root;
    drive.commandNode = DevicePath(root);
    HANDLE handle =
        CreateFileA(drive.commandNode.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      drive.access = HostAccess::Unavailable;
      // The drive stays in the list as Unavailable; Open is called only for its reason and fix.
      drive.problem = Open(root).problem;
      return true;
    }
    DWORD got = 0;
    SCSI_ADDRESS address{};
    if (DeviceIoControl(handle, IOCTL_SCSI_GET_ADDRESS, nullptr, 0, &address, sizeof address, &got,
                        nullptr)) {
      // A request that succeeds with an empty address drops the drive from the list. A request
      // that fails does not: the drive is kept with port -1.
      if (address.Length == 0) {
        // This early return must close the handle itself.
        CloseHandle(handle);
        return false;
      }
      drive.address = {
          static_cast<std::int16_t>(address.PortNumber), static_cast<std::int16_t>(address.PathId),
          static_cast<std::int16_t>(address.TargetId), static_cast<std::int16_t>(address.Lun)};
    }
    STORAGE_DEVICE_NUMBER number{};
    if (DeviceIoControl(handle, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number,
                        &got, nullptr)) {
      drive.deviceNumber = number.DeviceNumber;
    }
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    // The descriptor and the texts it points to arrive in this one buffer, which is why
    // DescriptorText gets the whole reply and not just the structure.
    std::vector<BYTE> reply(1024);
    if (DeviceIoControl(handle, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, reply.data(),
                        static_cast<DWORD>(reply.size()), &got, nullptr)) {
      const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(reply.data());
      // StorageBusType uses the Windows codes, so the number is taken over directly; a code
      // without an enumerator is shown as "unknown".
      drive.busType = static_cast<StorageBusType>(descriptor->BusType);
      drive.vendor = DescriptorText(reply, descriptor->VendorIdOffset);
      drive.model = DescriptorText(reply, descriptor->ProductIdOffset);
      drive.revision = DescriptorText(reply, descriptor->ProductRevisionOffset);
    }
    CloseHandle(handle);
    if (drive.busType == StorageBusType::Usb) {
      // The USB place is looked up by device number, so this must follow the storage queries that
      // fill in the number and the bus type.
      const std::string path =
          usb_.FindInterfacePathByDeviceNumber(drive.deviceNumber, kUsbLookupCdRom);
      // A path of "0" is not looked up, and the location keeps its default of -1.
      if (path != "0") drive.usbLocation = usb_.FindUsbPosition(path);
    }
    return true;
  }

  TUsbController usb_;
};

}  // namespace

std::unique_ptr<DriveHost> MakeSystemDriveHost() {
  return std::make_unique<WindowsDriveHost>();
}

}  // namespace corvantis
