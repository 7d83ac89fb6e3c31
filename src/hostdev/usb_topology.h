#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace corvantis {

// The place of a USB device: which host controller, which hub behind it, which
// port of that hub. Every field is a 1-based ordinal; 0 means unknown.
struct UsbPlace {
  int controller = 0;
  int hub = 0;
  int port = 0;

  friend bool operator==(const UsbPlace&, const UsbPlace&) = default;
};

// No position: the device is not on USB, or could not be placed.
inline constexpr std::int32_t kNoUsbPosition = -1;

// Packed position: bits 24-31 the controller, bits 16-23 the hub, bits 8-15 the
// port, bits 0-7 zero. Fields beyond 255 are clamped to 255, negative ones to 0.
std::int32_t PackUsbPosition(const UsbPlace& place);
UsbPlace UnpackUsbPosition(std::int32_t position);

// Drive types that select a device class in FindInterfacePathByDeviceNumber.
inline constexpr int kUsbLookupRemovable = 2;
inline constexpr int kUsbLookupFixed = 3;
inline constexpr int kUsbLookupCdRom = 5;

// Walks the host's USB topology to place a storage device on its controller,
// hub and port, so that USB drives can be ordered by where they are plugged in.
// The walk is platform code (usb_topology_linux.cpp, usb_topology_win.cpp);
// failures never raise: they give kNoUsbPosition or the text "0".
class TUsbController {
 public:
  // `systemRoot` is where the kernel's device tree is read on Linux ("/" on a
  // live system, a prepared folder in tests); Windows ignores it.
  explicit TUsbController(std::string systemRoot = "/");
  ~TUsbController();
  TUsbController(const TUsbController&) = delete;
  TUsbController& operator=(const TUsbController&) = delete;

  // The packed position of the USB port the device sits behind, or
  // kNoUsbPosition. Linux takes a device node ("/dev/sr1") or a sysfs device
  // path ("/sys/devices/.../6:0:0:0"); Windows takes a device-interface path.
  std::int32_t FindUsbPosition(const std::string& devicePath);

  // The path of the device with this storage device number, in the form
  // FindUsbPosition takes, or "0" when there is none or the drive type is not
  // handled. Linux numbers each kind of device by its own: type 5 gives
  // "/dev/srN" for device number N, types 2 and 3 (removable and fixed disks)
  // the N-th SCSI disk, "/dev/sda" for 0, "/dev/sdz" for 25, "/dev/sdaa" for 26.
  std::string FindInterfacePathByDeviceNumber(std::uint32_t deviceNumber, int driveType);

  // The path of the device of that drive type that the device with this driver
  // key stands for, in the form FindUsbPosition takes; an empty text when no
  // such device has that key; "0" when the drive type is not handled or the
  // device list cannot be read. Windows keeps a driver key for every device
  // node. Linux has none: the key there is the kernel's name of the USB device
  // ("3-1.2.4"), and the answer is the drive or disk node below that device.
  std::string FindInterfacePathByDriverKey(const std::string& driverKey, int driveType);

  // The last search: its target, its result and whether the device was found.
  const std::string& TargetPath() const { return targetPath_; }
  std::int32_t Position() const { return position_; }
  bool Found() const { return found_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string targetPath_;
  std::int32_t position_ = kNoUsbPosition;
  bool found_ = false;
};

}  // namespace corvantis
