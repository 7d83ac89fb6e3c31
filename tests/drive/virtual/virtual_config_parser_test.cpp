// Drive descriptions: the ready-made files, parse errors, and opening by name or path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "drive/virtual/virtual_config_parser.h"
#include "drive/virtual/virtual_drive_open.h"
#include "support/test_environment.h"
#include "virtual_test_support.h"

namespace corvantis::virtualdrive {
namespace {

namespace fs = std::filesystem;

// The loop picks up whatever descriptions the folder holds, so a new file is tested without
// touching this code. The loop alone would pass on an empty folder, so the name list and the count
// after it pin down the files that must exist.
TEST(VirtualConfigParser, EveryReadyMadeDescriptionParses) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(CORVANTIS_TEST_VIRTUAL_DIR)) {
    if (entry.path().extension() != ".vdrive") continue;
    SCOPED_TRACE(entry.path().string());
    const auto parsed = LoadVirtualConfigFile(entry.path().string());
    // A soft expectation keeps the loop going, so one bad description does not hide errors in the
    // others.
    EXPECT_TRUE(parsed.config) << parsed.error;
    ++count;
  }
  for (const char* name : {"dvdr", "dvdplusr", "cdr-dye1", "cdr-dye2", "bdr", "bdr-dl", "empty",
                           "plain-dvdr", "xdvd", "disc-erase", "blank-dvdr"})
    EXPECT_TRUE(fs::exists(testing::ReadyMadePath(name))) << name;
  // The list above has 11 names. The check is a lower bound, so adding descriptions does not break
  // it.
  EXPECT_GE(count, 11);
}

// Messages are matched as substrings, so a row gives just the part that matters. Rows about a
// missing key carry no line number, because there is no line to point at; rows about a bad value
// name the line that holds it.
TEST(VirtualConfigParser, ErrorsNameFileLineAndProblem) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"drive = dvd-writer\nmedium = dvd\n", "d.vdrive:2: unknown medium 'dvd'"},
      {"drive = toaster\n", "d.vdrive:1: unknown drive kind 'toaster'"},
      {"drive = dvd-writer\n\n# note\ncolour = red\n", "d.vdrive:4: unknown key 'colour'"},
      {"drive = dvd-writer\ndrive = cd-rom\n", "d.vdrive:2: 'drive' is given twice"},
      {"drive dvd-writer\n", "d.vdrive:1: expected 'key = value'"},
      {"drive = dvd-writer\n", "no 'medium' line"},
      {"medium = dvd-r\n", "no 'drive' line"},
      {"drive = cd-rw\nmedium = cd-r\natip-lead-in = 97:61:00\n",
       "d.vdrive:3: atip-lead-in must be"},
      {"drive = dvd-writer\nmedium = dvd-r\ncapacity = 100\nsession = 60 50\n",
       "the sessions hold 110 blocks, more than the capacity of 100"},
      {"drive = dvd-writer\nvendor = FAR TOO LONG\n", "d.vdrive:2: vendor is longer than 8"},
      {"drive = dvd-writer\nextensions = erase-range teleport\n", "unknown extension 'teleport'"},
      {"drive = dvd-writer\nlabel-rows = 5000\n", "label-rows must be"},
      {"drive = cd-rw\nmedium = cd-r\ncd-session-gaps = some\n",
       "d.vdrive:3: cd-session-gaps must be yes or no"},
      {"drive = dvd-writer\nmedium = none\nsession = 10\n",
       "sessions are given but the medium is none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseVirtualConfig(c.text, "d.vdrive", "");
    EXPECT_FALSE(parsed.config);
    EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
  }
}

// Pins down the accepted number syntax: decimals, a bare leading point, exponents and a plus sign
// pass. Signs below zero, non-finite words, units, hexadecimal and a decimal comma are refused,
// and so is 1e400, which exceeds the range of a double.
TEST(VirtualConfigParser, DurationsArePlainNumbersOfZeroOrMore) {
  const struct {
    const char* value;
    double seconds;  // below 0: refused
  } cases[] = {
      {"0", 0.0},      {"1.5", 1.5},    {".25", 0.25},  {"2e-3", 0.002}, {"+4", 4.0},
      {"-1", -1},      {"nan", -1},     {"inf", -1},    {"infinity", -1}, {"1.5s", -1},
      {"0x10", -1},    {"1e400", -1},   {"1,5", -1},    {"- 1", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto parsed = ParseVirtualConfig(
        std::string("drive = dvd-writer\nspin-up-seconds = ") + c.value + "\nmedium = none\n",
        "d.vdrive", "");
    if (c.seconds < 0) {
      EXPECT_FALSE(parsed.config);
      EXPECT_NE(parsed.error.find("d.vdrive:2: spin-up-seconds must be a number of 0 or more"),
                std::string::npos)
          << parsed.error;
    } else {
      // The next line dereferences the configuration, so a failed parse has to end the test here.
      ASSERT_TRUE(parsed.config) << parsed.error;
      EXPECT_DOUBLE_EQ(parsed.config->drive.spinUpSeconds, c.seconds);
    }
  }
}

// "session = 1 1 ... 1" with `tracks` tracks, `lines` times.
std::string Sessions(int lines, int tracks) {
  // Tracks of one block keep the block total small, so the track and session counts are what these
  // texts push to the limit. Sessions(2, 50) declares 100 tracks in 2 sessions.
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "session =";
    for (int t = 0; t < tracks; ++t) text += " 1";
    text += "\n";
  }
  return text;
}

// Checks the limits from both sides: the largest accepted count passes and one more is refused, as
// with 99 and 100 tracks on a cd-r or 153 and 154 sessions on a dvd+r. Tracks add up over the
// sessions, while the session limit counts lines.
TEST(VirtualConfigParser, TracksAndSessionsAreBoundedByTheDiscKind) {
  struct Case {
    std::string text;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {"drive = cd-rw\nmedium = cd-r\n" + Sessions(1, 99), ""},
      {"drive = cd-rw\nmedium = cd-r\n" + Sessions(1, 100),
       "d.vdrive:3: the sessions so far declare 100 tracks, more than the 99 a cd-r disc can hold"},
      // The medium may come last: the session line that goes beyond is named.
      {"drive = cd-rw\n" + Sessions(1, 60) + Sessions(1, 40) + "medium = cd-rw\n",
       "d.vdrive:3: the sessions so far declare 100 tracks, more than the 99 a cd-rw disc"},
      {"drive = dvd-writer\nmedium = dvd+r\n" + Sessions(153, 1), ""},
      {"drive = dvd-writer\nmedium = dvd+r\n" + Sessions(154, 1),
       "d.vdrive:156: session 154 is more than the 153 sessions a dvd+r disc can hold"},
      {"drive = dvd-writer\nmedium = dvd-r\n" + Sessions(2, 50),
       "d.vdrive:4: the sessions so far declare 100 tracks, more than the 99 a dvd-r disc"},
      {"drive = bd-writer\nmedium = bd-r\n" + Sessions(1, 7927), ""},
      {"drive = bd-writer\nmedium = bd-r\n" + Sessions(1, 7928),
       "d.vdrive:3: the sessions so far declare 7928 tracks, more than the 7927 a bd-r disc"},
      {"drive = dvd-writer\nmedium = dvd-r\nsession = ,\n",
       "d.vdrive:3: session takes the recorded blocks of each track, found none"},
  };
  for (const auto& c : cases) {
    // The longest text holds 7928 tracks, close to 16 KB, so the trace shows just its start.
    SCOPED_TRACE(c.text.substr(0, 60));
    const auto parsed = ParseVirtualConfig(c.text, "d.vdrive", "");
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(parsed.config) << parsed.error;
    } else {
      EXPECT_FALSE(parsed.config);
      EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
    }
  }
}

// One description mixes the notations the parser takes: a trailing comment, a comma-separated
// list, a hexadecimal number, a repeated key and a relative path. The third argument is the folder
// against which the image path is resolved.
TEST(VirtualConfigParser, ValuesLandInTheConfiguration) {
  const auto parsed = ParseVirtualConfig(
      "drive = bd-writer   # a comment\nextensions = label, disc-erase\nlabel-rows = 0x100\n"
      "medium = cd-r\ntray = open\nsession = 100 200\nsession = 300\natip-subtype = 5\n"
      "atip-lead-in = 97:26:66\nimage = sub/a.iso\ntime-scale = 0.05\n",
      "/x/d.vdrive", "/x");
  ASSERT_TRUE(parsed.config) << parsed.error;
  const auto& c = *parsed.config;
  // The name comes from the file name, with folder and extension removed.
  EXPECT_EQ(c.name, "d");
  EXPECT_EQ(c.drive.kind, DriveKind::BdWriter);
  EXPECT_TRUE(c.drive.extensions.label);
  EXPECT_TRUE(c.drive.extensions.discErase);
  EXPECT_FALSE(c.drive.extensions.eraseRange);
  // 0x100 is read as hexadecimal, 256. Durations are stricter and refuse that notation.
  EXPECT_EQ(c.drive.labelRowLimit, 256);
  EXPECT_TRUE(c.medium.trayOpen);
  // Each 'session' line adds one session instead of replacing the one before. The size is asserted
  // first because the next line indexes the list.
  ASSERT_EQ(c.medium.sessions.size(), 2u);
  EXPECT_EQ(c.medium.sessions[0].trackSizes, (std::vector<std::uint32_t>{100, 200}));
  EXPECT_EQ(c.medium.atipSubType, 5);
  EXPECT_EQ(c.medium.atipLeadIn, (MsfTime{97, 26, 66}));
  // Compared as paths: Windows joins the parts with backslashes.
  EXPECT_EQ(fs::path(c.medium.imagePath), fs::path("/x/sub/a.iso")) << c.medium.imagePath;
  EXPECT_DOUBLE_EQ(c.timeScale, 0.05);
}

// The argument is taken either as a bare name or as a path, and the three failures below show that
// the error text depends on which form was given.
TEST(VirtualDriveOpen, ByReadyMadeNameOrByPath) {
  ManualClock clock;
  auto byName = OpenVirtualDrive("dvdr", clock);
  ASSERT_TRUE(byName) << byName.error;
  EXPECT_EQ(byName.drive->Describe(), "virtual:dvdr");
  // TEST UNIT READY has opcode 00h and moves no data, hence the empty command, null buffer and
  // zero length. Success means the drive is ready as soon as it is opened.
  CommandOutcome tur = byName.drive->Execute({}, DataDirection::NoData, nullptr, 0, 60);
  EXPECT_TRUE(tur.ok);

  // The 0.5 passed at opening must come back as the time scale of the drive's configuration.
  auto byPath = OpenVirtualDrive(testing::ReadyMadePath("bdr"), clock, {0.5});
  ASSERT_TRUE(byPath) << byPath.error;
  EXPECT_EQ(byPath.drive->Describe(), "virtual:bdr");
  EXPECT_DOUBLE_EQ(byPath.drive->Config().timeScale, 0.5);

  auto unknown = OpenVirtualDrive("nope", clock);
  EXPECT_FALSE(unknown);
  EXPECT_NE(unknown.error.find("no virtual drive named 'nope'"), std::string::npos);
  EXPECT_NE(unknown.error.find("dvdr"), std::string::npos) << "lists the ready-made ones";
  EXPECT_EQ(unknown.fix, "name a ready-made virtual drive or a description file (.vdrive)");

  // This argument is a path, so the error speaks of a missing file and not of an unknown name.
  auto missing = OpenVirtualDrive("../nowhere/x.vdrive", clock);
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("no such description file"), std::string::npos);

  // A name with a space is rejected for its form, with a different message from a well-formed name
  // that does not exist.
  auto odd = OpenVirtualDrive("a b", clock);
  EXPECT_FALSE(odd);
  EXPECT_NE(odd.error.find("not a virtual drive name"), std::string::npos);

  const auto names = ReadyMadeVirtualDrives();
  EXPECT_NE(std::find(names.begin(), names.end(), "bdr-dl"), names.end());
}

// A temporary folder supplies one file that shadows a ready-made name, one that fails to parse,
// and one that parses but cannot be opened. The two failures must lead to different advice.
TEST(VirtualDriveOpen, EnvironmentFolderComesFirstAndBadFilesSayWhy) {
  const auto dir = fs::path(::testing::TempDir()) / "vdrive-env";
  fs::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before a drive is opened from it.
  std::ofstream(dir / "dvdr.vdrive") << "drive = cd-rom\nmedium = cd-rom\n";
  std::ofstream(dir / "broken.vdrive") << "drive = cd-rom\nmedium = floppy\n";
  // The null device exists but is not a regular file, so this description parses and fails later,
  // when the overlay is used.
  std::ofstream(dir / "badfile.vdrive") << "drive = cd-rom\nmedium = cd-rom\noverlay = "
                                         << corvantis::testing::NullDeviceName() << "\n";
  corvantis::testing::SetTestEnvironment(kVirtualDirVariable, dir.string());
  ManualClock clock;
  auto shadowed = OpenVirtualDrive("dvdr", clock);
  auto broken = OpenVirtualDrive("broken", clock);
  auto badFile = OpenVirtualDrive("badfile", clock);
  // Cleared before the first assertion: a failed ASSERT leaves the function at once and would
  // otherwise let the variable redirect later tests in the same process.
  corvantis::testing::ClearTestEnvironment(kVirtualDirVariable);
  ASSERT_TRUE(shadowed) << shadowed.error;
  // CdRom is the kind written to the temporary file, which shows that the environment folder won
  // over the ready-made 'dvdr'.
  EXPECT_EQ(shadowed.drive->Config().drive.kind, DriveKind::CdRom);
  EXPECT_FALSE(broken);
  EXPECT_NE(broken.error.find("broken.vdrive:2: unknown medium 'floppy'"), std::string::npos)
      << broken.error;
  EXPECT_EQ(broken.fix, "correct the line named in the description file " +
                            (dir / "broken.vdrive").string());
  // A description that loads but names a device as its overlay: the fix points
  // at the file, not at the name the user gave.
  EXPECT_FALSE(badFile);
  EXPECT_NE(badFile.error.find(corvantis::testing::NullDeviceName()), std::string::npos)
      << badFile.error;
  EXPECT_EQ(badFile.fix, "correct the image or overlay that the description file " +
                             (dir / "badfile.vdrive").string() +
                             " names (each must be a regular file in an existing folder)");
}

}  // namespace
}  // namespace corvantis::virtualdrive
