#include "app/device_monitor.h"

namespace corvantis {

bool IsOpticalDriveArrivalOrRemoval(const DeviceEvent& event) {
  if (!event.opticalDrive || event.deviceType != "disk") return false;
  return event.action == "add" || event.action == "remove";
}

}  // namespace corvantis
