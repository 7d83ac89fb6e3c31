/*
 * Reads small files whole through RegularFile and recognises temporary names by comparing strings,
 * with no system calls of its own.
 */
#include "drive/virtual/regular_file.h"

#include <filesystem>
#include <string>

namespace corvantis::virtualdrive {

bool ReadSmallRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& content,
                          std::string* error) {
  const auto file = RegularFile::Open(path, error);
  if (!file) return false;
  // Checked before the string is sized, so an oversized file costs no memory.
  if (file->Size() > maxBytes) {
    if (error)
      *error = path + " is larger than " + std::to_string(maxBytes) + " bytes (" +
               std::to_string(file->Size()) + ")";
    return false;
  }
  content.resize(static_cast<std::size_t>(file->Size()));
  // ReadAt may deliver fewer bytes than the size taken at Open.
  content.resize(file->ReadAt(0, content.data(), content.size()));
  return true;
}

// For "a.img" (5 characters), "a.img.x7Kq2Z" fits: 12 characters, the dot at index 5, the suffix
// from index 6.
bool LooksLikeTemporaryOf(const std::string& target, const std::string& candidate) {
  // FileReplacer's temporary names: the target's, a dot, six letters or digits.
  if (candidate.size() != target.size() + 7 || candidate.compare(0, target.size(), target) != 0 ||
      candidate[target.size()] != '.')
    return false;
  for (std::size_t i = target.size() + 1; i < candidate.size(); ++i) {
    const char c = candidate[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace corvantis::virtualdrive
