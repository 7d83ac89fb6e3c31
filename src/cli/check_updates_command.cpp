/*
 * Runs one automatic update check from the command line and turns its report into output and an
 * exit status. Run reads the arguments, settles the two servers, collects the drives' identities
 * and hands them to the UpdateManager, which writes its messages through CliPrompts while it
 * works. Arguments and server names are checked before the first drive is opened. The exit status
 * is decided last, from the report, so the items are printed even when the command then fails.
 */
#include "cli/check_updates_command.h"

#include "cli/exit_codes.h"
#include "common/registry.h"
#include "drive/os_info.h"
#include "update/curl_http_client.h"
#include "update/shown_text.h"
#include "update/update_history.h"
#include "update/update_manager.h"
#include "update/update_settings.h"

#include <QCoreApplication>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvantis::cli {
namespace {

std::string Std(const QString& text) {
  return text.toStdString();
}

// One line of text from a server, a drive or the settings, as it may reach the
// terminal (see ShownText): a line break in it is shown as '?' too.
std::string ShownLine(const QString& text) {
  return Std(ShownText(text));
}

// Text from a server, a drive or the settings, as it may reach the terminal
// (see ShownText); the line breaks of a text of several lines stay.
std::string Shown(const QString& text) {
  // The split has to come before ShownText, which would turn the breaks into '?'. "a\nb" is
  // cleaned as "a" and "b" and joined again with the break between them.
  QStringList lines = text.split(u'\n');
  for (QString& line : lines) line = ShownText(line);
  return Std(lines.join(u'\n'));
}

// The update manager's lines and status texts, written as they come (to the
// error stream with --json, so that the output stays one JSON document).
class CliPrompts final : public UpdatePrompts {
 public:
  explicit CliPrompts(std::ostream& out) : out_(out) {}
  void AddLine(const QString& line) override { out_ << Shown(line) << '\n'; }
  // Download progress is not repeated line by line.
  void ReplaceLastLine(const QString&) override {}
  void ShowStatus(const QString& text) override {
    // An empty status would otherwise leave a blank line in the output.
    if (!text.isEmpty()) out_ << Shown(text) << '\n';
  }
  // The automatic check asks nothing; should anything ask, the answer is no.
  bool AskNewUpdate(const QString&, const QString&, const QString&, const QString&,
                    const QString&) override {
    return false;
  }
  bool AskQuestion(const QString&) override { return false; }
  void ShowInformation(const QString& text) override { out_ << Shown(text) << '\n'; }
  void ShowAlert(const QString& text) override { out_ << Shown(text) << '\n'; }

 private:
  std::ostream& out_;
};

// QCoreApplication keeps references to argc and argv, so both are static and outlive this call. An
// application that already exists is reused, because a process may hold only one.
QCoreApplication& CoreApplication() {
  static int argc = 1;
  static char name[] = "corvantis-cli";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() != nullptr) return *QCoreApplication::instance();
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Reads the extension id of each drive present. A drive that cannot be selected or read still gets
// its entry, with an empty id.
std::vector<DriveSlot> Drives(AtapiDevice& device) {
  std::vector<DriveSlot> drives;
  for (int i = 0; i < static_cast<int>(AtapiDevice::kMaxDrives); ++i) {
    // A gap does not end the scan: with slots 0 and 2 filled, the result has two entries and slot
    // 2 stands at index 1, so an index here is no slot number.
    if (device.GetDriveSlot(i) == nullptr) continue;
    std::string id;
    if (device.SelectDrive(static_cast<std::int16_t>(i))) {
      if (device.ReadExtensionId()) {
        const auto* bytes = reinterpret_cast<const char*>(device.InBuffer());
        // Copied by width, not up to a terminator, so blanks and zero bytes within the id are
        // kept.
        id.assign(bytes, bytes + kExtensionIdWidth);
      }
      // Closed whether or not the id could be read, before the next drive is selected.
      device.CloseDrive();
    }
    device.SetExtensionId(i, std::move(id));
    // The slot is copied only after its id has been set.
    drives.push_back(*device.GetDriveSlot(i));
  }
  return drives;
}

}  // namespace

// An empty function or a null pointer stands for the default, which Run looks up when it needs it.
// The settings are not owned and must outlive the command.
CheckUpdatesCommand::CheckUpdatesCommand(std::function<std::string()> dataFolder,
                                         const SettingsStore* settings)
    : dataFolder_(std::move(dataFolder)), settings_(settings) {}

int CheckUpdatesCommand::Run(CliContext& context, const std::vector<std::string>& args) {
  bool download = false;
  std::optional<QString> primary;
  std::optional<QString> mirror;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--download") {
      download = true;
    } else if (arg == "--update-server" || arg == "--mirror-server") {
      // Whatever follows is taken as the host, even another option: in "--update-server
      // --download" the second word is judged as a host name and starts no download.
      if (i + 1 == args.size()) {
        context.Error(arg + " needs HOST or HOST:PORT");
        return kExitUsage;
      }
      // After the increment args[i] is the value, while arg still refers to the option, so the
      // message below can quote both. If an option is repeated, the last host counts.
      const QString host = QString::fromStdString(args[++i]);
      const QString problem = UpdateServerProblem(host);
      if (!problem.isEmpty()) {
        context.Error(arg + " \"" + args[i] + "\": " + Std(problem));
        return kExitUsage;
      }
      (arg == "--update-server" ? primary : mirror) = host;
    } else {
      context.Error("check-updates takes no argument \"" + arg + "\" (try --help)");
      return kExitUsage;
    }
  }
  CoreApplication();
  const SettingsStore& settings = settings_ != nullptr ? *settings_ : DefaultSettingsStore();
  const UpdateServers servers = ResolveUpdateServers(primary, mirror, settings);
  // Hosts given as arguments have passed this check already; it is repeated on the resolved pair
  // because either may have come from elsewhere.
  for (const QString& host : {servers.primary, servers.mirror}) {
    const QString problem = UpdateServerProblem(host);
    if (!problem.isEmpty()) {
      context.Error("the update server \"" + Std(host) + "\" from the environment or the "
                    "settings is refused: " + Std(problem));
      return kExitUsage;
    }
  }
  const QString dataFolder =
      dataFolder_ ? QString::fromStdString(dataFolder_()) : UpdateDataFolder();

  CliPrompts prompts(context.json ? context.err : context.out);
  UpdateHistory history(HistoryFilePath(dataFolder));
  UpdateManager manager(CurlHttpClientFactory(), prompts, history, dataFolder,
                        QString::fromStdString(OSInfo().GetVersionText()), servers);
  std::vector<DriveSlot> drives = Drives(context.device);
  // The source refers to the local vector and returns a copy at each call, so the vector must live
  // until the check is done.
  manager.SetDriveSource([&drives] { return drives; });
  const UpdateCheckReport report =
      manager.CheckForUpdates(download ? CheckMode::Download : CheckMode::Record);

  if (context.json) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const UpdateItemReport& item : report.items) {
      // Each item carries the same keys whatever its outcome, so a reader tells the cases apart by
      // "answered", "found" and "downloaded", not by a missing key.
      items.push_back({{"section", Std(item.section)},
                       {"answered", item.answered},
                       {"found", item.found},
                       {"name", Std(item.name)},
                       {"version", Std(item.version)},
                       {"link", Std(item.link)},
                       {"releaseNote", Std(item.description)},
                       {"sha256", Std(item.sha256)},
                       {"downloaded", item.downloaded},
                       {"verified", item.verified},
                       {"file", Std(item.targetFile)},
                       {"downloadProblem", Std(item.downloadProblem)}});
    }
    // The replace handler writes a substitute character for invalid UTF-8, where the default
    // handler would throw and lose the whole document.
    context.out << nlohmann::ordered_json{{"primaryServer", Std(servers.primary)},
                                          {"mirrorServer", Std(servers.mirror)},
                                          {"history", Std(history.filePath())},
                                          {"items", items}}
                       .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                << '\n';
  } else {
    context.out << '\n';
    // Everything but the fixed words came from a server or a drive: shown
    // through ShownText, so that no escape sequence or carriage return of
    // theirs reaches the terminal.
    for (const UpdateItemReport& item : report.items) {
      context.out << ShownLine(item.section) << ": ";
      // The order matters: an item without an answer is also not found, and must not be reported
      // as having no newer update.
      if (!item.answered) {
        context.out << "no server answered\n";
        continue;
      }
      if (!item.found) {
        context.out << "no newer update\n";
        continue;
      }
      context.out << "found " << ShownLine(item.name) << " version " << ShownLine(item.version)
                  << '\n'
                  << "  link: " << ShownLine(item.link) << '\n';
      if (!item.description.isEmpty())
        context.out << "  release note: " << ShownLine(item.description) << '\n';
      // When nothing was downloaded and no problem is noted, neither line is printed.
      if (item.downloaded) {
        context.out << "  downloaded: " << ShownLine(item.targetFile)
                    << (item.verified ? " (SHA-256 verified)" : " (no digest to verify)") << '\n';
      } else if (!item.downloadProblem.isEmpty()) {
        context.out << "  not downloaded: " << ShownLine(item.downloadProblem) << '\n';
      }
    }
    context.out << "history: " << ShownLine(history.filePath()) << '\n';
  }
  // One answered item is enough to pass this test, even if the others went unanswered.
  if (!report.anyAnswered()) {
    context.Error("no update server answered (" + Std(servers.primary) + ", " +
                  Std(servers.mirror) + ")");
    return kExitRefused;
  }
  // Counted only with --download, since a find that is merely recorded is no failure. With three
  // updates found and one downloaded, failed is 2 and the plural message is used.
  if (download) {
    int failed = 0;
    for (const UpdateItemReport& item : report.items) {
      if (item.found && !item.downloaded) ++failed;
    }
    if (failed > 0) {
      context.Error(failed == 1 ? std::string("1 update found was not downloaded (see above)")
                                : std::to_string(failed) +
                                      " updates found were not downloaded (see above)");
      return kExitDownloadFailed;
    }
  }
  return kExitOk;
}

}  // namespace corvantis::cli
