#pragma once

#include <QObject>

#include <memory>
#include <string_view>

namespace corvantis {

// What the system says about one block device event, as far as the drive
// lists care.
struct DeviceEvent {
  std::string_view action;      // "add", "remove", "change", ...
  std::string_view deviceType;  // "disk", "partition", ...
  bool opticalDrive = false;    // the device is a CD-ROM class drive
};

// True when the event attaches or removes an optical drive. A medium inserted
// or taken out ("change") is no reason to look for drives again.
bool IsOpticalDriveArrivalOrRemoval(const DeviceEvent& event);

// Tells when an optical drive was attached to or removed from the system. The
// platform file drives it from the system's device notifications (on Linux a
// udev monitor on the event loop); it never polls.
class DeviceMonitor : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~DeviceMonitor() override = default;

  // False when the system's notifications could not be subscribed to; the
  // monitor then stays silent.
  virtual bool IsActive() const = 0;

 signals:
  void OpticalDrivesChanged();
};

// This platform's monitor.
std::unique_ptr<DeviceMonitor> MakeSystemDeviceMonitor(QObject* parent = nullptr);

}  // namespace corvantis
