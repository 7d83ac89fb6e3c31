#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include <optional>

#include "cli/console_terminal.h"
#include "cli/subcommand.h"
#include "label/label_disc_check.h"
#include "label/label_render.h"

namespace corvantis::cli {

// `label SUBCOMMAND ...`: the Glyphring label of a disc. Each subcommand is a
// Subcommand of its own; this one passes the arguments after the
// subcommand's name on to it, and gathers their options and help.
class LabelCommand final : public Subcommand {
 public:
  explicit LabelCommand(std::shared_ptr<Terminal> terminal = std::make_shared<ConsoleTerminal>());

  std::string_view Name() const override { return "label"; }
  std::string_view Synopsis() const override { return synopsis_; }
  std::string_view Summary() const override { return summary_; }
  std::vector<std::string_view> Options() const override;
  std::vector<std::string_view> ValueOptions() const override;
  std::string Help() const override;
  int Run(CliContext& context, const std::vector<std::string>& args) override;

 private:
  void Add(std::unique_ptr<Subcommand> subcommand);

  std::shared_ptr<Terminal> terminal_;
  std::vector<std::unique_ptr<Subcommand>> subcommands_;
  std::string synopsis_;
  std::string summary_;
};

// The drive and design arguments of the label subcommands (`--text TEXT`,
// `--font NAME`, `--size PT`, `--bold`, `--italic`, `--underline`,
// `--reverse`, `--circle`, `--repeat N`, `--image FILE`), shared by every
// subcommand that renders a label.
struct LabelArguments {
  std::string drive;
  LabelDesign design;
  std::optional<int> size;          // --size; none: the disc's default size
  std::string imagePath;            // --image
  std::vector<std::string> others;  // what the design options do not cover, in order
};
std::vector<std::string_view> LabelDesignOptions();
std::vector<std::string_view> LabelDesignValueOptions();
// The options' lines for the usage text.
std::string_view LabelDesignHelp();
// Takes the design options out of `args` ("--text VALUE" or "--text=VALUE");
// the other options go to `others` (those in `valueOptions`, the subcommand's
// own options with a value, as "--name=VALUE"), the one argument that is not
// an option becomes the drive. On wrong usage: one line on the error stream,
// false and `exitCode` set. `command` names the subcommand in messages
// ("label preview").
bool ParseLabelArguments(const CliContext& context, const std::vector<std::string>& args,
                         std::string_view command,
                         const std::vector<std::string_view>& valueOptions,
                         LabelArguments& parsed, int& exitCode);

// A label checked against its disc and rendered.
struct PreparedLabel {
  LabelDiscCheck check;   // the disc record as the Glyphring page measures it
  LabelDesign design;     // with the font size used and the disc's styles applied
  std::string styleRules;  // what the disc's styles changed, in words; "" when none
  LabelRender render;
};
// Opens the drive, checks its disc as the Glyphring page does (the drive is
// closed again afterwards, left selected), applies the disc's styles as the
// editor does (StyleRulesFor), loads the picture, chooses the font size and
// renders the label. Returns kExitOk, or the exit status after
// one line on the error stream (a refused disc: kExitRefused).
int PrepareLabel(CliContext& context, const LabelArguments& arguments, PreparedLabel& prepared);
// The disc record (every field but the drive references), the label's size in
// columns x rows, its height in mm and the estimate in sectors, as JSON with
// the record's field names.
nlohmann::ordered_json LabelReportJson(const PreparedLabel& prepared);
// The same as text lines.
void PrintLabelReport(std::ostream& out, const PreparedLabel& prepared);

// `label preview DRIVE --text TEXT [design options] [--zoom 1..4|best] --out
// FILE.png`: checks the disc as the Glyphring page does, renders the label
// and the true-scale preview of the disc with it, writes the preview as PNG and
// prints the disc record and the label's size.
class LabelPreviewCommand final : public Subcommand {
 public:
  std::string_view Name() const override { return "preview"; }
  std::string_view Synopsis() const override {
    return "label preview DRIVE --text TEXT [OPTIONS] --out FILE.png";
  }
  std::string_view Summary() const override {
    return "check the disc for a label, write a PNG preview of the disc with the label";
  }
  std::vector<std::string_view> Options() const override;
  std::vector<std::string_view> ValueOptions() const override;
  std::string Help() const override;
  int Run(CliContext& context, const std::vector<std::string>& args) override;
};

}  // namespace corvantis::cli
