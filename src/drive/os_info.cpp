/*
 * Keeps one process-wide log path behind one mutex, which also covers each whole append, so
 * threads cannot change the path midway. The version text comes from build constants.
 */
#include "drive/os_info.h"

#include <cstdio>
#include <mutex>

#include "build_version.h"

namespace corvantis {
namespace {

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& LogPath() {
  static std::string path;
  return path;
}

}  // namespace

std::string OSInfo::GetTempFolder() const {
  // The qualifier picks the free function; unqualified, the name would find this member and
  // recurse without end.
  return corvantis::GetTempFolder();
}

std::string OSInfo::GetVersionText() const {
  return std::to_string(CORVANTIS_VERSION_MAJOR) + "." + std::to_string(CORVANTIS_VERSION_MINOR) +
         "." + std::to_string(CORVANTIS_VERSION_PATCH);
}

void SetLogFilePath(std::string path) {
  std::lock_guard lock(LogMutex());
  LogPath() = std::move(path);
}

std::string LogFilePath() {
  std::lock_guard lock(LogMutex());
  return LogPath();
}

bool AppendLog(const std::string& text) {
  std::lock_guard lock(LogMutex());
  if (LogPath().empty()) return false;
  std::FILE* file = std::fopen(LogPath().c_str(), "a");
  if (file == nullptr) return false;
  // Written as data, never as a format: a percent sign stays a percent sign.
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closing flushes buffered bytes, so a full disk may show up only here.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace corvantis
