#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "../drive/scripted_device.h"
#include "support/fake_mmc_drive.h"

namespace corvantis {

// An AtapiDevice talking to a FakeMmcDrive, on virtual time.
class MediaDeviceTest : public ScriptedDeviceTest {
 protected:
  MediaDeviceTest() {
    fake_.SetDriveType(kDvdWriter);
    script_->SetResponder(fake_.Responder());
  }

  static constexpr std::uint8_t kCdRomDrive = 1;
  static constexpr std::uint8_t kDvdRomDrive = 2;
  static constexpr std::uint8_t kDvdWriter = 11;

  // Answers as a drive of `type` would; the drive classification checks it.
  void UseDriveType(std::uint8_t type) {
    fake_.SetDriveType(type);
    ASSERT_EQ(device_.GetDriveType(), type);
    script_->ClearCommands();
  }
  // A drive that answers only the extended INQUIRY.
  void UseExtendedIdentity() {
    fake_.Refuse(FakeMmcDrive::Inquiry(0));
    fake_.Answer(FakeMmcDrive::Inquiry(0xC0), FakeMmcDrive::Bytes(96, 'X'));
    ASSERT_TRUE(device_.ReadIdentity());
    ASSERT_TRUE(device_.ExtendedIdentity());
    script_->ClearCommands();
  }
  std::size_t CommandCount(std::uint8_t opcode) const {
    std::size_t count = 0;
    for (const RecordedCommand& command : script_->Commands()) count += command.cdb[0] == opcode;
    return count;
  }
  // GET CONFIGURATION for the current profile (not a feature test).
  std::size_t ProfileRequests() const {
    std::size_t count = 0;
    for (const RecordedCommand& command : script_->Commands()) {
      count += command.cdb[0] == 0x46 && (command.cdb[1] & 0x03) == 0;
    }
    return count;
  }

  FakeMmcDrive fake_;
};

}  // namespace corvantis
