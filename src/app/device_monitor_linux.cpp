// Drive arrival and removal from udev: a monitor on the kernel's block device
// events, read when its socket has data.
#include <libudev.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "app/device_monitor.h"

namespace corvantis {
namespace {

std::string_view Text(const char* text) {
  return text == nullptr ? std::string_view() : text;
}

class UdevDeviceMonitor final : public DeviceMonitor {
 public:
  explicit UdevDeviceMonitor(QObject* parent) : DeviceMonitor(parent) {
    udev_ = udev_new();
    if (udev_ == nullptr) return;
    // Events come from udev once it has set up the device node; where no udev
    // daemon runs (containers), straight from the kernel.
    const bool udevRunning = ::access("/run/udev/control", F_OK) == 0;
    monitor_ = udev_monitor_new_from_netlink(udev_, udevRunning ? "udev" : "kernel");
    if (monitor_ == nullptr) return;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", "disk") < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
      return;
    }
    const int fd = udev_monitor_get_fd(monitor_);
    if (fd < 0) return;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UdevDeviceMonitor::ReadEvents);
  }

  ~UdevDeviceMonitor() override {
    delete notifier_;
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    if (udev_ != nullptr) udev_unref(udev_);
  }

  bool IsActive() const override { return notifier_ != nullptr; }

 private:
  void ReadEvents() {
    bool changed = false;
    // Several events may wait (a hub with two drives); one rescan covers them.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
      DeviceEvent event;
      event.action = Text(udev_device_get_action(device));
      event.deviceType = Text(udev_device_get_devtype(device));
      event.opticalDrive = Text(udev_device_get_property_value(device, "ID_CDROM")) == "1" ||
                           Text(udev_device_get_sysname(device)).starts_with("sr");
      changed = changed || IsOpticalDriveArrivalOrRemoval(event);
      udev_device_unref(device);
    }
    if (changed) emit OpticalDrivesChanged();
  }

  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace

std::unique_ptr<DeviceMonitor> MakeSystemDeviceMonitor(QObject* parent) {
  return std::make_unique<UdevDeviceMonitor>(parent);
}

}  // namespace corvantis
