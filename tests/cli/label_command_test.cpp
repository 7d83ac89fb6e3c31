// corvantis-cli label preview, in-process on virtual drives.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/exit_codes.h"
#include "cli/label_command.h"
#include "drive/default_drive_host.h"
#include "label/label_render.h"

namespace corvantis::cli {
namespace {

// These tests run the label preview command inside the test process against virtual drives and
// check its exit status, both output streams and the files it leaves. Each test passes an argument
// list to the fixture's Run, which builds an app, captures its streams as strings and returns them
// with the status in this struct. Drives are either named by a ready-made name or read from a
// description file, which has to be written before Run opens it. The fixture's temporary folder
// holds descriptions, pictures and previews alike, which decides how a test can check that nothing
// was written.
struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

class LabelCommandTest : public ::testing::Test {
 protected:
  // The arguments start after the program name. Every call builds its own app, so two runs in one
  // test share only the clock and the temporary folder.
  CliRun Run(std::vector<std::string> args) {
    HostFactory factory = [](const std::vector<std::string>& specs, Clock& clock) {
      return MakeDriveHostWith(nullptr, specs, clock);
    };
    CliApp app(factory, clock_);
    app.AddCommand(std::make_unique<LabelCommand>());
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.status = app.Run(args, out, err, std::nullopt);
    run.out = out.str();
    run.err = err.str();
    return run;
  }
  // A description file of the ready-made DVD writer holding `medium` lines.
  std::string Description(const std::string& name, const std::string& medium) {
    // The description lands in the same folder as the previews, so a test that uses one cannot
    // expect Files() to be empty.
    const std::string path = dir_.filePath(QString::fromStdString(name + ".vdrive")).toStdString();
    std::ofstream file(path);
    // The medium lines are appended as they are, so each must end with its own newline. The stream
    // closes when the function returns, so the text is on disk before a run reads it.
    file << "drive = dvd-writer\nextensions = label\nlabel-rows = 480\n" << medium;
    return path;
  }
  // Only builds the path; nothing is created, so a file found there later was put there by the
  // test or the command.
  std::string Out(const char* name) { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }
  QStringList Files() { return QDir(dir_.path()).entryList(QDir::Files); }

  ManualClock clock_;
  QTemporaryDir dir_;
};

TEST_F(LabelCommandTest, PreviewOfADvdRPrintsTheRecordAndWritesThePng) {
  const std::string out = Out("label.png");
  const CliRun run = Run({"--virtual-drive", "dvdr", "label", "preview", "virtual:dvdr", "--text",
                          "Corvantis", "--bold", "--size", "40", "--out", out});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // The record of the ready-made DVD-R: data area 030000h..26127Fh, one
  // session of 1048576 sectors, 480 label rows; a 120 mm disc at 96 dpi is
  // trunc(120 / 25.4 x 96) = 453 pixels across at zoom 1.
  const std::string expectedDisc =
      "Disc\n"
      "  MediaType     19 (DVD-R)\n"
      "  Capacity      2298495 sectors\n"
      "  NextWritable  1048576\n"
      "  Is120mm       yes\n"
      "  DyeClass      0\n"
      "  MaxLabelRows  480\n"
      "Label\n";
  // Capacity is the last address less the first, without adding one: 2495103 - 196608 = 2298495.
  // If the output is shorter than the expected text, substr returns what there is and the
  // comparison fails normally.
  EXPECT_EQ(run.out.substr(0, expectedDisc.size()), expectedDisc);
  // Only the size is pinned; the text before the comma is left open.
  EXPECT_NE(run.out.find(", 40 pt\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  side          453 pixels (zoom 1)\n"), std::string::npos) << run.out;
  // Naming the format makes Qt read the file as PNG, so another image type under this name would
  // give a null image.
  QImage png(QString::fromStdString(out), "PNG");
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), QSize(453, 453));
  EXPECT_EQ(Files(), QStringList{"label.png"}) << "no temporary file left behind";
}

TEST_F(LabelCommandTest, JsonUsesTheRecordsFieldNamesAndTheLabelOfTheDesign) {
  const std::string out = Out("cd.png");
  // The text begins with a dash, so it is joined to its option with an equals sign instead of
  // following as a separate argument that looks like an option.
  const CliRun run = Run({"--json", "--virtual-drive", "cdr-dye2", "label", "preview", "0",
                          "--text=-Hi-", "--circle", "--size", "30", "--zoom", "best", "--out",
                          out});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // The whole of standard output has to be one JSON document; any extra line around it makes the
  // parse throw and fails the test.
  const auto json = nlohmann::json::parse(run.out);
  // The ready-made CD-R of dye class 2: lead-out 79:59:74, one session of
  // 204800 sectors, 360 label rows.
  EXPECT_EQ(json["disc"],
            nlohmann::json::parse(R"({"MediaType": 7, "Capacity": 359849, "NextWritable": 204800,
                                      "Is120mm": true, "DyeClass": 2, "MaxLabelRows": 360})"));
  // Dye class 2 takes the whole turn.
  EXPECT_EQ(json["label"]["columns"], 3528);
  EXPECT_EQ(json["label"]["fontSize"], 30);
  // The best zoom of a 453-pixel disc: ceil(1122.9973 / 453) = 3.
  EXPECT_EQ(json["preview"]["zoom"], 3);
  // 453 pixels x zoom 3 = 1359.
  EXPECT_EQ(json["preview"]["side"], 1359);
  // Dye class 2: Bold and Reverse pressed as the editor presses and locks them.
  EXPECT_EQ(json["label"]["bold"], true);
  // Neither bold nor reverse is asked for on the command line, so both values come from the rule
  // for this dye.
  EXPECT_EQ(json["label"]["reverse"], true);
  EXPECT_EQ(json["label"]["discRules"],
            "CD-R of dye class 2: Bold and Reverse are applied, as the editor presses and locks "
            "them (only bold reverse-video text shows on this dye)");
  // The label the design gives, rendered as the window renders it.
  LabelDesign design;
  design.text = QStringLiteral("-Hi-");
  // The font is taken from the report because the command line names none, and the comparison
  // below only holds if both renderings use the same font.
  design.fontName = QString::fromStdString(json["label"]["font"].get<std::string>());
  design.fontSize = 30;
  design.bold = true;
  design.reverse = true;
  design.circle = true;
  LabelDiscInfo disc;
  disc.MediaType = 7;
  // 79:59:74 is (79 x 60 + 59) x 75 + 74 = 359999 frames; less the 150 frames before address 0,
  // that gives 359849.
  disc.Capacity = 359849;
  disc.NextWritable = 204800;
  disc.Is120mm = true;
  disc.DyeClass = 2;
  disc.MaxLabelRows = 360;
  // Rows and sectors follow from the rendered text, so they are compared with a direct rendering
  // of the same design and disc rather than with fixed numbers.
  const LabelRender render = RenderLabelBitmap(design, disc);
  EXPECT_EQ(json["label"]["rows"], render.rows);
  EXPECT_EQ(json["label"]["estimateSectors"], render.estimate.sectors);
  EXPECT_EQ(QImage(QString::fromStdString(out)).width(), 1359);
}

struct RefusalCase {
  // Serves as the test's name suffix and as the description's file name, so it must be unique and
  // made of letters, digits or underscores.
  const char* name;
  const char* medium;  // description lines; empty: the ready-made BD-R drive
  int status;
  const char* text;
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class LabelCommandRefusalTest : public LabelCommandTest,
                                public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LabelCommandRefusalTest, RefusesAsThePageDoesAndWritesNothing) {
  const RefusalCase& c = GetParam();
  const std::string drive = *c.medium == '\0' ? std::string("bdr") : Description(c.name, c.medium);
  const CliRun run =
      Run({"--virtual-drive", drive, "label", "preview", "0", "--text", "x", "--out", Out("x.png")});
  EXPECT_EQ(run.status, c.status);
  EXPECT_NE(run.err.find(std::string("no label on this disc: ") + c.text), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
  // Looks for the preview alone, since most cases have a description file in the folder.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Out("x.png"))));
}

// Finalized records the same 1048576 sectors as the DVD-R that gets a label in the first test, so
// the finalized line is what makes the difference.
const RefusalCase kRefusals[] = {
    {"BdR", "", kExitRefused, "Glyphring is only for DVD+R/DVD-R disc."},
    {"DvdPlusRw", "medium = dvd+rw\nsession = 1000\n", kExitRefused,
     "Glyphring is only for DVD+R/DVD-R disc."},
    {"Empty", "medium = none\n", kExitRefused, "Media not present."},
    {"Finalized", "medium = dvd-r\nsession = 1048576\nfinalized = yes\n", kExitRefused,
     "Writing is impossible for a finalized disc !"},
    {"TooFull", "medium = dvd-r\nsession = 2200000\n", kExitRefused,
     "Not enough free size to add Glyphring !"},
};

INSTANTIATE_TEST_SUITE_P(Discs, LabelCommandRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(LabelCommandTest, WrongUsageIsRefusedBeforeTheDriveIsTouched) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::string out = Out("u.png");
  // Each row breaks one thing and keeps the rest valid, so the message can only come from that
  // fault. Repeat 100 and zoom 5 lie just past their upper limits of 99 and 4.
  const std::vector<Case> cases = {
      {{"label"}, "'label' needs a subcommand (preview, burn; try --help)"},
      {{"label", "paint"}, "'label' has no subcommand \"paint\""},
      {{"label", "preview", "0", "--out", out}, "needs the label's text (--text TEXT)"},
      {{"label", "preview", "--text", "a", "--out", out}, "needs the drive"},
      {{"label", "preview", "0", "--text", "a"}, "needs the file to write the preview to"},
      {{"label", "preview", "0", "--text", "a", "--circle", "--repeat", "2", "--out", out},
       "takes --circle or --repeat, not both"},
      {{"label", "preview", "0", "--text", "a", "--repeat", "100", "--out", out},
       "repeats the text 0 to 99 times"},
      {{"label", "preview", "0", "--text", "a", "--zoom", "5", "--out", out},
       "takes --zoom 1, 2, 3, 4 or best"},
      {{"label", "preview", "0", "--text", "a", "--size", "big", "--out", out},
       "takes a font size of 1 to 511 points"},
      {{"label", "preview", "0", "--text"}, "--text needs a value"},
  };
  for (const Case& c : cases) {
    // The drive option is global and goes before the subcommand, so the rows hold only what
    // follows it.
    std::vector<std::string> args{"--virtual-drive", "dvdr"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Run(args);
    EXPECT_EQ(run.status, kExitUsage) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // One check after the loop covers every row, because a file written by any of them would still
  // be here.
  EXPECT_TRUE(Files().isEmpty());
}

TEST_F(LabelCommandTest, ASizeTheDiscDoesNotOfferIsRefused) {
  const CliRun run = Run({"--virtual-drive", "dvdr", "label", "preview", "0", "--text", "a",
                          "--size", "511", "--out", Out("s.png")});
  // 511 is within the general range of 1 to 511 points, so it gets past the check that stops "big"
  // and is refused by the sizes of this disc. It still counts as wrong usage.
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_NE(run.err.find("'--size 511' is not offered for this disc: the sizes run from "),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(Files().isEmpty());
}

TEST_F(LabelCommandTest, AnUnreadablePictureIsRefused) {
  const std::string picture = Out("not-a-picture.png");
  // The temporary stream closes at the end of this statement, so the picture exists with its text
  // before the run and the refusal is about its content.
  std::ofstream(picture) << "text";
  const CliRun run = Run({"--virtual-drive", "dvdr", "label", "preview", "0", "--text", "a",
                          "--image", picture, "--out", Out("p.png")});
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_NE(run.err.find("not-a-picture.png"), std::string::npos) << run.err;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Out("p.png"))));
}

TEST_F(LabelCommandTest, AFileThatCannotBeWrittenIsRefused) {
  // The parent folder is absent and the command is expected not to create it.
  const std::string out = Out("missing-folder/x.png");
  const CliRun run =
      Run({"--virtual-drive", "dvdr", "label", "preview", "0", "--text", "a", "--out", out});
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_NE(run.err.find("cannot write the preview to "), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "") << "no report for a preview that was not written";
}

TEST_F(LabelCommandTest, HelpListsThePreviewAndItsOptions) {
  const CliRun run = Run({"--help"});
  ASSERT_EQ(run.status, kExitOk);
  EXPECT_NE(run.out.find("label preview DRIVE --text TEXT [OPTIONS] --out FILE.png"),
            std::string::npos);
  // The heading and the first option are matched as one string, which also fixes their order and
  // indentation.
  EXPECT_NE(run.out.find("Options of label preview:\n  --text TEXT"), std::string::npos);
  EXPECT_NE(run.out.find("  --zoom 1..4|best"), std::string::npos);
}

}  // namespace
}  // namespace corvantis::cli
