// Cost of the command path itself (builder, ExecuteCommand, sense bookkeeping)
// over a scripted transport that answers at once and records nothing.
#include <benchmark/benchmark.h>

#include <memory>

#include "drive/atapi_device.h"
#include "drive/scripted_transport.h"

namespace corvantis {
namespace {

AtapiDevice& DeviceAnswering(ScriptedReply reply) {
  static AtapiDevice device;
  auto transport = std::make_unique<ScriptedTransport>("bench");
  transport->SetRecording(false);
  transport->SetResponder([reply = std::move(reply)](const RecordedCommand&) { return reply; });
  device.AttachTransport(std::move(transport));
  return device;
}

void BM_TestUnitReady(benchmark::State& state) {
  AtapiDevice& device = DeviceAnswering(ScriptedReply::Good());
  for (auto _ : state) benchmark::DoNotOptimize(device.TestUnitReady());
}
BENCHMARK(BM_TestUnitReady);

void BM_TestUnitReadyNotReady(benchmark::State& state) {
  AtapiDevice& device = DeviceAnswering(ScriptedReply::CheckCondition(2, 0x3A, 0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(device.TestUnitReady());
    benchmark::DoNotOptimize(device.SenseKeyAscMatch(2, 0x3A));
  }
}
BENCHMARK(BM_TestUnitReadyNotReady);

void BM_Inquiry96(benchmark::State& state) {
  AtapiDevice& device = DeviceAnswering(ScriptedReply::Good(std::vector<std::uint8_t>(96, 0x41)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(device.Inquiry(false, false, 0, 96));
    benchmark::DoNotOptimize(device.GetBe32(8));
  }
}
BENCHMARK(BM_Inquiry96);

void BM_Read10(benchmark::State& state) {
  const auto blocks = static_cast<std::uint32_t>(state.range(0));
  AtapiDevice& device = DeviceAnswering(ScriptedReply::Good());
  for (auto _ : state) benchmark::DoNotOptimize(device.Read10(false, 0x1000, blocks));
}
BENCHMARK(BM_Read10)->Arg(1)->Arg(32);

void BM_RefusedVendorCommand(benchmark::State& state) {
  AtapiDevice& device = DeviceAnswering(ScriptedReply::Refused(SystemRefusal::CommandFiltered));
  const CommandBlock erase{0xDF, 0x1A};
  for (auto _ : state) {
    benchmark::DoNotOptimize(device.ExecuteCommand(erase, DataDirection::NoData, 0));
  }
}
BENCHMARK(BM_RefusedVendorCommand);

}  // namespace
}  // namespace corvantis
