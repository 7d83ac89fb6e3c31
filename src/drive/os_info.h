#pragma once

#include <string>

namespace corvantis {

// What the program asks of the operating system.
class OSInfo {
 public:
  OSInfo();

  // True where commands go through the system's own pass-through interface
  // (every system this program runs on).
  bool IsNt() const { return isNt_; }
  // True for a 32-bit process on 64-bit Windows, whose pass-through layer
  // mishandles commands without data; always false on Linux.
  bool IsWow64() const { return isWow64_; }
  // Lets tests exercise the 32-on-64 workaround on any system.
  void ForceWow64(bool wow64) { isWow64_ = wow64; }

  // The folder for temporary files, ending in the path separator.
  std::string GetTempFolder() const;
  // The program's version as "major.minor.patch".
  std::string GetVersionText() const;

 private:
  bool isNt_;
  bool isWow64_;
};

// The folder for temporary files, ending in the path separator.
std::string GetTempFolder();

// The diagnostic log file that AppendLog writes to; empty (the default) means
// no log is kept.
void SetLogFilePath(std::string path);
std::string LogFilePath();

// Appends `text` unchanged to the diagnostic log file. False when no log file
// is set or it cannot be written.
bool AppendLog(const std::string& text);

}  // namespace corvantis
