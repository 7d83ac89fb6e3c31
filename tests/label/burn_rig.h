#pragma once

// A virtual drive on virtual time behind a transport that can fail chosen
// commands or vanish, a drive-access object on it, and a sink that records
// what a label burn shows.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/virtual/virtual_config_parser.h"
#include "drive/virtual/virtual_drive.h"
#include "label/burn_worker.h"

namespace corvantis::testing {

// One command the transport fails: the `occurrence`-th of `opcode` (0: every
// one from `occurrence` 1 on), with a sense, or by the drive vanishing (every
// command from then on is refused as a missing device).
struct CommandFault {
  std::uint8_t opcode = 0;
  int occurrence = 0;
  std::uint8_t key = 0;
  std::uint8_t asc = 0;
  std::uint8_t ascq = 0;
  bool vanish = false;
};

class FaultyTransport final : public Transport {
 public:
  explicit FaultyTransport(std::shared_ptr<virtualdrive::VirtualDrive> drive)
      : drive_(std::move(drive)) {}

  CommandOutcome Execute(const CommandBlock& cdb, DataDirection direction, std::uint8_t* data,
                         std::uint32_t length, std::uint32_t timeoutSeconds) override {
    if (gone_) return Gone();
    const int count = ++counts_[cdb[0]];
    for (const auto& fault : faults) {
      if (fault.opcode != cdb[0]) continue;
      if (fault.occurrence != 0 && fault.occurrence != count) continue;
      if (fault.vanish) {
        gone_ = true;
        return Gone();
      }
      CommandOutcome outcome;
      outcome.scsiStatus = 2;
      outcome.sense[0] = 0x70;
      outcome.sense[2] = fault.key;
      outcome.sense[7] = 10;
      outcome.sense[12] = fault.asc;
      outcome.sense[13] = fault.ascq;
      return outcome;
    }
    return drive_->Execute(cdb, direction, data, length, timeoutSeconds);
  }
  std::string Describe() const override { return drive_->Describe(); }

  std::vector<CommandFault> faults;

 private:
  static CommandOutcome Gone() {
    CommandOutcome outcome;
    outcome.refusal = SystemRefusal::NoDevice;
    outcome.systemError = ENODEV;
    return outcome;
  }
  std::shared_ptr<virtualdrive::VirtualDrive> drive_;
  std::map<std::uint8_t, int> counts_;
  bool gone_ = false;
};

struct RecordingSink final : BurnSink {
  void PostStatus(int text, int elapsed) override {
    statuses.emplace_back(text, elapsed);
    if (onStatus) onStatus(text, elapsed);
  }
  void PostProgress(int position, int maximum) override {
    progress.emplace_back(position, maximum);
  }
  std::function<void(int, int)> onStatus;
  std::vector<std::pair<int, int>> statuses;
  std::vector<std::pair<int, int>> progress;
};

inline virtualdrive::VirtualConfig DescribeDrive(const std::string& text) {
  auto parsed = virtualdrive::ParseVirtualConfig(text, "test.vdrive", "/");
  EXPECT_TRUE(parsed.config) << parsed.error;
  return parsed.config.value_or(virtualdrive::VirtualConfig{});
}

// A DVD writer with the label extension; `medium` lines follow.
inline std::string WriterWith(const std::string& medium) {
  return "drive = dvd-writer\nextensions = label\nlabel-rows = 480\n"
         "label-seconds-per-row = 0.25\n" +
         medium;
}

// An image file of `sectors` sectors; each sector is filled with its number's
// low byte, then `patch` may change it.
inline std::string MakeImage(const std::string& name, std::uint32_t sectors,
                             const std::function<void(std::uint32_t, std::uint8_t*)>& patch = {}) {
  // Named after the test too: ctest runs the cases side by side.
  const auto path =
      std::filesystem::path(::testing::TempDir()) /
      (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + name);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  std::vector<std::uint8_t> sector(2048);
  for (std::uint32_t s = 0; s < sectors; ++s) {
    std::fill(sector.begin(), sector.end(), static_cast<std::uint8_t>(s));
    if (patch) patch(s, sector.data());
    file.write(reinterpret_cast<const char*>(sector.data()), 2048);
  }
  return path.string();
}

class BurnRig {
 public:
  explicit BurnRig(const virtualdrive::VirtualConfig& config)
      : drive(std::make_shared<virtualdrive::VirtualDrive>(config, clock)), device(clock) {
    auto faulty = std::make_unique<FaultyTransport>(drive);
    transport = faulty.get();
    device.AttachTransport(std::move(faulty));
    clock.Advance(std::chrono::seconds(30));  // spun up
    drive->ClearLog();
  }
  explicit BurnRig(const std::string& text) : BurnRig(DescribeDrive(text)) {}

  // A label of `rows` rows and `columns` columns; pixel (x, y) is white
  // (burned) when (x + y) is a multiple of 3.
  static LabelRgbRows Pattern(int columns, int rows) {
    LabelRgbRows bitmap;
    bitmap.width = columns;
    bitmap.height = rows;
    bitmap.rgb.assign(std::size_t(columns) * std::size_t(rows) * 3, 0);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x)
        if ((x + y) % 3 == 0)
          for (int c = 0; c < 3; ++c) bitmap.rgb[(std::size_t(y) * columns + x) * 3 + c] = 255;
    return bitmap;
  }

  GlyphringJob Job(std::int32_t mediaType, bool leaveOpen, int rows = 20, int columns = 40) {
    GlyphringJob job;
    job.Drive = &device;
    job.Bitmap = Pattern(columns, rows);
    job.StatusBar = &sink;
    job.MediaType = mediaType;
    job.LeaveOpen = leaveOpen;
    return job;
  }

  // The data-out blocks the drive saw for `opcode`, in order.
  std::vector<const virtualdrive::CommandRecord*> Sent(std::uint8_t opcode) const {
    std::vector<const virtualdrive::CommandRecord*> out;
    for (const auto& record : drive->Log())
      if (record.cdb[0] == opcode) out.push_back(&record);
    return out;
  }

  // One sector as the disc now reads it.
  std::vector<std::uint8_t> Sector(std::uint32_t lba) {
    std::vector<std::uint8_t> data(2048, 0);
    auto status = drive->GetMedium()->ReadBlocks(lba, 1, data.data());
    EXPECT_TRUE(status.Ok()) << "sector " << lba;
    return data;
  }

  ManualClock clock;
  std::shared_ptr<virtualdrive::VirtualDrive> drive;
  FaultyTransport* transport = nullptr;
  AtapiDevice device;
  RecordingSink sink;
};

// A clock whose sleeps wait until the test opens the gate, so the test knows
// where a burn worker stands; time itself is the virtual time of `inner`.
class GateClock final : public Clock {
 public:
  explicit GateClock(ManualClock& inner) : inner_(inner) {}
  std::int64_t NowNanoseconds() const override {
    std::lock_guard lock(mutex_);
    return inner_.NowNanoseconds();
  }
  void SleepNanoseconds(std::int64_t nanoseconds) override {
    std::unique_lock lock(mutex_);
    ++sleepers_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --sleepers_;
    inner_.SleepNanoseconds(nanoseconds);
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool WaitForSleeper() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return sleepers_ > 0; });
  }

 private:
  ManualClock& inner_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int sleepers_ = 0;
  bool open_ = false;
};

}  // namespace corvantis::testing
