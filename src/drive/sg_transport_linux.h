#pragma once

#include <cstdint>
#include <string>

#include "drive/transport.h"

namespace corvantis {

// The parts of the SG_IO backend that do not need a device, for tests.

// What one SG_IO call reported.
struct SgIoReply {
  int ioctlResult = 0;  // the ioctl's return value
  int error = 0;        // errno when it failed
  std::uint8_t status = 0;
  std::uint16_t hostStatus = 0;
  std::uint16_t driverStatus = 0;
  std::int32_t resid = 0;
  std::uint8_t senseWritten = 0;
};

// Turns an SG_IO reply into an outcome: success only when the call, the SCSI
// status, the host status and the driver status (its sense-present flag
// aside) all say so; bytes moved = `length` - resid.
CommandOutcome InterpretSgReply(const SgIoReply& reply, const std::uint8_t* sense,
                                std::uint32_t length);

// How the system refused, from an errno of open() or of the SG_IO call.
SystemRefusal RefusalForErrno(int error);

// The SCSI generic node ("/dev/sg2") that belongs to a block node
// ("/dev/sr0"), found through sysfs; empty when there is none (no sg module,
// or not a block node). `sysfsRoot` is "/sys" outside tests.
std::string GenericNodeFor(const std::string& blockNode, const std::string& sysfsRoot = "/sys");

}  // namespace corvantis
