#pragma once

// A small host for talking to the virtual drive in tests: builds the command
// blocks by hand (independent of the drive layer's builders) and keeps the
// last reply and sense.

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "drive/clock.h"
#include "drive/virtual/virtual_config_parser.h"
#include "drive/virtual/virtual_drive.h"

namespace corvantis::virtualdrive::testing {

inline std::string ReadyMadePath(const std::string& name) {
  return std::string(CORVANTIS_TEST_VIRTUAL_DIR) + "/" + name + ".vdrive";
}

inline VirtualConfig ReadyMadeConfig(const std::string& name) {
  auto parsed = LoadVirtualConfigFile(ReadyMadePath(name));
  EXPECT_TRUE(parsed.config) << parsed.error;
  return parsed.config.value_or(VirtualConfig{});
}

inline CommandBlock Cdb(std::initializer_list<std::uint8_t> bytes) {
  CommandBlock cdb{};
  std::size_t i = 0;
  for (auto b : bytes) cdb[i++] = b;
  return cdb;
}

inline std::uint8_t Hi(std::uint32_t v) {
  return static_cast<std::uint8_t>(v >> 8);
}
inline std::uint8_t Lo(std::uint32_t v) {
  return static_cast<std::uint8_t>(v);
}
inline std::uint8_t B(std::uint32_t v, int shift) {
  return static_cast<std::uint8_t>(v >> shift);
}

class Host {
 public:
  Host(VirtualConfig config, std::int64_t start = 1'000'000'000)
      : clock(start), drive(std::make_unique<VirtualDrive>(std::move(config), clock)) {}
  explicit Host(const std::string& readyMade) : Host(ReadyMadeConfig(readyMade)) {}

  ManualClock clock;
  std::unique_ptr<VirtualDrive> drive;
  std::vector<std::uint8_t> in;   // last data-in reply (the whole buffer)
  std::vector<std::uint8_t> out;  // what the next data-out command sends
  CommandOutcome last;

  bool Run(const CommandBlock& cdb, DataDirection dir, std::uint32_t length) {
    std::uint8_t* data = nullptr;
    if (dir == DataDirection::DataIn) {
      in.assign(length, 0);
      data = in.data();
    } else if (dir == DataDirection::DataOut) {
      out.resize(length, 0);
      data = out.data();
    }
    last = drive->Execute(cdb, dir, data, length, 60);
    return last.ok;
  }
  bool RunIn(const CommandBlock& cdb, std::uint32_t length) {
    return Run(cdb, DataDirection::DataIn, length);
  }
  bool RunNoData(const CommandBlock& cdb) { return Run(cdb, DataDirection::NoData, 0); }

  std::uint8_t Key() const { return last.sense[2] & 0x0F; }
  std::uint8_t Asc() const { return last.sense[12]; }
  std::uint8_t Ascq() const { return last.sense[13]; }
  bool SenseIs(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq) const {
    return Key() == key && Asc() == asc && Ascq() == ascq;
  }
  std::uint16_t Progress() const {
    return static_cast<std::uint16_t>(last.sense[16] << 8 | last.sense[17]);
  }
  std::uint32_t U16(std::size_t at) const { return std::uint32_t{in[at]} << 8 | in[at + 1]; }
  std::uint32_t U24(std::size_t at) const { return std::uint32_t{in[at]} << 16 | U16(at + 1); }
  std::uint32_t U32(std::size_t at) const { return std::uint32_t{in[at]} << 24 | U24(at + 1); }

  // Standard commands.
  bool TestUnitReady() { return RunNoData(Cdb({0x00})); }
  bool RequestSense(std::uint8_t alloc = 18) { return RunIn(Cdb({0x03, 0, 0, 0, alloc}), alloc); }
  bool Inquiry(std::uint8_t control = 0) { return RunIn(Cdb({0x12, 0, 0, 0, 96, control}), 96); }
  bool StartStop(bool loadEject, bool start) {
    return RunNoData(
        Cdb({0x1B, 0, 0, 0, static_cast<std::uint8_t>((loadEject ? 2 : 0) | (start ? 1 : 0))}));
  }
  bool PreventAllow(bool prevent, bool persistent = false) {
    return RunNoData(
        Cdb({0x1E, 0, 0, 0, static_cast<std::uint8_t>((prevent ? 1 : 0) | (persistent ? 2 : 0))}));
  }
  bool ReadFormatCapacities(std::uint16_t alloc = 96) {
    return RunIn(Cdb({0x23, 0, 0, 0, 0, 0, 0, Hi(alloc), Lo(alloc)}), alloc);
  }
  bool ReadCapacity() { return RunIn(Cdb({0x25}), 8); }
  bool Read10(std::uint32_t lba, std::uint16_t blocks) {
    return RunIn(
        Cdb({0x28, 0, B(lba, 24), B(lba, 16), B(lba, 8), Lo(lba), 0, Hi(blocks), Lo(blocks)}),
        blocks * 2048u);
  }
  bool SynchronizeCache(std::uint8_t control = 0) {
    return RunNoData(Cdb({0x35, 0, 0, 0, 0, 0, 0, 0, 0, control}));
  }
  bool ReadToc(bool msf, std::uint8_t format, std::uint8_t track, std::uint16_t alloc) {
    return RunIn(Cdb({0x43, static_cast<std::uint8_t>(msf ? 2 : 0), format, 0, 0, 0, track,
                      Hi(alloc), Lo(alloc)}),
                 alloc);
  }
  bool GetConfiguration(std::uint8_t type, std::uint16_t start, std::uint16_t alloc) {
    return RunIn(Cdb({0x46, type, Hi(start), Lo(start), 0, 0, 0, Hi(alloc), Lo(alloc)}), alloc);
  }
  bool EventStatus(std::uint8_t classes = 0x10, std::uint16_t alloc = 8) {
    return RunIn(Cdb({0x4A, 1, 0, 0, classes, 0, 0, Hi(alloc), Lo(alloc)}), alloc);
  }
  bool DiscInformation(std::uint16_t alloc = 34) {
    return RunIn(Cdb({0x51, 0, 0, 0, 0, 0, 0, Hi(alloc), Lo(alloc)}), alloc);
  }
  bool TrackInformation(std::uint8_t type, std::uint32_t value, std::uint16_t alloc = 48) {
    return RunIn(Cdb({0x52, type, B(value, 24), B(value, 16), B(value, 8), Lo(value), 0, Hi(alloc),
                      Lo(alloc)}),
                 alloc);
  }
  bool ModeSense(std::uint8_t page, std::uint16_t alloc) {
    return RunIn(Cdb({0x5A, 0, page, 0, 0, 0, 0, Hi(alloc), Lo(alloc)}), alloc);
  }
  // Sends `out` (header and page) with MODE SELECT(10).
  bool ModeSelect() {
    const auto n = static_cast<std::uint16_t>(out.size());
    return Run(Cdb({0x55, 0x10, 0, 0, 0, 0, 0, Hi(n), Lo(n)}), DataDirection::DataOut, n);
  }
  bool CloseTrackSession(std::uint8_t function, std::uint16_t track) {
    return RunNoData(Cdb({0x5B, 0, function, 0, Hi(track), Lo(track)}));
  }
  // Sends `out` with WRITE(12); `out` must hold blocks x 2048 bytes.
  bool Write12(std::uint32_t lba, std::uint32_t blocks) {
    return Run(Cdb({0xAA, 0, B(lba, 24), B(lba, 16), B(lba, 8), Lo(lba), B(blocks, 24),
                    B(blocks, 16), B(blocks, 8), Lo(blocks)}),
               DataDirection::DataOut, blocks * 2048u);
  }
  // Sends `out` with WRITE(10); `out` must hold blocks x 2048 bytes.
  bool Write10(std::uint32_t lba, std::uint16_t blocks) {
    return Run(Cdb({0x2A, 0, B(lba, 24), B(lba, 16), B(lba, 8), Lo(lba), 0, Hi(blocks), Lo(blocks)}),
               DataDirection::DataOut, blocks * 2048u);
  }
  bool ReserveTrack(std::uint32_t blocks) {
    return RunNoData(Cdb({0x53, 0, 0, 0, 0, B(blocks, 24), B(blocks, 16), B(blocks, 8), Lo(blocks)}));
  }
  bool ReadBufferCapacity(bool block) {
    return RunIn(Cdb({0x5C, static_cast<std::uint8_t>(block ? 1 : 0), 0, 0, 0, 0, 0, 0, 12}), 12);
  }
  bool GetPerformance(std::uint8_t dataType, std::uint16_t most, std::uint8_t type,
                      std::uint16_t alloc) {
    return RunIn(Cdb({0xAC, dataType, 0, 0, 0, 0, 0, 0, Hi(most), Lo(most), type}), alloc);
  }
  // Sends `out` (a performance descriptor) with SET STREAMING.
  bool SetStreaming(std::uint8_t type) {
    const auto n = static_cast<std::uint16_t>(out.size());
    return Run(Cdb({0xB6, 0, 0, 0, 0, 0, 0, 0, type, Hi(n), Lo(n)}), DataDirection::DataOut, n);
  }
  bool SetCdSpeed(std::uint16_t read, std::uint16_t write) {
    return RunNoData(Cdb({0xBB, 0, Hi(read), Lo(read), Hi(write), Lo(write)}));
  }
  // The first `n` bytes of the last reply.
  std::vector<std::uint8_t> Head(std::size_t n) const {
    return {in.begin(), in.begin() + static_cast<std::ptrdiff_t>(std::min(n, in.size()))};
  }
  bool DiscStructure(std::uint8_t mediaType, std::uint8_t format, std::uint16_t alloc) {
    return RunIn(Cdb({0xAD, mediaType, 0, 0, 0, 0, 0, format, Hi(alloc), Lo(alloc)}), alloc);
  }

  // The maker's commands.
  bool EraseRange(std::uint32_t start, std::uint32_t length, bool flagA = true) {
    return RunNoData(Cdb({0xDF, 0x1A, B(start, 24), B(start, 16), B(start, 8), Lo(start),
                          B(length, 24), B(length, 16), B(length, 8), Lo(length),
                          static_cast<std::uint8_t>(flagA ? 0x80 : 0)}));
  }
  bool EraseRangeMsf(std::uint8_t selector, std::uint8_t m, std::uint8_t s, std::uint8_t f,
                     std::uint32_t length) {
    return RunNoData(Cdb({0xDF, 0x1A, selector, m, s, f, B(length, 24), B(length, 16), B(length, 8),
                          Lo(length), 0x80}));
  }
  bool StartDiscErase(bool start, std::uint8_t type) {
    return RunNoData(Cdb({0xDC, static_cast<std::uint8_t>(start ? 1 : 0), type}));
  }
  bool ReadExtensionId() { return RunIn(Cdb({0xF3, 0x0E, 0x02}), 16); }
  bool ExternalSelect() { return RunNoData(Cdb({0xE0, 0x00, 0x01})); }

  // Polls TEST UNIT READY once a (virtual) second while the drive is becoming
  // ready or reports a unit attention; false when it is not ready after `limit` s.
  bool WaitReady(int limitSeconds = 120) {
    for (int i = 0; i <= limitSeconds; ++i) {
      if (TestUnitReady()) return true;
      if (!(Key() == 2 && Asc() == 4) && Key() != 6) return false;
      clock.Advance(std::chrono::seconds(1));
    }
    return false;
  }
};

// A ready-made blank DVD-R whose image or overlay is `image` / `overlay`: the
// load error names the file as `message` says, and since nothing was taken
// from the file, nothing is written to it either.
inline void ExpectFileRefusedWithoutWriting(const std::string& image, const std::string& overlay,
                                            const char* message) {
  auto config = ReadyMadeConfig("blank-dvdr");
  config.medium.imagePath = image;
  config.medium.overlayPath = overlay;
  Host host(config);
  EXPECT_NE(host.drive->LoadError().find(message), std::string::npos) << host.drive->LoadError();
  std::string error;
  EXPECT_TRUE(host.drive->SaveKeptState(&error)) << "nothing is written to it: " << error;
}

}  // namespace corvantis::virtualdrive::testing
