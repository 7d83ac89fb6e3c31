/*
 * Lets a test drive a real AtapiDevice without hardware: replies are pushed through script_, a
 * device method is called, and the recorded command blocks are read back.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/scripted_transport.h"

namespace corvantis {

// An AtapiDevice on virtual time, talking to a scripted transport.
class ScriptedDeviceTest : public ::testing::Test {
 protected:
  ScriptedDeviceTest() : ScriptedDeviceTest(OSInfo()) {}
  explicit ScriptedDeviceTest(const OSInfo& os) : device_(clock_, os) {
    auto transport = std::make_unique<ScriptedTransport>("/dev/test0");
    // Taken before the move, as the device owns the transport afterwards; the pointer is good only
    // while the device keeps it.
    script_ = transport.get();
    device_.AttachTransport(std::move(transport));
  }

  const RecordedCommand& OnlyCommand() const {
    EXPECT_EQ(script_->Commands().size(), 1U);
    return script_->Commands().front();
  }

  // Must stay above device_, whose constructor takes it: members are built in the order of
  // declaration.
  ManualClock clock_;
  AtapiDevice device_;
  ScriptedTransport* script_ = nullptr;
};

}  // namespace corvantis
