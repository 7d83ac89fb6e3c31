/*
 * Maps system paths onto files below a root folder and reads them, so the same calls serve a live
 * system and a prepared tree. File access by system path goes through Host, which puts the root in
 * front, and Resolve takes it off again after following links. ForEachLine holds the reading loop;
 * ReadLines collects from it up to a limit and ReadAttribute trims the first line. Failures come
 * back as an empty optional, false or an empty list. The free functions at the end split the
 * resulting paths and parse numbers in their names.
 */
#include "hostdev/sysfs_reader.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <cstdio>
#include <system_error>

namespace corvantis {

namespace fs = std::filesystem;

// "/" becomes an empty root, so that Host("/sys") gives "/sys" and not "//sys".
SysfsReader::SysfsReader(std::string root) : root_(std::move(root)) {
  while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

std::string SysfsReader::Host(const std::string& systemPath) const {
  if (systemPath.empty() || systemPath.front() != '/') return root_ + "/" + systemPath;
  return root_ + systemPath;
}

std::optional<std::string> SysfsReader::ReadAttribute(const std::string& systemPath) const {
  std::error_code ec;
  // On Linux fopen also opens a directory and only the read fails, and opening a FIFO could block,
  // so anything but a regular file is turned away first.
  if (!fs::is_regular_file(Host(systemPath), ec)) return std::nullopt;
  const auto lines = ReadLines(systemPath, 1);
  if (!lines) return std::nullopt;
  // An empty file counts as readable with an empty value, which callers can tell from nullopt.
  const std::string line = lines->empty() ? std::string() : lines->front();
  const auto first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const auto last = line.find_last_not_of(" \t\r\n");
  return line.substr(first, last - first + 1);
}

bool SysfsReader::ForEachLine(const std::string& systemPath,
                              const std::function<bool(const std::string&)>& visit) const {
  // Plain C reads: the stream classes would bring their locale machinery
  // into the program's start for a few short files.
  std::FILE* file = std::fopen(Host(systemPath).c_str(), "r");
  if (file == nullptr) return false;
  std::string line;
  char chunk[512];
  bool going = true;
  while (going && std::fgets(chunk, sizeof chunk, file) != nullptr) {
    line += chunk;
    // fgets stores at most 511 characters here, so a line of 600 arrives as 511 and then 89 with
    // the line end.
    if (line.back() != '\n') continue;  // the rest of a long line follows
    line.pop_back();
    going = visit(line);
    line.clear();
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  // Lines read before the error have already been visited; the caller must drop them.
  if (failed) return false;
  if (going && !line.empty()) visit(line);  // a last line without its end
  return true;
}

std::optional<std::vector<std::string>> SysfsReader::ReadLines(const std::string& systemPath,
                                                               std::size_t maxLines) const {
  std::vector<std::string> lines;
  // Needed because the visitor below stores a line before it checks the limit.
  if (maxLines == 0) return lines;
  const bool read = ForEachLine(systemPath, [&](const std::string& line) {
    lines.push_back(line);
    return lines.size() < maxLines;
  });
  if (!read) return std::nullopt;
  return lines;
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
  // The slash check keeps a root "/tmp/a" from accepting "/tmp/ab/x".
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
  // Plain text order: "usb10" comes before "usb2".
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
  // from_chars accepts a minus sign and stops quietly at the first non-digit, so "-5" and "12a"
  // are refused here.
  if (ec != std::errc() || end != text.data() + text.size() || text.front() == '-' ||
      value > limit) {
    return std::nullopt;
  }
  return value;
}

}  // namespace corvantis
