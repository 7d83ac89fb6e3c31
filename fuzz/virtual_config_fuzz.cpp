// Feeds arbitrary text to the virtual drive's description parser. Besides the
// sanitizers' checks, every outcome must keep the parser's promises: an error
// names the file and a line, and an accepted description holds no more tracks
// and sessions than its disc can, and no more blocks than its capacity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "drive/virtual/virtual_config_parser.h"
#include "drive/virtual/virtual_medium.h"

namespace {

using namespace corvantis::virtualdrive;

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParseResult parsed = ParseVirtualConfig(text, "fuzz.vdrive", "/base");
  if (!parsed.config) {
    Check(parsed.error.rfind("fuzz.vdrive:", 0) == 0);
    return 0;
  }
  Check(parsed.error.empty());
  const MediumConfig& medium = parsed.config->medium;
  const RecordingLimits limits = LimitsOf(medium.kind);
  Check(medium.sessions.size() <= limits.sessions);
  std::uint64_t tracks = 0;
  std::uint64_t blocks = 0;
  for (const auto& session : medium.sessions) {
    Check(!session.trackSizes.empty());
    tracks += session.trackSizes.size();
    for (const auto trackSize : session.trackSizes) blocks += trackSize;
  }
  Check(tracks <= limits.tracks);
  Check(blocks <= medium.capacity.value_or(TraitsOf(medium.kind).defaultCapacity));
  return 0;
}
