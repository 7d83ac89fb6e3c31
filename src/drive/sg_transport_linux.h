#pragma once

#include <scsi/sg.h>

#include <cstdint>
#include <functional>
#include <memory>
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

// The SG_IO request for one command: `cdb` (the kernel wants a writable
// pointer) and `sense` (kSenseLength bytes) must outlive the request. A data
// phase is described only when `data` and `length` are there and `direction`
// is not NoData; the time-out goes in milliseconds, 0 meaning the kernel's
// default.
sg_io_hdr_t BuildSgRequest(CommandBlock& cdb, DataDirection direction, std::uint8_t* data,
                           std::uint32_t length, std::uint32_t timeoutSeconds,
                           std::uint8_t* sense);

// Hands a request to the kernel: returns the ioctl's result, leaving errno
// set when it fails.
using SgIoctl = std::function<int(sg_io_hdr_t& request)>;

// Sends `request` once through `ioctl` and collects what came back. An
// interrupted call (EINTR) is not sent again: the kernel may have passed the
// command to the drive already, and a write, an erase or a close must not
// reach it twice. The calling thread holds every signal back during the call,
// so the program's own handlers (SIGTERM, SIGINT, SIGCHLD) never interrupt it.
SgIoReply SendSgRequest(const SgIoctl& ioctl, sg_io_hdr_t& request);

// A transport on the open descriptor `fd` (closed with the transport when it
// is not negative). `ioctl` empty: the real SG_IO call on `fd`.
std::unique_ptr<Transport> MakeSgTransport(int fd, std::string node, std::string genericNode,
                                           int genericOpenError, SgIoctl ioctl = {});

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
