#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "drive/virtual/virtual_config.h"

namespace corvantis::virtualdrive {

// The outcome of reading a drive description: a configuration, or one message
// naming the file, the line and what is wrong ("dvdr.vdrive:4: unknown medium 'dvd'").
struct ParseResult {
  std::optional<VirtualConfig> config;
  std::string error;
};

// Parses the text of a description. `source` names it in messages; relative
// file names inside (image, overlay) are taken from `baseDirectory`.
ParseResult ParseVirtualConfig(std::string_view text, const std::string& source,
                               const std::string& baseDirectory);

// Reads and parses a description file.
ParseResult LoadVirtualConfigFile(const std::string& path);

}  // namespace corvantis::virtualdrive
