// Processor time that a long HiTimer wait costs: the "CPU" column against the
// wall time of a 10 s wait on the system clock. Run on its own (it takes 10 s
// per repetition).
#include <benchmark/benchmark.h>

#include "drive/event_hook.h"
#include "drive/hi_timer.h"

namespace corvantis {
namespace {

void BM_HiTimerWaitTenSeconds(benchmark::State& state) {
  long dispatched = 0;
  SetEventHook([&dispatched] { ++dispatched; });
  HiTimer timer;
  for (auto _ : state) timer.WaitSeconds(10.0);
  SetEventHook(nullptr);
  state.counters["dispatches"] = static_cast<double>(dispatched);
}
BENCHMARK(BM_HiTimerWaitTenSeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvantis
