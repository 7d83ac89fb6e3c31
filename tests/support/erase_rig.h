#pragma once

// A drive table with one virtual drive on virtual time, and a reporter that
// records what the erase shows and answers its question.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/erase/disc_eraser.h"
#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/default_drive_host.h"
#include "drive/drive_host.h"
#include "drive/virtual/virtual_config_parser.h"
#include "drive/virtual/virtual_drive.h"

namespace corvantis::testing {

struct RecordingReporter final : EraseReporter {
  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void SetProgressRange(std::int64_t maximum) override {
    ranges.push_back(maximum);
    bars.emplace_back();
  }
  void SetProgressPosition(std::int64_t position) override {
    if (bars.empty()) bars.emplace_back();
    bars.back().push_back(position);
  }
  bool AskQuestion(const std::string& text) override {
    questions.push_back(text);
    if (onQuestion) onQuestion();
    return answer;
  }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void ShowInformation(const std::string& text) override { information.push_back(text); }
  void SetControlsEnabled(bool enabled) override { controls.push_back(enabled); }

  bool answer = true;
  std::function<void()> onQuestion;
  std::vector<std::string> statuses;
  std::vector<std::int64_t> ranges;
  std::vector<std::vector<std::int64_t>> bars;  // positions, one list per range
  std::vector<std::string> questions;
  std::vector<std::string> errors;
  std::vector<std::string> information;
  std::vector<bool> controls;
};

// A drive description as a .vdrive file holds it.
inline virtualdrive::VirtualConfig Describe(const std::string& text) {
  auto parsed = virtualdrive::ParseVirtualConfig(text, "test.vdrive", "/");
  EXPECT_TRUE(parsed.config) << parsed.error;
  return parsed.config.value_or(virtualdrive::VirtualConfig{});
}

class EraseRig {
 public:
  explicit EraseRig(const virtualdrive::VirtualConfig& config)
      : drive(std::make_shared<virtualdrive::VirtualDrive>(config, clock)),
        host(std::make_unique<CompositeDriveHost>(nullptr)),
        device(clock) {
    HostDrive listing;
    listing.rootPath = "virtual:test";
    listing.commandNode = listing.rootPath;
    listing.busType = StorageBusType::Virtual;
    listing.address.port = -1;
    host->AddExtra(SharedExtraDrive(listing, drive));
    device.DiscoverDrives(*host);
    // As the window does when the drive is chosen: select it, then close it.
    EXPECT_TRUE(device.SelectDrive(0));
    device.CloseDrive();
    clock.Advance(std::chrono::seconds(30));  // spun up
    drive->ClearLog();
  }

  // The vendor erase commands the drive saw, as hexadecimal blocks.
  std::vector<std::string> EraseCommands() const {
    std::vector<std::string> out;
    for (const auto& record : drive->Log()) {
      if (record.cdb[0] != 0xDF && record.cdb[0] != 0xDC) continue;
      out.push_back(Hex(record.cdb));
    }
    return out;
  }
  std::size_t CommandsSent() const { return drive->Log().size(); }

  static std::string Hex(const CommandBlock& cdb) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < 12; ++i) {
      if (i) text += ' ';
      text += digits[cdb[i] >> 4];
      text += digits[cdb[i] & 15];
    }
    return text;
  }

  ManualClock clock;
  std::shared_ptr<virtualdrive::VirtualDrive> drive;
  std::unique_ptr<CompositeDriveHost> host;
  AtapiDevice device;
  RecordingReporter reporter;
};

// Expected command blocks.
inline std::string PhysicalErase(std::uint32_t start, std::uint32_t length) {
  CommandBlock cdb{0xDF, 0x1A};
  for (int i = 0; i < 4; ++i) {
    cdb[2 + i] = static_cast<std::uint8_t>(start >> (24 - 8 * i));
    cdb[6 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  }
  cdb[10] = 0x80;
  return EraseRig::Hex(cdb);
}

// A CD erase by time: `lba` counts from 00:02:00.
inline std::string MsfErase(std::uint8_t selector, std::int64_t lba, std::uint32_t length) {
  CommandBlock cdb{0xDF, 0x1A, selector};
  const std::int64_t frames = lba + 150;
  cdb[3] = static_cast<std::uint8_t>(frames / 4500);
  cdb[4] = static_cast<std::uint8_t>(frames / 75 % 60);
  cdb[5] = static_cast<std::uint8_t>(frames % 75);
  for (int i = 0; i < 4; ++i) cdb[6 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  cdb[10] = 0x80;
  return EraseRig::Hex(cdb);
}

inline const std::string kProbe = "DF 1A FF FF FF FF 00 00 00 00 00 00";

}  // namespace corvantis::testing
