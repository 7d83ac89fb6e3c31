// The label burn on the virtual drive, in virtual time.
//  - BM_RowsThroughWorker: the worker's row step (label page, rows, flush, burn
//    wait, page back) for N rows; items = rows, so items/s are rows per second.
//  - BM_RowLoopThroughWorker: the rows alone within that step (manual time
//    from the status before the first row to the progress after the last).
//  - BM_PlainWrite12: N WRITE(12) of one 2048-byte row block through the same
//    drive-access object, nothing else (the drive's flush between runs is not
//    timed): the yardstick for the row loop.
//  - BM_WholeBurn300Rows: CPU of a whole burn (copies, 300 rows of 3528
//    columns, closing copy, close) with the drive's time scale 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/default_drive_host.h"
#include "drive/virtual/virtual_config_parser.h"
#include "drive/virtual/virtual_drive.h"
#include "label/burn_worker.h"

namespace {

using namespace corvantis;

struct Rig {
  explicit Rig(const std::string& text)
      : drive(std::make_shared<virtualdrive::VirtualDrive>(Config(text), clock)), device(clock) {
    drive->SetLogging(false);
    device.AttachTransport(std::make_unique<SharedTransport>(drive));
    clock.Advance(std::chrono::seconds(30));
  }
  static virtualdrive::VirtualConfig Config(const std::string& text) {
    auto parsed = virtualdrive::ParseVirtualConfig(text, "bench.vdrive", "/");
    if (!parsed.config) throw std::runtime_error(parsed.error);
    return *parsed.config;
  }
  ManualClock clock;
  std::shared_ptr<virtualdrive::VirtualDrive> drive;
  AtapiDevice device;
};

const char* kDisc =
    "drive = dvd-writer\nextensions = label\nlabel-rows = 480\nmedium = dvd-r\n"
    "session = 600\ntime-scale = 0\n";

LabelRgbRows Label(int columns, int rows) {
  LabelRgbRows bitmap;
  bitmap.width = columns;
  bitmap.height = rows;
  bitmap.rgb.assign(std::size_t(columns) * std::size_t(rows) * 3, 0);
  for (std::size_t i = 0; i < bitmap.rgb.size(); i += 7) bitmap.rgb[i] = 255;
  return bitmap;
}

GlyphringJob Job(Rig& rig, int rows) {
  GlyphringJob job;
  job.Drive = &rig.device;
  job.Bitmap = Label(3528, rows);
  job.MediaType = 19;
  job.LeaveOpen = true;
  return job;
}

void BM_RowsThroughWorker(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Rig rig(kDisc);
  GlyphringWorker worker(Job(rig, rows));
  worker.PackRows();
  for (auto _ : state) {
    if (!worker.BurnLabelRows()) state.SkipWithError("the row step failed");
    state.PauseTiming();
    rig.drive->GetMedium()->Labels().clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_RowsThroughWorker)->Arg(300);

// The row loop alone: the time from the worker's "Burning ..." status (sent
// right before the first row) to its first progress report (right after the
// last row), measured by the sink with the steady clock.
class RowLoopTimer final : public BurnSink {
 public:
  void PostStatus(int text, int elapsedSeconds) override {
    if (text == burn_text::kBurning && elapsedSeconds < 0) start_ = std::chrono::steady_clock::now();
  }
  void PostProgress(int position, int maximum) override {
    if (position == 1 && !stopped_) {
      seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
      stopped_ = true;
    }
    (void)maximum;
  }
  double Take() {
    stopped_ = false;
    return seconds_;
  }

 private:
  std::chrono::steady_clock::time_point start_;
  double seconds_ = 0;
  bool stopped_ = false;
};

void BM_RowLoopThroughWorker(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Rig rig(kDisc);
  RowLoopTimer timer;
  GlyphringJob job = Job(rig, rows);
  job.StatusBar = &timer;
  GlyphringWorker worker(job);
  worker.PackRows();
  for (auto _ : state) {
    if (!worker.BurnLabelRows()) state.SkipWithError("the row step failed");
    state.SetIterationTime(timer.Take());
    rig.drive->GetMedium()->Labels().clear();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_RowLoopThroughWorker)->Arg(300)->UseManualTime();

void BM_PlainWrite12(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Rig rig(kDisc);
  // Label writing on, as for the worker's rows.
  rig.device.ModeSense10(false, 0, 0x35, 156);
  rig.device.EnsureOutBuffer(0x10000);
  std::memcpy(rig.device.OutBuffer(), rig.device.InBuffer(), 156);
  rig.device.OutBuffer()[11] |= 0x80;
  rig.device.OutBuffer()[52] = 2;
  if (!rig.device.ModeSelect10(false, 156)) state.SkipWithError("label page refused");
  // The same row blocks as the worker sends.
  const PackedRows packed = PackLabelRows(Label(3528, rows));
  for (auto _ : state) {
    for (int i = 0; i < rows; ++i) {
      std::memset(rig.device.OutBuffer(), 0, 2048);
      rig.device.OutBuffer()[2] = static_cast<std::uint8_t>(i >> 8);
      rig.device.OutBuffer()[3] = static_cast<std::uint8_t>(i);
      std::memcpy(rig.device.OutBuffer() + 4,
                  packed.Bits.data() + std::size_t(i) * std::size_t(packed.RowBytes),
                  std::size_t(packed.RowBytes));
      if (!rig.device.Write12(false, 0, 1, false, false, 0, 2048)) {
        state.SkipWithError("row refused");
        break;
      }
    }
    // The drive takes the rows in as the worker's flush makes it (outside the
    // timing), so both sides start from an empty row store.
    state.PauseTiming();
    rig.device.SynchronizeCache(false, 0, 0);
    rig.device.TestUnitReady();
    rig.drive->GetMedium()->Labels().clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_PlainWrite12)->Arg(300);

void BM_WholeBurn300Rows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>(kDisc);
    auto worker = std::make_unique<GlyphringWorker>(Job(*rig, 300));
    state.ResumeTiming();
    if (worker->Execute() != burn_result::kSuccess) state.SkipWithError("the burn failed");
    state.PauseTiming();
    worker.reset();
    rig.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WholeBurn300Rows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
