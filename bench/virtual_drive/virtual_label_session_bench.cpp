// One label session as the burn worker drives it, on the virtual drive in
// virtual time: read the head of the data track, enter label writing, send the
// rows, follow the burn once a second, write the closing copy, close track and
// session. Reported time is CPU per whole session.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "drive/clock.h"
#include "drive/virtual/virtual_config_parser.h"
#include "drive/virtual/virtual_drive.h"

namespace {

using corvantis::CommandBlock;
using corvantis::DataDirection;
using corvantis::ManualClock;
using corvantis::virtualdrive::VirtualConfig;
using corvantis::virtualdrive::VirtualDrive;

std::uint8_t B(std::uint32_t v, int shift) {
  return static_cast<std::uint8_t>(v >> shift);
}

class Session {
 public:
  Session(const VirtualConfig& config, ManualClock& clock) : clock_(clock), drive_(config, clock) {
    in_.resize(32768);
    out_.resize(32768);
  }

  bool Cmd(std::initializer_list<std::uint8_t> bytes, DataDirection dir, std::uint32_t length) {
    CommandBlock cdb{};
    std::size_t i = 0;
    for (auto b : bytes) cdb[i++] = b;
    std::uint8_t* data = dir == DataDirection::DataIn    ? in_.data()
                         : dir == DataDirection::DataOut ? out_.data()
                                                         : nullptr;
    last_ = drive_.Execute(cdb, dir, data, length, 180);
    return last_.ok;
  }
  bool Tur() { return Cmd({0x00}, DataDirection::NoData, 0); }
  void WaitReady() {
    for (int i = 0; i < 600 && !Tur(); ++i) clock_.Advance(std::chrono::milliseconds(300));
  }
  std::uint32_t U32(std::size_t at) const {
    return std::uint32_t{in_[at]} << 24 | std::uint32_t{in_[at + 1]} << 16 |
           std::uint32_t{in_[at + 2]} << 8 | in_[at + 3];
  }
  void TrackInfo(std::uint32_t track) {
    if (!Cmd({0x52, 1, B(track, 24), B(track, 16), B(track, 8), B(track, 0), 0, 0x10, 0},
             DataDirection::DataIn, 4096))
      throw std::runtime_error("track information");
  }
  void Read16(std::uint32_t lba) {
    Cmd({0x28, 0, B(lba, 24), B(lba, 16), B(lba, 8), B(lba, 0), 0, 0, 16}, DataDirection::DataIn,
        32768);
  }
  void Write16(std::uint32_t lba) {
    while (!Cmd({0xAA, 0, B(lba, 24), B(lba, 16), B(lba, 8), B(lba, 0), 0, 0, 0, 16},
                DataDirection::DataOut, 32768))
      clock_.Advance(std::chrono::milliseconds(300));
  }
  void LabelPage(bool enable, std::uint8_t writing) {
    Cmd({0x5A, 0, 0x35, 0, 0, 0, 0, 0, 156}, DataDirection::DataIn, 156);
    std::copy_n(in_.begin(), 156, out_.begin());
    out_[11] = static_cast<std::uint8_t>(enable ? out_[11] | 0x80 : out_[11] & 0x7F);
    out_[52] = writing;
    Cmd({0x55, 0x10, 0, 0, 0, 0, 0, 0, 156}, DataDirection::DataOut, 156);
  }
  void WriteParameters() {
    Cmd({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 60}, DataDirection::DataIn, 60);
    std::copy_n(in_.begin(), 60, out_.begin());
    out_[10] = 0;
    out_[11] = 0xC5;
    Cmd({0x55, 0x10, 0, 0, 0, 0, 0, 0, 60}, DataDirection::DataOut, 60);
  }

  void Run(std::uint16_t rows) {
    LabelPage(true, 0);
    WaitReady();
    Cmd({0x51, 0, 0, 0, 0, 0, 0, 0, 32}, DataDirection::DataIn, 32);
    const std::uint32_t t = in_[6];
    TrackInfo(t - 1);
    const std::uint32_t start = U32(8);
    const std::uint32_t end = start + U32(24);
    for (std::uint32_t i = 0; i < 17; ++i) Read16(start + 16 * i);
    for (std::uint32_t i = 0; i < 17; ++i) Read16(end - 272 + 16 * i);
    TrackInfo(t);
    std::uint32_t a = U32(12);
    WriteParameters();
    for (std::uint32_t k = 0; k < 17; ++k, a += 16) Write16(a);
    Cmd({0x35}, DataDirection::NoData, 0);
    WaitReady();

    LabelPage(true, 2);
    for (std::uint16_t row = 0; row < rows; ++row) {
      std::fill_n(out_.begin(), 2048, 0x5A);
      out_[0] = out_[1] = 0;
      out_[2] = B(row, 8);
      out_[3] = B(row, 0);
      while (!Cmd({0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 1}, DataDirection::DataOut, 2048))
        clock_.Advance(std::chrono::milliseconds(100));
    }
    Cmd({0x35}, DataDirection::NoData, 0);
    Tur();
    while (last_.sense[12] == 0x04 && last_.sense[13] == 0x08) {
      Cmd({0x03, 0, 0, 0, 18}, DataDirection::DataIn, 18);
      clock_.Advance(std::chrono::seconds(1));
      Tur();
    }
    WaitReady();
    LabelPage(true, 0);

    TrackInfo(t);
    a = U32(12);
    for (std::uint32_t k = 0; k < 17; ++k, a += 16) Write16(a);
    Cmd({0x35}, DataDirection::NoData, 0);
    WaitReady();
    WriteParameters();
    TrackInfo(t);
    Cmd({0x5B, 0, 1, 0, 0, static_cast<std::uint8_t>(t)}, DataDirection::NoData, 0);
    if (!Cmd({0x5B, 0, 2}, DataDirection::NoData, 0)) throw std::runtime_error("close session");
    LabelPage(false, 0);
  }

  VirtualDrive& Drive() { return drive_; }

 private:
  ManualClock& clock_;
  VirtualDrive drive_;
  std::vector<std::uint8_t> in_;
  std::vector<std::uint8_t> out_;
  corvantis::CommandOutcome last_;
};

void BM_LabelSessionInVirtualTime(benchmark::State& state) {
  const auto parsed = corvantis::virtualdrive::LoadVirtualConfigFile(
      std::string(CORVANTIS_BENCH_VIRTUAL_DIR) + "/dvdr.vdrive");
  if (!parsed.config) {
    state.SkipWithError(parsed.error.c_str());
    return;
  }
  const auto rows = static_cast<std::uint16_t>(state.range(0));
  double virtualSeconds = 0;
  for (auto _ : state) {
    ManualClock clock;
    Session session(*parsed.config, clock);
    const auto before = clock.NowNanoseconds();
    session.Run(rows);
    virtualSeconds = static_cast<double>(clock.NowNanoseconds() - before) / 1e9;
    if (session.Drive().GetMedium()->Labels().size() != 1) state.SkipWithError("no label burned");
    benchmark::DoNotOptimize(session.Drive().Log().size());
  }
  state.counters["virtual_s"] = virtualSeconds;
  state.counters["rows"] = rows;
}
BENCHMARK(BM_LabelSessionInVirtualTime)->Arg(100)->Arg(480)->Unit(benchmark::kMillisecond);

}  // namespace
