#pragma once
// The drive host of corvantis-cli run in-process: the virtual drives named with
// --virtual-drive and nothing else.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "drive/default_drive_host.h"
#include "drive/virtual/virtual_drive_open.h"

namespace corvantis::cli::testing_support {

// `prepare` may inject faults into each drive first; `last` gets the last one
// opened, for reading it back after the run.
inline HostFactory VirtualDriveFactory(
    std::shared_ptr<virtualdrive::VirtualDrive>& last,
    std::function<void(virtualdrive::VirtualDrive&)> prepare = {}) {
  return [&last, prepare](const std::vector<std::string>& specs, Clock& clock) {
    DriveHostSetup setup;
    auto host = std::make_unique<CompositeDriveHost>(nullptr);
    for (const auto& spec : specs) {
      auto opened = virtualdrive::OpenVirtualDrive(spec, clock);
      EXPECT_TRUE(opened) << opened.error;
      if (!opened) continue;
      if (prepare) prepare(*opened.drive);
      HostDrive listing;
      listing.rootPath = opened.drive->Describe();
      listing.commandNode = listing.rootPath;
      listing.address.port = -1;
      std::shared_ptr<virtualdrive::VirtualDrive> drive = std::move(opened.drive);
      last = drive;
      setup.virtualDrives.push_back(drive);
      host->AddExtra(SharedExtraDrive(listing, drive));
    }
    setup.host = std::move(host);
    return setup;
  };
}

}  // namespace corvantis::cli::testing_support
