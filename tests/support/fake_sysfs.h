#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace corvantis::testing {

// A throw-away device tree (/sys and /dev) in a temporary folder, with the
// kernel's links: /sys/class/block/srN -> ../../devices/.../block/srN,
// block/srN/device -> the SCSI device "host:channel:target:lun", its
// scsi_generic/sgM, and /sys/bus/usb/devices/* -> the USB device directories.
// Paths are given as on a live system ("/sys/devices/...").
class FakeSysfs {
 public:
  FakeSysfs() {
    // A new folder of its own under the temporary folder.
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      const auto candidate = base / ("corvantis-sysfs-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        root_ = candidate.generic_string();
        break;
      }
    }
  }
  ~FakeSysfs() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  FakeSysfs(const FakeSysfs&) = delete;
  FakeSysfs& operator=(const FakeSysfs&) = delete;

  const std::string& root() const { return root_; }
  std::string Host(const std::string& path) const { return root_ + path; }

  void Dir(const std::string& path) const { std::filesystem::create_directories(Host(path)); }

  void File(const std::string& path, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(Host(path)).parent_path());
    std::ofstream(Host(path)) << content << "\n";
  }

  // A relative link at `path` to `target`, as sysfs makes them.
  void Link(const std::string& path, const std::string& target) const {
    const std::filesystem::path link(path);
    std::filesystem::create_directories(Host(link.parent_path().string()));
    std::filesystem::create_symlink(
        std::filesystem::path(target).lexically_relative(link.parent_path()), Host(path));
  }

  // Optical drive srN on the SCSI device directory `device`; with sg >= 0 it
  // has the generic node sgM. The /dev nodes are plain files.
  void AddDrive(int n, const std::string& device, int sg = -1) const {
    const std::string name = "sr" + std::to_string(n);
    File(device + "/vendor", "QEMU    ");
    File(device + "/model", "QEMU DVD-ROM    ");
    File(device + "/rev", "2.5+");
    File(device + "/type", "5");
    File(device + "/block/" + name + "/dev", "11:" + std::to_string(n));
    Link(device + "/block/" + name + "/device", device);
    Link("/sys/class/block/" + name, device + "/block/" + name);
    File("/dev/" + name, "");
    if (sg >= 0) {
      const std::string generic = "sg" + std::to_string(sg);
      Dir(device + "/scsi_generic/" + generic);
      File("/dev/" + generic, "");
    }
  }

  // A USB device (or root hub "usbN") directory, listed in /sys/bus/usb/devices.
  void AddUsbDevice(const std::string& path, bool hub) const {
    File(path + "/bDeviceClass", hub ? "09" : "00");
    const std::string name = std::filesystem::path(path).filename().string();
    Link("/sys/bus/usb/devices/" + name, path);
  }

 private:
  std::string root_;
};

}  // namespace corvantis::testing
