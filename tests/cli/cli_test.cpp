/*
 * Runs whole command lines through CliApp in-process and checks the exit status and the text or
 * JSON on both streams. The drives come from a factory that joins the virtual drives named by
 * option or variable with a scripted system host, if the test made one. Without that host a run
 * sees virtual drives alone, so results do not depend on the machine. Exit statuses and disc
 * classes are tables of cases, and the other tests each follow one behaviour.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "build_version.h"
#include "cli/cli_app.h"
#include "cli/exit_codes.h"
#include "support/fake_drive_host.h"

namespace corvantis::cli {
namespace {

using corvantis::testing::FakeDriveHost;

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs corvantis-cli in-process on virtual time, with the virtual drives it is
// told of and, when given, a scripted system instead of this machine's drives.
class CliTest : public ::testing::Test {
 protected:
  // variable holds drive names separated by colons, such as "dvdr:xdvd". It is passed as an
  // argument, so the tests need not touch the process environment.
  CliRun Run(std::vector<std::string> args, std::optional<std::string> variable = std::nullopt) {
    HostFactory factory = [this](const std::vector<std::string>& specs, Clock& clock) {
      std::unique_ptr<DriveHost> system;
      // Moving the host out leaves system_ null, so a scripted system serves one run and has to be
      // set up again for the next.
      if (system_) system = std::move(system_);
      return MakeDriveHostWith(std::move(system), specs, clock);
    };
    CliApp app(factory, clock_);
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.status = app.Run(args, out, err, variable);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  // Made on first use, because a null system_ means a run without system drives. Until a run takes
  // the host, repeated calls return the same one, so Add and Last work on the same list.
  FakeDriveHost& System() {
    if (!system_) system_ = std::make_unique<FakeDriveHost>();
    return *system_;
  }

  ManualClock clock_;
  std::unique_ptr<FakeDriveHost> system_;
};

// Counts newlines, not pieces of text: a message without its final newline gives 0, so a check for
// 1 also demands the line end.
std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct ExitCase {
  std::vector<std::string> args;
  int status;
  std::string stderrHas;  // empty: nothing on stderr
  // An empty text is found at position 0 of any output, so such a case checks nothing on stdout.
  std::string stdoutHas;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExitCase. It makes a failed case show its command line instead of raw bytes.
void PrintTo(const ExitCase& c, std::ostream* out) {
  for (const auto& a : c.args) *out << a << ' ';
}

class CliExitTest : public CliTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(CliExitTest, ExitStatusAndOneClearLine) {
  const ExitCase& c = GetParam();
  const CliRun run = Run(c.args);
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.stderrHas.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    // A failure has to fit on one line, whatever its cause.
    EXPECT_EQ(Lines(run.err), 1U) << run.err;
    EXPECT_NE(run.err.find(c.stderrHas), std::string::npos) << run.err;
  }
  EXPECT_NE(run.out.find(c.stdoutHas), std::string::npos) << run.out;
}

// Options are tried before and after the command and in the form with '='. One virtual drive takes
// slot 0, so "eject 1" finds no such drive, while "eject 0" without any drives reports that there
// is no drive at all. Naming dvdr twice is refused rather than listed twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliExitTest,
    ::testing::Values(
        ExitCase{{"--virtual-drive", "dvdr", "drives"}, kExitOk, "", "virtual:dvdr"},
        ExitCase{{"--help"}, kExitOk, "", "Exit status:"},
        ExitCase{{"drives", "--version"}, kExitOk, "", CORVANTIS_VERSION_TEXT},
        ExitCase{{}, kExitUsage, "no command given", ""},
        ExitCase{{"burn"}, kExitUsage, "unknown command \"burn\"", ""},
        ExitCase{{"--fast", "drives"}, kExitUsage, "unknown option --fast", ""},
        ExitCase{{"drives", "--virtual-drive"}, kExitUsage, "--virtual-drive needs", ""},
        ExitCase{{"drives"}, kExitNoDrive, "no optical drive found", ""},
        ExitCase{{"--virtual-drive", "nosuch", "drives"}, kExitVirtualDrive, "\"nosuch\"", ""},
        ExitCase{{"--virtual-drive=dvdr", "--virtual-drive=dvdr", "drives"},
                 kExitVirtualDrive,
                 "already configured",
                 ""},
        ExitCase{{"--virtual-drive", "dvdr", "eject"}, kExitUsage, "needs the drive", ""},
        ExitCase{
            {"--virtual-drive", "dvdr", "eject", "1"}, kExitDriveUnavailable, "no drive \"1\"", ""},
        ExitCase{{"--virtual-drive", "dvdr", "eject", "virtual:dvdr"},
                 kExitOk,
                 "",
                 "Opened the tray of virtual:dvdr"},
        ExitCase{{"eject", "0"}, kExitNoDrive, "no optical drive found", ""}));

// Text from outside (the arguments) reaches the terminal only as printable
// characters, on the one message line, cut after 64 characters.
TEST_F(CliTest, ArgumentsAreEchoedPrintableAndCut) {
  // 25 characters, six of them control characters, followed by 100 x. With a limit of 64 there is
  // room for 64 - 25 = 39 of the x, and "..." marks the cut.
  const std::string junk = "\x1b]0;owned\x07\x1b[2J\nline two\r\n" + std::string(100, 'x');
  // The control bytes become '?', and the text is cut to 64 characters.
  const std::string shown = "?]0;owned??[2J?line two??" + std::string(39, 'x') + "...";
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // The limit counts the whole argument: for the option the two dashes use up 2 of the 64, which
  // leaves 62 characters of junk. The range "0 to 0" comes from the single drive in slot 0.
  const Case cases[] = {
      {{junk}, "corvantis-cli: unknown command \"" + shown +
                   "\" (drives, media, eject, erase or devices; try --help)\n"},
      {{"--" + junk, "drives"}, "corvantis-cli: unknown option --" + shown.substr(0, 62) +
                                    "... (try --help)\n"},
      {{"--virtual-drive", "dvdr", "eject", junk},
       "corvantis-cli: no drive \"" + shown +
           "\" (slots 0 to 0; 'corvantis-cli drives' lists them with their names)\n"},
      {{"--virtual-drive", "dvdr", "drives", junk},
       "corvantis-cli: 'drives' takes no arguments (got \"" + shown + "\")\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = Run(c.args);
    // The cases fail with different statuses, so only success is ruled out here; the exact line
    // below tells them apart.
    EXPECT_NE(run.status, kExitOk);
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
  }
  // A virtual drive's name comes back in the reason too: on one line, escaped.
  const CliRun named = Run({"--virtual-drive", "ab\x1b[2J\ncd", "drives"});
  EXPECT_EQ(named.status, kExitVirtualDrive);
  // rfind from position 0 can match only at the start, so this tests a prefix. The name appears
  // twice, in the command's double quotes and in the reason's single quotes, and both have to be
  // escaped.
  EXPECT_EQ(named.err.rfind("corvantis-cli: virtual drive \"ab?[2J?cd\": 'ab?[2J?cd' is not", 0),
            0U)
      << named.err;
  EXPECT_EQ(Lines(named.err), 1U) << named.err;
  EXPECT_EQ(named.err.find('\x1b'), std::string::npos);
  // A short argument is shown whole.
  EXPECT_EQ(Run({"burn"}).err,
            "corvantis-cli: unknown command \"burn\" (drives, media, eject, erase or devices; "
            "try --help)\n");
}

TEST_F(CliTest, DrivesListsIdentityTypeBusAndAddress) {
  // The order in the variable sets the rows: dvdr comes first, xdvd second.
  const CliRun run = Run({"drives"}, "dvdr:xdvd");
  ASSERT_EQ(run.status, kExitOk) << run.err;
  std::istringstream lines(run.out);
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  // Only the start of the header is fixed, so later columns may change without breaking this test.
  EXPECT_EQ(header.rfind("SLOT  ROOT", 0), 0U) << header;
  // Each field is looked for anywhere in the row, which leaves column widths free.
  for (const char* field : {"0", "virtual:dvdr", "CORVANT", "DVR-V16 WRITER", "1.04", "DVD DUAL",
                            "SATA", "1:0:0:0", "yes"}) {
    EXPECT_NE(first.find(field), std::string::npos) << field << " in " << first;
  }
  for (const char* field : {"virtual:xdvd", "XBOX-DVD", "2:0:0:0", "no"}) {
    EXPECT_NE(second.find(field), std::string::npos) << field << " in " << second;
  }
}

TEST_F(CliTest, DrivesJsonCarriesEveryField) {
  // --json stands before the command and --virtual-drive after it; both places have to work.
  const CliRun run = Run({"--json", "drives", "--virtual-drive", "dvdr"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  ASSERT_EQ(json["drives"].size(), 1U);
  // The document is const, and operator[] on a const object does not create a missing key. Each
  // field read below therefore has to be present, even where its value is null.
  const auto& drive = json["drives"][0];
  EXPECT_EQ(drive["slot"], 0);
  EXPECT_EQ(drive["root"], "virtual:dvdr");
  EXPECT_EQ(drive["product"], "DVR-V16 WRITER");
  EXPECT_EQ(drive["driveType"], 11);
  EXPECT_EQ(drive["bus"], "SATA");
  EXPECT_EQ(drive["address"]["port"], 1);
  EXPECT_TRUE(drive["usbPlace"].is_null());
  EXPECT_EQ(drive["labelCapable"], true);
  // The list is written even when no drive has a problem.
  EXPECT_TRUE(json["unusable"].empty());
}

TEST_F(CliTest, DrivesThatCannotBeOpenedAreNamedBelowTheTable) {
  System().Add("/dev/sr0");
  // Last() is the drive just added, so Add has to come first.
  System().Last().listing.access = HostAccess::Unavailable;
  System().Last().listing.problem = {"no permission to open /dev/sg0 or /dev/sr0",
                                     "add your user to the group cdrom"};
  // One usable drive is enough for success; the other is only reported.
  const CliRun run = Run({"drives", "--virtual-drive", "dvdr"});
  EXPECT_EQ(run.status, kExitOk);
  const auto table = run.out.find("virtual:dvdr");
  const auto below = run.out.find("Drives that cannot be used:");
  ASSERT_NE(below, std::string::npos);
  // A missing table would give npos, the largest value, so this comparison fails in that case too.
  EXPECT_LT(table, below);
  // The search starts at the heading, so a match inside the table above does not count.
  EXPECT_NE(run.out.find("/dev/sr0: no permission to open", below), std::string::npos);
  EXPECT_NE(run.out.find("fix: add your user to the group cdrom", below), std::string::npos);
}

TEST_F(CliTest, OnlyUnusableDrivesGiveTheReasonOnStderr) {
  System().Add("/dev/sr0");
  System().Last().listing.access = HostAccess::Unavailable;
  System().Last().listing.problem = {"no permission to open /dev/sr0", "join the group cdrom"};
  const CliRun run = Run({"drives"});
  EXPECT_EQ(run.status, kExitNoDrive);
  // Reason and remedy share one line here, unlike the listing below the table, where the remedy
  // follows "fix:".
  EXPECT_EQ(Lines(run.err), 1U);
  EXPECT_NE(run.err.find("no optical drive can be used: /dev/sr0: no permission"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("to fix: join the group cdrom"), std::string::npos);

  // The first run took the scripted host with it, so System() starts an empty one and the drive
  // has to be added again.
  System().Add("/dev/sr0");
  System().Last().listing.access = HostAccess::Unavailable;
  System().Last().listing.problem = {"no permission to open /dev/sr0", "join the group cdrom"};
  const CliRun eject = Run({"eject", "/dev/sr0"});
  // Naming the drive gives a different status from listing: the drive is known but cannot be used,
  // whereas the listing found no usable drive.
  EXPECT_EQ(eject.status, kExitDriveUnavailable);
  EXPECT_NE(eject.err.find("cannot use /dev/sr0: no permission"), std::string::npos) << eject.err;
}

TEST_F(CliTest, RefusedEjectSaysWhatTheDriveAnswered) {
  System().Add("/dev/sr0");  // a scripted drive that knows no START STOP UNIT
  const CliRun run = Run({"eject", "/dev/sr0"});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(Lines(run.err), 1U);
  // The three numbers are sense key, additional sense code and qualifier in hexadecimal. Key 05
  // with code 20 is the standard answer to an unknown operation code, which the words in brackets
  // explain.
  EXPECT_NE(run.err.find("/dev/sr0 did not open its tray: the drive answered with sense 05/20/00 "
                         "(the drive does not know this command)"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace corvantis::cli

namespace corvantis::cli {
namespace {

struct MediaCase {
  std::string drive;
  int code;
  std::string name;
  std::string shortName;
  int layers;  // -1: no medium, nothing measured
  int dyeClass;
};

// Names a failed case by its drive.
void PrintTo(const MediaCase& c, std::ostream* out) {
  *out << c.drive;
}

class CliMediaTest : public CliTest, public ::testing::WithParamInterface<MediaCase> {};

TEST_P(CliMediaTest, ClassifiesTheReadyMadeDisc) {
  const MediaCase& c = GetParam();
  // The drive's name is used twice: as the option that creates it and, with "virtual:" in front,
  // as the root that selects it.
  const CliRun run = Run({"--json", "--virtual-drive", c.drive, "media", "virtual:" + c.drive});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  ASSERT_EQ(json["media"].size(), 1U);
  const auto& medium = json["media"][0];
  EXPECT_EQ(medium["code"], c.code);
  EXPECT_EQ(medium["name"], c.name);
  EXPECT_EQ(medium["shortName"], c.shortName);
  if (c.layers < 0) {
    // Without a medium the key is left out rather than written as 0. The layers and dyeClass of
    // such a case are not compared.
    EXPECT_FALSE(medium.contains("capacity"));
  } else {
    EXPECT_EQ(medium["layers"], c.layers);
    EXPECT_EQ(medium["dyeClass"], c.dyeClass);
    // Both are read as unsigned 32-bit numbers, so the values themselves are compared. Equality is
    // allowed, as on a disc with nothing written.
    EXPECT_GE(medium["capacity"].get<std::uint32_t>(), medium["free"].get<std::uint32_t>());
  }
}

// The long name, short name and dye class vary separately: cdr-dye1 and cdr-dye2 share the short
// name CDR but differ in code, long name and dye class, and xdvd has a long name although its
// short name is UNKNOWN.
INSTANTIATE_TEST_SUITE_P(ReadyMade, CliMediaTest,
                         ::testing::Values(MediaCase{"empty", 0, "NO MEDIA", "EMPTY", -1, 0},
                                           MediaCase{"dvdr", 19, "DVD-R", "DVD-R", 1, 0},
                                           MediaCase{"dvdplusr", 23, "DVD+R", "DVD+R", 1, 0},
                                           MediaCase{"cdr-dye1", 5, "CDR", "CDR", 1, 1},
                                           MediaCase{"cdr-dye2", 7, "CDR (A+)", "CDR", 1, 2},
                                           MediaCase{"bdr-dl", 31, "BD-R DL", "BDR DL", 2, 0},
                                           MediaCase{"xdvd", 148, "DVD DL", "UNKNOWN", 2, 0}));

TEST_F(CliTest, MediaWithoutADriveReportsEveryDriveInTableOrder) {
  // The drive without a disc comes first on purpose: it must neither end the run nor change the
  // exit status, and the second drive still has to be reported.
  const CliRun run = Run({"media"}, "empty:dvdr");
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const auto first = run.out.find("virtual:empty");
  const auto second = run.out.find("virtual:dvdr");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  // Positions in the output stand for the order, which is that of the variable.
  EXPECT_LT(first, second);
  EXPECT_NE(run.out.find("NO MEDIA"), std::string::npos);
  EXPECT_NE(run.out.find("DVD-R"), std::string::npos);
}

TEST_F(CliTest, MediaOfAMissingDriveIsAnError) {
  // The only drive is in slot 0, so slot 3 does not exist.
  const CliRun run = Run({"media", "3"}, "dvdr");
  EXPECT_EQ(run.status, kExitDriveUnavailable);
  EXPECT_EQ(Lines(run.err), 1U);
  // Stdout stays empty, so a script reading it does not get part of a report.
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace corvantis::cli
