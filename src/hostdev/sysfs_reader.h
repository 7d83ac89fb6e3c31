#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvantis {

// Reads the kernel's device tree (sysfs) and device nodes below a configurable
// root: "/" on a live system, a prepared directory in tests. Paths given to and
// returned by the reader are system paths ("/sys/class/block/sr0"); the root is
// prefixed on access and stripped from resolved links. Nothing here throws.
class SysfsReader {
 public:
  explicit SysfsReader(std::string root = "/");

  const std::string& Root() const { return root_; }

  // The file-system path of a system path: Root() joined with it.
  std::string Host(const std::string& systemPath) const;

  // First line of an attribute file without surrounding blanks; nothing when
  // the file cannot be read.
  std::optional<std::string> ReadAttribute(const std::string& systemPath) const;

  // The system path with every symbolic link resolved, or nothing when it does
  // not exist or leads outside the root.
  std::optional<std::string> Resolve(const std::string& systemPath) const;

  // Names of the entries of a directory, sorted; empty when it cannot be read.
  std::vector<std::string> List(const std::string& systemPath) const;
  // The first `maxLines` lines of a file (without their line ends); nothing
  // when it cannot be read.
  std::optional<std::vector<std::string>> ReadLines(const std::string& systemPath,
                                                    std::size_t maxLines) const;
  // Hands each line of a file (without its line end) to `visit` until it
  // returns false or the file ends; false when the file cannot be read.
  bool ForEachLine(const std::string& systemPath,
                   const std::function<bool(const std::string&)>& visit) const;

  bool Exists(const std::string& systemPath) const;

 private:
  std::string root_;  // without a trailing slash; empty for "/"
};

// Splits a path into its non-empty components.
std::vector<std::string> PathComponents(const std::string& path);

// Parses a whole decimal number (no sign, no blanks); nothing on any other text
// or when it exceeds `limit`.
std::optional<long> ParseDecimal(const std::string& text, long limit = 0x7fffffff);

}  // namespace corvantis
