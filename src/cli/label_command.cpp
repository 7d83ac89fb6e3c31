#include "cli/label_command.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <cmath>
#include <cstdio>
#include <ostream>

#include "cli/drive_argument.h"
#include "cli/exit_codes.h"
#include "cli/label_burn_command.h"
#include "drive/atapi_device.h"
#include "label/disc_geometry.h"
#include "label/disc_preview.h"

namespace corvantis::cli {
namespace {

using Json = nlohmann::ordered_json;

// The preview at zoom 1 is the disc at true size on a screen of 96 pixels per inch.
constexpr double kPreviewDpi = 96.0;
constexpr double kMillimetresPerInch = 25.4;
constexpr int kMaxZoom = 4;

// The fonts need a QGuiApplication; a command-line program has no display, so
// it draws on the offscreen platform unless told otherwise.
bool EnsureGuiApplication(std::string& problem) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (qobject_cast<QGuiApplication*>(app) != nullptr) return true;
    problem = "the label cannot be drawn in this process (no graphical application object)";
    return false;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "corvantis-cli";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
  return true;
}

// A whole number from `minimum` to `maximum`, nothing else.
std::optional<int> WholeNumber(const std::string& text, int minimum, int maximum) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

// What the user can do about a refused disc.
const char* RefusalHint(LabelDiscVerdict verdict) {
  switch (verdict) {
    case LabelDiscVerdict::NoMedium:
    case LabelDiscVerdict::NotLabelMedia:
    case LabelDiscVerdict::Finalized:
    case LabelDiscVerdict::NotEnoughRoom:
      return "a label needs a DVD-R, DVD+R or CD-R that is not closed and has at least 2.5 mm "
             "(4 mm on CD-R of dye class 2) free beyond its data";
    case LabelDiscVerdict::StructureUnreadable:
      return "the drive could not read the disc's data area; try the disc again or in "
             "another drive";
    case LabelDiscVerdict::Accepted:
      break;
  }
  return "";
}

int PreviewSide(bool is120mm) {
  return static_cast<int>(DiscDiameter(is120mm) / kMillimetresPerInch * kPreviewDpi);
}

std::string OneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Design arguments

std::vector<std::string_view> LabelDesignOptions() {
  return {"--bold", "--italic", "--underline", "--reverse", "--circle"};
}

std::vector<std::string_view> LabelDesignValueOptions() {
  return {"--text", "--font", "--size", "--repeat", "--image"};
}

std::string_view LabelDesignHelp() {
  return "  --text TEXT           the label's text (required)\n"
         "  --font NAME           font family; the default font when not installed\n"
         "  --size PT             font size; one of the sizes the disc offers (default:\n"
         "                        the size nearest a 10 mm label)\n"
         "  --bold, --italic, --underline\n"
         "                        font style\n"
         "  --reverse             burn the background, leave the text clear\n"
         "  --circle              spread the text over the whole circle\n"
         "  --repeat N            repeat the text N times around the circle (0 to 99)\n"
         "  --image FILE          picture in front of the text (at most 16000 pixels a side)\n";
}

bool ParseLabelArguments(const CliContext& context, const std::vector<std::string>& args,
                         std::string_view command,
                         const std::vector<std::string_view>& valueOptions,
                         LabelArguments& parsed, int& exitCode) {
  const std::string name(command);
  const auto usage = [&](const std::string& text) {
    context.Error("'" + name + "' " + text);
    exitCode = kExitUsage;
    return false;
  };
  bool haveText = false;
  std::vector<std::string> drives;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "--name VALUE" or "--name=VALUE".
    bool ownValue = false;
    for (const auto candidate : valueOptions) {
      if (arg == candidate) {
        if (i + 1 == args.size()) return usage("needs a value after " + arg);
        parsed.others.push_back(arg + "=" + args[++i]);
        ownValue = true;
        break;
      }
    }
    if (ownValue) continue;
    std::string option = arg;
    std::optional<std::string> value;
    for (const auto candidate : LabelDesignValueOptions()) {
      if (arg == candidate) {
        if (i + 1 == args.size()) return usage("needs a value after " + arg);
        value = args[++i];
      } else if (arg.size() > candidate.size() && arg.compare(0, candidate.size(), candidate) == 0 &&
                 arg[candidate.size()] == '=') {
        option = std::string(candidate);
        value = arg.substr(candidate.size() + 1);
      }
      if (value) {
        option = std::string(candidate);
        break;
      }
    }
    if (value) {
      if (option == "--text") {
        parsed.design.text = QString::fromStdString(*value);
        haveText = true;
      } else if (option == "--font") {
        parsed.design.fontName = QString::fromStdString(*value);
      } else if (option == "--size") {
        parsed.size = WholeNumber(*value, 1, 511);
        if (!parsed.size) return usage("takes a font size of 1 to 511 points, not \"" + ShownArgument(*value) + "\"");
      } else if (option == "--repeat") {
        const auto count = WholeNumber(*value, 0, kMaxRepeatCount);
        if (!count) return usage("repeats the text 0 to 99 times, not \"" + ShownArgument(*value) + "\"");
        parsed.design.repeat = true;
        parsed.design.repeatCount = *count;
      } else if (option == "--image") {
        if (value->empty()) return usage("needs a picture file after --image");
        parsed.imagePath = *value;
      }
    } else if (arg == "--bold") {
      parsed.design.bold = true;
    } else if (arg == "--italic") {
      parsed.design.italic = true;
    } else if (arg == "--underline") {
      parsed.design.underline = true;
    } else if (arg == "--reverse") {
      parsed.design.reverse = true;
    } else if (arg == "--circle") {
      parsed.design.circle = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      parsed.others.push_back(arg);
    } else {
      drives.push_back(arg);
    }
  }
  if (parsed.design.circle && parsed.design.repeat) {
    return usage("takes --circle or --repeat, not both");
  }
  if (drives.size() != 1) {
    return usage(drives.empty() ? "needs the drive that holds the disc (a slot number or a name)"
                                : "takes one drive");
  }
  if (!haveText) return usage("needs the label's text (--text TEXT)");
  parsed.drive = drives.front();
  return true;
}

// ---------------------------------------------------------------------------
// Checks and rendering

int PrepareLabel(CliContext& context, const LabelArguments& arguments, PreparedLabel& prepared) {
  int exitCode = kExitOk;
  const auto slot = ResolveDrive(context, arguments.drive, exitCode);
  if (!slot) return exitCode;
  if (!OpenDrive(context, *slot)) return kExitDriveUnavailable;
  AtapiDevice& device = context.device;
  LabelDiscInfo drives;
  drives.Drive = &device;
  drives.PollDrive = &device;
  prepared.check = CheckLabelDisc(device, drives);
  device.CloseDrive();
  if (!prepared.check.Accepted()) {
    context.Error("no label on this disc: " + prepared.check.errorText + " (" +
                  RefusalHint(prepared.check.verdict) + ")");
    return kExitRefused;
  }

  std::string problem;
  if (!EnsureGuiApplication(problem)) {
    context.Error(problem);
    return kExitRefused;
  }
  prepared.design = arguments.design;
  // The styles the disc imposes, as the editor presses and locks them.
  const DiscStyleRules rules = StyleRulesFor(prepared.check.record);
  if (rules.bold) prepared.design.bold = true;
  if (rules.reverse) prepared.design.reverse = true;
  prepared.styleRules = StyleRulesText(prepared.check.record);
  // The family the default font really resolves to, not its generic name.
  if (prepared.design.fontName.isEmpty()) {
    prepared.design.fontName = QFontInfo(QGuiApplication::font()).family();
  }
  if (!arguments.imagePath.empty()) {
    LabelPicture picture = LoadLabelPicture(QString::fromStdString(arguments.imagePath));
    if (!picture.ok()) {
      context.Error(picture.error.toStdString());
      return kExitUsage;
    }
    prepared.design.picture = picture.image;
  }
  const LabelDiscInfo& disc = prepared.check.record;
  const LabelSizeChoices choices = LabelSizeChoicesFor(prepared.design, disc);
  if (!choices.fontNotice.isEmpty()) context.Error("note: " + choices.fontNotice.toStdString());
  if (choices.sizes.empty()) {
    context.Error("no label size fits the free band of this disc (" +
                  OneDecimal(prepared.check.freeBand) + " mm)");
    return kExitRefused;
  }
  if (arguments.size) {
    if (*arguments.size < choices.smallest || *arguments.size > choices.largest) {
      context.Error("'--size " + std::to_string(*arguments.size) +
                    "' is not offered for this disc: the sizes run from " +
                    std::to_string(choices.smallest) + " to " + std::to_string(choices.largest));
      return kExitUsage;
    }
    prepared.design.fontSize = *arguments.size;
  } else {
    prepared.design.fontSize = choices.sizes[static_cast<std::size_t>(choices.defaultIndex)];
  }
  prepared.render = RenderLabelBitmap(prepared.design, disc);
  return kExitOk;
}

Json LabelReportJson(const PreparedLabel& prepared) {
  const LabelDiscInfo& disc = prepared.check.record;
  const LabelRender& render = prepared.render;
  return Json{{"disc",
               {{"MediaType", disc.MediaType},
                {"Capacity", disc.Capacity},
                {"NextWritable", disc.NextWritable},
                {"Is120mm", disc.Is120mm},
                {"DyeClass", disc.DyeClass},
                {"MaxLabelRows", disc.MaxLabelRows}}},
              {"label",
               {{"columns", render.columns},
                {"rows", render.rows},
                {"heightMm", std::round(render.estimate.heightMm * 10.0) / 10.0},
                {"estimateSectors", render.estimate.sectors},
                {"font", prepared.design.fontName.toStdString()},
                {"fontSize", prepared.design.fontSize},
                {"bold", prepared.design.bold},
                {"reverse", prepared.design.reverse},
                {"discRules", prepared.styleRules}}}};
}

void PrintLabelReport(std::ostream& out, const PreparedLabel& prepared) {
  const LabelDiscInfo& disc = prepared.check.record;
  const LabelRender& render = prepared.render;
  out << "Disc\n"
      << "  MediaType     " << disc.MediaType << " (" << LabelMediaName(disc.MediaType) << ")\n"
      << "  Capacity      " << disc.Capacity << " sectors\n"
      << "  NextWritable  " << disc.NextWritable << '\n'
      << "  Is120mm       " << (disc.Is120mm ? "yes" : "no") << '\n'
      << "  DyeClass      " << disc.DyeClass << '\n'
      << "  MaxLabelRows  " << disc.MaxLabelRows << '\n'
      << "Label\n"
      << "  size          " << render.columns << " x " << render.rows << " (columns x rows)\n"
      << "  height        " << OneDecimal(render.estimate.heightMm) << " mm\n"
      << "  estimate      " << render.estimate.sectors << " sectors\n"
      << "  font          " << prepared.design.fontName.toStdString() << ", "
      << prepared.design.fontSize << " pt\n";
  if (!prepared.styleRules.empty()) out << "  disc rules    " << prepared.styleRules << '\n';
}

// ---------------------------------------------------------------------------
// label preview

std::vector<std::string_view> LabelPreviewCommand::Options() const {
  return LabelDesignOptions();
}

std::vector<std::string_view> LabelPreviewCommand::ValueOptions() const {
  auto options = LabelDesignValueOptions();
  options.push_back("--zoom");
  options.push_back("--out");
  return options;
}

std::string LabelPreviewCommand::Help() const {
  return "Options of label preview:\n" + std::string(LabelDesignHelp()) +
         "  --zoom 1..4|best      preview scale: the disc at true size on a 96 dpi screen\n"
         "                        times 1 to 4, or best: one pixel per label column on\n"
         "                        the rim (default 1)\n"
         "  --out FILE.png        where to write the preview (required)\n"
         "  The disc is checked as the window's Preview box does; a disc that takes no\n"
         "  label is refused with exit status 1. With --json the record and the label's\n"
         "  size are printed as JSON with the record's field names.\n";
}

int LabelPreviewCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  LabelArguments arguments;
  int exitCode = kExitOk;
  if (!ParseLabelArguments(context, args, "label preview", {"--zoom", "--out"}, arguments,
                           exitCode)) {
    return exitCode;
  }
  std::string zoomText = "1";
  std::string out;
  for (std::size_t i = 0; i < arguments.others.size(); ++i) {
    const std::string& arg = arguments.others[i];
    const auto value = [&](const char* name) -> std::optional<std::string> {
      const std::string prefix = std::string(name) + "=";
      if (arg.rfind(prefix, 0) == 0) return arg.substr(prefix.size());
      return std::nullopt;
    };
    if (auto zoom = value("--zoom")) {
      zoomText = *zoom;
    } else if (auto file = value("--out")) {
      out = *file;
    } else {
      context.Error("'label preview' does not know " + ShownArgument(arg) + " (try --help)");
      return kExitUsage;
    }
  }
  const std::optional<int> zoom = zoomText == "best" ? std::optional<int>(0)
                                                     : WholeNumber(zoomText, 1, kMaxZoom);
  if (!zoom) {
    context.Error("'label preview' takes --zoom 1, 2, 3, 4 or best, not \"" +
                  ShownArgument(zoomText) + "\"");
    return kExitUsage;
  }
  if (out.empty()) {
    context.Error("'label preview' needs the file to write the preview to (--out FILE.png)");
    return kExitUsage;
  }

  PreparedLabel prepared;
  exitCode = PrepareLabel(context, arguments, prepared);
  if (exitCode != kExitOk) return exitCode;

  const LabelDiscInfo& disc = prepared.check.record;
  const int side1 = PreviewSide(disc.Is120mm);
  const int factor = *zoom == 0 ? OptimizedZoom(side1) : *zoom;
  const int side = side1 * factor;
  const QImage preview =
      DrawPreviewImage(prepared.render, prepared.design, disc, side, kPreviewDpi);

  // Written beside the file under a temporary name and renamed when complete.
  QSaveFile file(QString::fromStdString(out));
  if (!file.open(QIODevice::WriteOnly) || !preview.save(&file, "PNG") || !file.commit()) {
    context.Error("cannot write the preview to " + ShownArgument(out) + ": " +
                  file.errorString().toStdString());
    return kExitRefused;
  }

  if (context.json) {
    Json report = LabelReportJson(prepared);
    report["preview"] = {{"file", out}, {"side", side}, {"zoom", factor}};
    context.out << report.dump(2) << '\n';
  } else {
    PrintLabelReport(context.out, prepared);
    context.out << "Preview\n"
                << "  file          " << out << '\n'
                << "  side          " << side << " pixels (zoom " << factor << ")\n";
  }
  return kExitOk;
}

// ---------------------------------------------------------------------------
// label

LabelCommand::LabelCommand(std::shared_ptr<Terminal> terminal) : terminal_(std::move(terminal)) {
  // One line per subcommand.
  Add(std::make_unique<LabelPreviewCommand>());
  Add(std::make_unique<LabelBurnCommand>(terminal_));
}

void LabelCommand::Add(std::unique_ptr<Subcommand> subcommand) {
  // The usage text lists the subcommands under the label command's line.
  constexpr const char* kIndent = "\n                 ";
  synopsis_ = "label SUBCOMMAND";
  if (summary_.empty()) summary_ = "the Glyphring label of a disc; SUBCOMMAND is one of:";
  summary_ += kIndent + std::string(subcommand->Synopsis()) + kIndent + "  " +
              std::string(subcommand->Summary());
  subcommands_.push_back(std::move(subcommand));
}

std::vector<std::string_view> LabelCommand::Options() const {
  std::vector<std::string_view> options;
  for (const auto& sub : subcommands_) {
    for (auto option : sub->Options()) options.push_back(option);
  }
  return options;
}

std::vector<std::string_view> LabelCommand::ValueOptions() const {
  std::vector<std::string_view> options;
  for (const auto& sub : subcommands_) {
    for (auto option : sub->ValueOptions()) options.push_back(option);
  }
  return options;
}

std::string LabelCommand::Help() const {
  std::string text;
  for (const auto& sub : subcommands_) text += sub->Help();
  return text;
}

int LabelCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  std::string names;
  for (const auto& sub : subcommands_) names += (names.empty() ? "" : ", ") + std::string(sub->Name());
  if (args.empty()) {
    context.Error("'label' needs a subcommand (" + names + "; try --help)");
    return kExitUsage;
  }
  for (const auto& sub : subcommands_) {
    if (sub->Name() == args.front()) {
      return sub->Run(context, std::vector<std::string>(args.begin() + 1, args.end()));
    }
  }
  context.Error("'label' has no subcommand \"" + ShownArgument(args.front()) + "\" (" + names +
                "; try --help)");
  return kExitUsage;
}

}  // namespace corvantis::cli
