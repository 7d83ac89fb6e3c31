// Feeds arbitrary drive answers to every media and vendor query: each command
// gets a status, sense, reply bytes and a transfer length taken from the input.
//
// Each input runs twice, once with the bytes that did not arrive filled with
// 00h and once with FFh. A query that reads beyond what the drive sent gives
// different results in the two runs and stops the fuzzer; a read outside the
// buffer shows under the address sanitizer.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "drive/atapi_device.h"
#include "drive/clock.h"
#include "drive/transport.h"

namespace {

using corvantis::AtapiDevice;
using corvantis::CommandBlock;
using corvantis::CommandOutcome;
using corvantis::DataDirection;

class FuzzTransport final : public corvantis::Transport {
 public:
  FuzzTransport(const std::uint8_t* data, std::size_t size, std::uint8_t fill)
      : input_(data, size), fill_(fill) {}

  CommandOutcome Execute(const CommandBlock& /*cdb*/, DataDirection direction, std::uint8_t* data,
                         std::uint32_t length, std::uint32_t /*timeoutSeconds*/) override {
    CommandOutcome outcome;
    bool claims = false;
    std::uint32_t claimed = 0;
    switch (input_.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:
        outcome.ok = true;
        break;
      case 1:
        outcome.scsiStatus = 0x02;
        outcome.sense[0] = 0x70;
        outcome.sense[2] = input_.ConsumeIntegral<std::uint8_t>();
        outcome.sense[12] = input_.ConsumeIntegral<std::uint8_t>();
        outcome.sense[13] = input_.ConsumeIntegral<std::uint8_t>();
        break;
      case 2:
        outcome.refusal = corvantis::SystemRefusal::CommandFiltered;
        break;
      default:
        // The transfer length reported is not the number of bytes that came.
        outcome.ok = true;
        claims = true;
        claimed = input_.ConsumeIntegral<std::uint32_t>();
        break;
    }
    if (direction != DataDirection::DataIn || data == nullptr || length == 0) return outcome;
    const auto size = input_.ConsumeIntegralInRange<std::size_t>(0, length);
    const std::vector<std::uint8_t> reply = input_.ConsumeBytes<std::uint8_t>(size);
    if (!reply.empty()) std::memcpy(data, reply.data(), reply.size());
    const auto moved = static_cast<std::uint32_t>(reply.size());
    const std::uint32_t arrived = std::min(claims ? claimed : moved, length);
    // Bytes counted as arrived read the same in both runs; the rest differ.
    if (arrived > moved) std::memset(data + moved, 0, arrived - moved);
    std::memset(data + std::max(arrived, moved), fill_, length - std::max(arrived, moved));
    outcome.transferred = outcome.refusal == corvantis::SystemRefusal::None ? arrived : 0;
    return outcome;
  }
  std::string Describe() const override { return "fuzz"; }

  FuzzedDataProvider& Input() { return input_; }

 private:
  FuzzedDataProvider input_;
  std::uint8_t fill_;
};

std::vector<std::int64_t> RunQueries(const std::uint8_t* data, std::size_t size,
                                     std::uint8_t fill) {
  corvantis::ManualClock clock;
  AtapiDevice device(clock);
  auto owned = std::make_unique<FuzzTransport>(data, size, fill);
  FuzzedDataProvider& input = owned->Input();
  device.AttachTransport(std::move(owned));

  std::vector<std::int64_t> results;
  const auto add = [&results](std::int64_t value) { results.push_back(value); };
  add(device.ReadIdentity());
  add(device.ExtendedIdentity());
  add(device.GetDriveType());
  const std::uint8_t media = device.GetMediaType(input.ConsumeIntegralInRange<int>(-1, 5));
  add(media);
  add(static_cast<std::int64_t>(AtapiDevice::MediaTypeName(media).size()));
  add(device.IsTrayOpen());
  add(device.IsDiscEmpty());
  add(device.IsDiscComplete());
  add(device.IsLastSessionComplete());
  add(device.LastTrackNumber());
  add(device.LastTrackSize());
  add(device.LastTrackFreeBlocks());
  add(device.NextWritableAddress(input.ConsumeIntegral<std::uint16_t>()));
  add(device.LastTrackNextWritable());
  add(device.BlankTrackNumber());
  add(device.CdTrackCount());
  add(device.AtipTime(1));
  add(device.AtipTime(0));
  add(device.CdDyeClass(input.ConsumeBool() ? 254 : input.ConsumeIntegral<std::uint8_t>()));
  add(device.CdLeadOutCapacity());
  add(device.Is12cmDisc(true));
  add(device.Is12cmDisc(false));
  add(device.DataAreaStart());
  add(device.DataAreaEnd());
  add(device.LayerCount());
  add(device.IsOverwritable());
  add(device.FormatCapacity());
  add(device.DiscCapacity());
  add(device.FreeBlocks());
  add(device.RecordedSize());
  add(device.BdLastDataAddress());
  add(device.BdDdsAddress());
  add(device.BdLayerField());
  add(device.IsEraseRangeSupported());
  add(device.ReadExtensionId() ? std::int64_t{device.GetBe32(0)} << 1 | 1 : 0);
  add(device.IsLabelCapable());
  add(device.LabelRowLimit());
  add(device.VendorTrayState());
  add(device.FindLabelFlashPage());
  add(device.HasFeature(input.ConsumeIntegral<std::uint16_t>()));
  return results;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::int64_t> zeros = RunQueries(data, size, 0x00);
  const std::vector<std::int64_t> ones = RunQueries(data, size, 0xFF);
  for (std::size_t i = 0; i < std::min(zeros.size(), ones.size()); ++i) {
    if (zeros[i] != ones[i]) {
      std::fprintf(stderr,
                   "query %zu read bytes the drive did not send: %lld with 00h, %lld with FFh\n", i,
                   static_cast<long long>(zeros[i]), static_cast<long long>(ones[i]));
      std::abort();
    }
  }
  return 0;
}
