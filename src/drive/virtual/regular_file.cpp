#include "drive/virtual/regular_file.h"

#include <string>

namespace corvantis::virtualdrive {

bool ReadSmallRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& content,
                          std::string* error) {
  const auto file = RegularFile::Open(path, error);
  if (!file) return false;
  if (file->Size() > maxBytes) {
    if (error)
      *error = path + " is larger than " + std::to_string(maxBytes) + " bytes (" +
               std::to_string(file->Size()) + ")";
    return false;
  }
  content.resize(static_cast<std::size_t>(file->Size()));
  content.resize(file->ReadAt(0, content.data(), content.size()));
  return true;
}

}  // namespace corvantis::virtualdrive
