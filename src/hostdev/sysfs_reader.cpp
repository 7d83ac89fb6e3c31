#include "hostdev/sysfs_reader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace corvantis {

namespace fs = std::filesystem;

SysfsReader::SysfsReader(std::string root) : root_(std::move(root)) {
  while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

std::string SysfsReader::Host(const std::string& systemPath) const {
  if (systemPath.empty() || systemPath.front() != '/') return root_ + "/" + systemPath;
  return root_ + systemPath;
}

std::optional<std::string> SysfsReader::ReadAttribute(const std::string& systemPath) const {
  std::error_code ec;
  if (!fs::is_regular_file(Host(systemPath), ec)) return std::nullopt;
  std::ifstream in(Host(systemPath));
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  if (in.bad()) return std::nullopt;
  const auto first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const auto last = line.find_last_not_of(" \t\r\n");
  return line.substr(first, last - first + 1);
}

std::optional<std::string> SysfsReader::Resolve(const std::string& systemPath) const {
  std::error_code ec;
  const fs::path resolved = fs::canonical(Host(systemPath), ec);
  if (ec) return std::nullopt;
  const std::string text = resolved.string();
  if (root_.empty()) return text;
  // The root itself may be reached through a link (a temporary folder); compare
  // against its resolved form.
  const fs::path rootResolved = fs::canonical(root_, ec);
  if (ec) return std::nullopt;
  const std::string prefix = rootResolved.string();
  if (text == prefix) return std::string("/");
  if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0 ||
      text[prefix.size()] != '/') {
    return std::nullopt;
  }
  return text.substr(prefix.size());
}

std::vector<std::string> SysfsReader::List(const std::string& systemPath) const {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(Host(systemPath), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool SysfsReader::Exists(const std::string& systemPath) const {
  std::error_code ec;
  return fs::exists(Host(systemPath), ec);
}

std::vector<std::string> PathComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = path.find('/', start);
    const auto stop = end == std::string::npos ? path.size() : end;
    if (stop > start) parts.push_back(path.substr(start, stop - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::optional<long> ParseDecimal(const std::string& text, long limit) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.front() == '-' ||
      value > limit) {
    return std::nullopt;
  }
  return value;
}

}  // namespace corvantis
