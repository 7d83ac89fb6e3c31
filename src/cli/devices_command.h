#pragma once

#include <functional>
#include <memory>

#include "cli/subcommand.h"
#include "hostdev/device_manager.h"

namespace corvantis::cli {

// Makes the device manager `devices` scans with.
using DeviceManagerFactory = std::function<std::unique_ptr<DeviceManager>()>;

// `devices`: each optical drive with the chain of devices it hangs off, its
// controller's port and memory ranges, its transfer limit and transfer mode.
class DevicesCommand final : public Subcommand {
 public:
  explicit DevicesCommand(DeviceManagerFactory factory);

  // The system's device manager, tracing to the user's state folder.
  static DeviceManagerFactory DefaultFactory();

  std::string_view Name() const override { return "devices"; }
  std::string_view Synopsis() const override { return "devices [--trace]"; }
  std::string_view Summary() const override {
    return "each drive's controller chain, SCSI address, transfer limit, controller\n"
           "                 port and memory ranges and transfer mode; --trace adds the scan's "
           "trace";
  }
  std::vector<std::string_view> Options() const override { return {"--trace"}; }
  int Run(CliContext& context, const std::vector<std::string>& args) override;

 private:
  DeviceManagerFactory factory_;
};

}  // namespace corvantis::cli
