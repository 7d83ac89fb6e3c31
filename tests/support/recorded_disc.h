#pragma once

#include <cstdint>
#include <vector>

#include "drive/virtual/virtual_config.h"

namespace corvantis::testing {

// A medium for the virtual drive with closed sessions of one track each, of
// the given sizes in sectors; `finalized` closes the disc.
inline virtualdrive::MediumConfig RecordedDisc(virtualdrive::MediumKind kind,
                                               std::vector<std::uint32_t> sessions,
                                               bool finalized = false) {
  virtualdrive::MediumConfig medium;
  medium.kind = kind;
  for (const std::uint32_t size : sessions) medium.sessions.push_back({{size}});
  medium.finalized = finalized;
  return medium;
}

}  // namespace corvantis::testing
