#pragma once
// UDF volumes on virtual discs, looked at the way udfinfo (udftools) sees
// them: images made with mkudffs, and udfinfo run on the last closed session
// of a disc. Linux only; a test skips when udftools is not installed
// (scripts/setup.sh installs it).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drive/virtual/virtual_medium.h"

namespace corvantis::testing {

inline bool HaveUdftools() {
  return std::system("command -v mkudffs >/dev/null 2>&1 && command -v udfinfo >/dev/null 2>&1") ==
         0;
}

// A file in the test folder named after the running test and `name`.
inline std::filesystem::path TestFile(const std::string& name) {
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : test) {
    if (c == '/') c = '_';
  }
  return std::filesystem::path(::testing::TempDir()) / (test + "-" + name);
}

// Runs a shell command; its standard output and error, and its exit status.
inline std::string RunCommand(const std::string& command, int& status) {
  std::string text;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return text;
  }
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  const int raw = ::pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return text;
}

// A UDF volume of 4096 blocks of 2048 bytes made by mkudffs: `vat` true as for
// a DVD-R (sequential, with a virtual allocation table; the file is cut to
// what is written: 288 blocks), false a plain overwritable volume. Empty when
// mkudffs failed (the failure is reported).
inline std::string MakeUdfImage(const std::string& name, bool vat) {
  const auto path = TestFile(name);
  std::filesystem::remove(path);
  int status = 0;
  const std::string output =
      RunCommand(std::string("mkudffs ") + (vat ? "--media-type=dvdr " : "") +
                     "-b 2048 --new-file '" + path.string() + "' 4096",
                 status);
  EXPECT_EQ(status, 0) << output;
  return status == 0 ? path.string() : std::string();
}

struct SessionInfo {
  std::uint32_t start = 0;  // first block of the last closed session
  std::uint32_t end = 0;    // one past its last block
  int status = -1;          // udfinfo's exit status
  std::string text;         // what udfinfo printed
  bool Has(const std::string& line) const {
    return text.find(line + "\n") != std::string::npos;
  }
};

// udfinfo on the last closed session of `medium`: the disc's first session
// and its last closed one are written into a sparse image file at their
// addresses (what lies between reads as zeros), and udfinfo is pointed at the
// session with --startblock and --lastblock.
inline SessionInfo LastSessionUdfInfo(virtualdrive::Medium& medium, const std::string& name) {
  SessionInfo info;
  const auto& tracks = medium.Tracks();
  std::uint32_t session = 0;
  for (const auto& track : tracks) {
    if (track.state == virtualdrive::TrackState::Closed) {
      session = track.session;
      info.end = track.start + track.size;
    }
  }
  for (const auto& track : tracks) {
    if (track.session == session) {
      info.start = track.start;
      break;
    }
  }
  const auto path = TestFile(name + ".disc");
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint8_t> block(virtualdrive::kBlockSize);
    for (const auto& track : tracks) {
      if (track.session != 1 && track.session != session) continue;
      for (std::uint32_t lba = track.start; lba < track.start + track.recorded; ++lba) {
        if (!medium.ReadBlocks(lba, 1, block.data()).Ok()) continue;
        file.seekp(static_cast<std::streamoff>(lba) * virtualdrive::kBlockSize);
        file.write(reinterpret_cast<const char*>(block.data()), virtualdrive::kBlockSize);
      }
    }
  }
  std::filesystem::resize_file(path, std::uintmax_t{info.end} * virtualdrive::kBlockSize);
  info.text = RunCommand("udfinfo --startblock=" + std::to_string(info.start) +
                             " --lastblock=" + std::to_string(info.end - 1) + " '" +
                             path.string() + "'",
                         info.status);
  std::filesystem::remove(path);
  return info;
}

}  // namespace corvantis::testing
