#pragma once
// The read-image tests' fixture: a virtual DVD-R of numbered sectors and a
// command-line run against it, in a folder of the test's own.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/exit_codes.h"
#include "drive/default_drive_host.h"
#include "drive/virtual/virtual_drive_open.h"
#include "quiet_terminal.h"
#include "virtual_drive_factory.h"

namespace corvantis::cli::read_image_testing {

namespace fs = std::filesystem;

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ReadImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs the cases of this file side by side.
    dir_ = fs::path(::testing::TempDir()) /
           (std::string("read-image-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // A DVD-R whose first session is an image of `sectors` sectors, each filled
  // with its number's low byte; `more` adds lines to the description.
  std::string Disc(std::uint32_t sectors, const std::string& more = "") {
    const fs::path image = dir_ / "first.img";
    std::ofstream data(image, std::ios::binary);
    std::vector<char> sector(2048);
    for (std::uint32_t s = 0; s < sectors; ++s) {
      std::fill(sector.begin(), sector.end(), static_cast<char>(s));
      data.write(sector.data(), 2048);
    }
    const fs::path description = dir_ / "disc.vdrive";
    std::ofstream(description) << "drive = dvd-writer\nmedium = dvd-r\nsession = " << sectors
                               << "\nimage = " << image.string() << "\n"
                               << more;
    return description.string();
  }

  CliRun ReadImage(const std::string& disc, std::vector<std::string> args, bool json = false,
                const std::function<void(virtualdrive::VirtualDrive&)>& prepare = {}) {
    std::shared_ptr<virtualdrive::VirtualDrive> drive;
    HostFactory factory = testing_support::VirtualDriveFactory(drive, prepare);
    CliApp app(factory, clock_, std::make_shared<QuietTerminal>());
    std::vector<std::string> all{"--virtual-drive", disc};
    if (json) all.push_back("--json");
    all.push_back("read-image");
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out, err;
    CliRun run;
    run.status = app.Run(all, out, err, std::nullopt);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  static std::vector<char> Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }

  ManualClock clock_;
  fs::path dir_;
};


}  // namespace corvantis::cli::read_image_testing
