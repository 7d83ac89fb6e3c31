/*
 * Runs the check-updates command in-process through CliApp against a loopback HTTP server and
 * checks exit status, both output streams, the update history and the files left in a temporary
 * folder. One request handler plays program update server, firmware update server and file host,
 * choosing by the request target. RunCli adds the virtual drive dvdr to each run, so a successful
 * check reports two items, the program first and the drive second. Environment variables are
 * shared by the whole process, so a test that sets one unsets it again before its checks.
 */
#include "cli/check_updates_command.h"
#include "cli/cli_app.h"
#include "cli/exit_codes.h"
#include "common/settings_store.h"
#include "update/update_history.h"
#include "update/update_settings.h"

#include "support/loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace corvantis::cli {
namespace {

using corvantis::testing::HttpReplyPlan;
using corvantis::testing::HttpRequestSeen;
using corvantis::testing::LoopbackHttpServer;

// The body of each /files/ reply, so the program's setup and the drive's flash file have the same
// bytes. The digest below covers all 25 bytes, newline included, and has to change together with
// the text.
const QByteArray kPayload = "corvantis update payload\n";
// sha256sum of kPayload.
const char* const kPayloadSha256 = "9dd387cc3fc42e2c8d53591a578dabe345aa8c0e475e48a7fd93dfc4e8b3dee7";

// Settings in memory: string values of the current user's hive.
class MapSettings final : public SettingsStore {
 public:
  // The hive is ignored, and the key and name are joined with '|'. A test that fills values
  // directly has to use the same form, as in "\\SOFTWARE\\CORVANTIS|UpdateServer".
  std::optional<QString> ReadString(RegistryRoot, const QString& key,
                                    const QString& name) const override {
    const auto it = values.find(key + u'|' + name);
    // An absent name gives nullopt, while a stored empty string comes back as a value.
    return it == values.end() ? std::nullopt : std::optional<QString>(*it);
  }
  // Integers are not kept: a read finds nothing and a write reports failure.
  std::optional<std::int32_t> ReadInteger(RegistryRoot, const QString&, const QString&) const override {
    return std::nullopt;
  }
  // Stays false even after WriteString has stored a value under the key.
  bool KeyExists(RegistryRoot, const QString&) const override { return false; }
  bool WriteString(RegistryRoot, const QString& key, const QString& name,
                   const QString& value) override {
    // QHash::insert replaces the value of an equal key, so the last write wins.
    values.insert(key + u'|' + name, value);
    return true;
  }
  bool WriteInteger(RegistryRoot, const QString&, const QString&, std::int32_t) override { return false; }
  bool DeleteValue(RegistryRoot, const QString&, const QString&) override { return false; }
  QHash<QString, QString> values;
};

struct CliRun {
  // Stays -1 until app.Run has returned.
  int status = -1;
  std::string out;
  std::string err;
};

class CheckUpdatesCommandTest : public ::testing::Test {
 protected:
  CheckUpdatesCommandTest() {
    // The environment outranks the settings, so a variable left over from the shell would send a
    // test that names its server in settings_ somewhere else.
    qunsetenv(kUpdateServerVariable);
    qunsetenv(kMirrorServerVariable);
    // The order of the branches matters: files come first, then the program's request with the
    // test's own answer or the default one, and whatever is left counts as the drive's request.
    server_.SetHandler([this](const HttpRequestSeen& request) {
      HttpReplyPlan plan;
      if (request.target.startsWith("/files/")) {
        plan.body = kPayload;
      } else if (request.target.contains("AppDownload") && !appAnswer_.isEmpty()) {
        plan.body = appAnswer_;
      } else if (request.target.contains("AppDownload")) {
        // The link leads back to this server, so a download arrives as a second request and takes
        // the /files/ branch.
        plan.body = "<span>APP_LINK=" + server_.Url("/files/CorvantisSetup.EXE").toUtf8() +
                    "</span><span>APP_NAME=CorvantisSetup.EXE</span><span>APP_VER=9.0.0</span>"
                    "<span>APP_DESCRIPTION_1=Faster.</span><span>APP_SHA256=" +
                    QByteArray(kPayloadSha256) + "</span>";
      } else {
        // No APP_SHA256 here, so the drive's file can be downloaded but not verified. Version 1.05
        // is one step above the drive's own 1.04.
        plan.body = "<span>APP_LINK=" + server_.Url("/files/flash.bin").toUtf8() +
                    "</span><span>APP_NAME=Flash</span><span>APP_VER=1.05</span>";
      }
      return plan;
    });
  }

  // Each call builds a new CliApp, but the folder, the settings and the server stay. A second run
  // in one test therefore meets the history and files of the first.
  CliRun RunCli(std::vector<std::string> args) {
    CliApp app;
    const std::string folder = dir_.path().toStdString();
    app.AddCommand(std::make_unique<CheckUpdatesCommand>([folder] { return folder; }, &settings_));
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    // The drive option goes in front of the command: {"check-updates"} becomes --virtual-drive
    // dvdr check-updates. args is a copy, so the caller's list keeps its form.
    args.insert(args.begin(), {"--virtual-drive", "dvdr"});
    run.status = app.Run(args, out, err, std::nullopt);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  // The answer to the program's request; empty: version 9.0.0 with a digest.
  QByteArray appAnswer_;
  QTemporaryDir dir_;
  MapSettings settings_;
  // Declared last and so destroyed first: the handler reads appAnswer_ through the captured this,
  // and that member has to outlive the server.
  LoopbackHttpServer server_;
};

// Builds a server page. An empty note or digest leaves its tag out altogether, and the texts go in
// unescaped, so control bytes reach the command just as a case wrote them.
QByteArray Answer(const QByteArray& link, const QByteArray& name, const QByteArray& version,
                  const QByteArray& note = {}, const QByteArray& sha256 = {}) {
  QByteArray page = "<span>APP_LINK=" + link + "</span><span>APP_NAME=" + name +
                    "</span><span>APP_VER=" + version + "</span>";
  if (!note.isEmpty()) page += "<span>APP_DESCRIPTION_1=" + note + "</span>";
  if (!sha256.isEmpty()) page += "<span>APP_SHA256=" + sha256 + "</span>";
  return page;
}

TEST_F(CheckUpdatesCommandTest, DownloadsWhatItFindsAndPrintsEveryItemAsJson) {
  // The primary server refuses the connection, so both answers have to come from the mirror.
  const CliRun run = RunCli({"--json", "check-updates", "--download", "--update-server",
                          LoopbackHttpServer::RefusingHostAndPort().toStdString(),
                          "--mirror-server", server_.HostAndPort().toStdString()});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  ASSERT_EQ(json["items"].size(), 2u);
  const auto& app = json["items"][0];
  EXPECT_EQ(app["section"], "CORVANTIS");
  EXPECT_EQ(app["found"], true);
  EXPECT_EQ(app["version"], "9.0.0");
  EXPECT_EQ(app["releaseNote"], "Faster.");
  EXPECT_EQ(app["downloaded"], true);
  // True because the page carried a digest that matches the payload; the drive's item below has
  // none and stays unverified.
  EXPECT_EQ(app["verified"], true);
  EXPECT_EQ(app["file"], (dir_.path() + "/CorvantisSetup.EXE").toStdString());
  const auto& drive = json["items"][1];
  // The root and the drive's identity are joined without a separator. The spaces fit the fixed
  // INQUIRY widths: 8 characters for "CORVANT ", 16 for "DVR-V16 WRITER  " and 4 for "1.04".
  EXPECT_EQ(drive["section"], "virtual:dvdrCORVANT DVR-V16 WRITER  1.04");
  EXPECT_EQ(drive["found"], true);
  EXPECT_EQ(drive["downloaded"], true);
  EXPECT_EQ(drive["verified"], false);
  // The name is built from APP_NAME and APP_VER, "Flash" + "1.05" + ".exe"; the link's own
  // flash.bin plays no part.
  EXPECT_EQ(drive["file"], (dir_.path() + "/Flash1.05.exe").toStdString());
  // The same history as the window: both items downloaded, none started.
  UpdateHistory history(HistoryFilePath(dir_.path()));
  EXPECT_EQ(history.RefreshUpdateMenu(), (UpdateMenuState{false, true}));
  EXPECT_EQ(history.Sections(),
            QStringList({"CORVANTIS", "virtual:dvdrCORVANT DVR-V16 WRITER  1.04"}));
  // The lines went to the error stream, so the output is one JSON document.
  EXPECT_NE(run.err.find(">> Connecting mirror server ...\n>> Connected.\n"), std::string::npos);
}

TEST_F(CheckUpdatesCommandTest, RecordsOnlyWithoutDownloadAndPrintsText) {
  // No server option is given, so this run also shows that the command takes its server from the
  // settings.
  settings_.values.insert("\\SOFTWARE\\CORVANTIS|UpdateServer", server_.HostAndPort());
  const CliRun run = RunCli({"check-updates"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_NE(run.out.find("CORVANTIS: found CorvantisSetup.EXE version 9.0.0\n"
                         "  link: " + server_.Url("/files/CorvantisSetup.EXE").toStdString() +
                         "\n  release note: Faster.\n"
                         "virtual:dvdrCORVANT DVR-V16 WRITER  1.04: found Flash version 1.05\n"),
            std::string::npos)
      << run.out;
  // The history is the only file: the check was recorded and nothing was fetched.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList({"history.ini"}));
  UpdateHistory history(HistoryFilePath(dir_.path()));
  // The reverse of the state after a download, which is {false, true}.
  EXPECT_EQ(history.RefreshUpdateMenu(), (UpdateMenuState{true, false}));
}

// The server's texts reach the terminal with every control character (escape
// sequences, CR, NUL, C1) and bidirectional control as '?'; letters stay.
TEST_F(CheckUpdatesCommandTest, ServerTextIsShownEscaped) {
  struct Case {
    QByteArray name, version, link, note;
    std::string shown;
  };
  // One '?' stands for one character, not one byte: the three bytes e2 80 ae give a single '?'.
  // Literals are split after an escape where a hex digit follows, since "\x07er" would be read as
  // \x07e and 'r'. The name with a NUL needs its length, 6, or it would end at "Set".
  const Case cases[] = {
      {"Setup\x1b[2J\x1b]0;owned\x07", "9.0.0", "http://h/a\rb", "Fast\x1b]52;c;ZXZpbA==\x07" "er",
       "CORVANTIS: found Setup?[2J?]0;owned? version 9.0.0\n"
       "  link: http://h/a?b\n"
       "  release note: Fast?]52;c;ZXZpbA==?er\n"},
      {"Setup", "9.0.0\r>> No newer update!", "http://h/a", "",
       "CORVANTIS: found Setup version 9.0.0?>> No newer update!\n  link: http://h/a\n"},
      {QByteArray("Set\0up", 6), "9.0.0", "http://h/\x7f", "\xc2\x9b" "31mred",
       "CORVANTIS: found Set?up version 9.0.0\n  link: http://h/?\n  release note: ?31mred\n"},
      {"Setup\xe2\x80\xaegpj.EXE", "9.0.0", "http://h/\xe2\x81\xa6x\xe2\x81\xa9", "",
       "CORVANTIS: found Setup?gpj.EXE version 9.0.0\n  link: http://h/?x?\n"},
      {"\xc3\x9c" "berall", "9.0.0", "http://h/a", "Gr\xc3\xb6\xc3\x9f" "er",
       "CORVANTIS: found \xc3\x9c" "berall version 9.0.0\n  link: http://h/a\n"
       "  release note: Gr\xc3\xb6\xc3\x9f" "er\n"},
  };
  settings_.values.insert("\\SOFTWARE\\CORVANTIS|UpdateServer", server_.HostAndPort());
  for (const Case& c : cases) {
    // The handler reads appAnswer_ when the request comes in, so each pass gets its own page from
    // the same server.
    appAnswer_ = Answer(c.link, c.name, c.version, c.note);
    const CliRun run = RunCli({"check-updates"});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    // Cuts out the program's whole item, up to the drive's line, so the comparison also catches an
    // extra or missing line.
    const std::size_t start = run.out.find("CORVANTIS: ");
    const std::size_t end = run.out.find("virtual:dvdr");
    // Has to stop the test here, since substr throws when start is npos.
    ASSERT_NE(start, std::string::npos) << run.out;
    ASSERT_NE(end, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(start, end - start), c.shown);
  }
}

// --download: an update found but not downloaded gives exit status 10, with the
// reason printed at the item; the other items are still downloaded.
TEST_F(CheckUpdatesCommandTest, AFailedDownloadExitsTen) {
  struct Case {
    const char* what;
    QByteArray name;
    QByteArray sha256;
    const char* problem;
  };
  // Each case has one cause of failure: the first has a good name and a full-length digest of
  // other data, the second the right digest and a refused name.
  const Case cases[] = {
      {"wrong digest", "CorvantisSetup.EXE", QByteArray(64, '0'), "  not downloaded: "},
      {"reversing name", "Setup\xe2\x80\xaegpj.EXE", kPayloadSha256,
       "  not downloaded: the file name \"Setup?gpj.EXE\" is refused: it holds a "
       "bidirectional control"},
  };
  for (const Case& c : cases) {
    // The link works in both cases. The last answer stays set for the run after the loop, which
    // meets the refused name too and still ends with kExitOk.
    appAnswer_ = Answer(server_.Url("/files/CorvantisSetup.EXE").toUtf8(), c.name, "9.0.0", {},
                        c.sha256);
    const CliRun run = RunCli({"check-updates", "--download", "--update-server",
                               server_.HostAndPort().toStdString()});
    EXPECT_EQ(run.status, kExitDownloadFailed) << c.what;
    EXPECT_NE(run.out.find(c.problem), std::string::npos) << c.what << "\n" << run.out;
    EXPECT_NE(run.out.find("/Flash1.05.exe (no digest to verify)\n"), std::string::npos)
        << c.what << "\n" << run.out;
    // The whole stream is compared, so in text mode the progress lines must not appear here. The
    // count is 1 because the drive's file did arrive.
    EXPECT_EQ(run.err, "corvantis-cli: 1 update found was not downloaded (see above)\n") << c.what;
  }
  // Without --download nothing is fetched, and nothing failed.
  EXPECT_EQ(RunCli({"check-updates", "--update-server", server_.HostAndPort().toStdString()})
                .status,
            kExitOk);
}

TEST_F(CheckUpdatesCommandTest, ExitsOneWhenNoServerAnswered) {
  const std::string refusing = LoopbackHttpServer::RefusingHostAndPort().toStdString();
  qputenv(kUpdateServerVariable, refusing.c_str());
  qputenv(kMirrorServerVariable, refusing.c_str());
  const CliRun run = RunCli({"check-updates"});
  // Unset before the checks, so that no later test in this process inherits the refusing address.
  qunsetenv(kUpdateServerVariable);
  qunsetenv(kMirrorServerVariable);
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.err, "corvantis-cli: no update server answered (" + refusing + ", " + refusing + ")\n");
  // The loopback server was running but was not named to the command, so it must not have been
  // asked.
  EXPECT_TRUE(server_.Requests().isEmpty());
}

TEST_F(CheckUpdatesCommandTest, WrongUsageExitsTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A missing value, a character outside the host name set, a port above 65535 and a stray
  // argument.
  const Case cases[] = {
      {{"check-updates", "--update-server"}, "corvantis-cli: --update-server needs HOST or HOST:PORT\n"},
      {{"check-updates", "--mirror-server", "evil/path"},
       "corvantis-cli: --mirror-server \"evil/path\": a host name holds only letters, digits, '.' and '-'\n"},
      {{"check-updates", "--update-server", "host:99999"},
       "corvantis-cli: --update-server \"host:99999\": the port is not a number from 1 to 65535\n"},
      {{"check-updates", "now"}, "corvantis-cli: check-updates takes no argument \"now\" (try --help)\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, kExitUsage) << c.args.back();
    EXPECT_EQ(run.err, c.err);
  }
  // Wrong usage is found before any connection is made.
  EXPECT_TRUE(server_.Requests().isEmpty());
}

// Adds the sources from weakest to strongest and leaves the weaker ones in place, so each step
// shows that the new source wins. It has no fixture and clears the variables itself.
TEST(ResolveUpdateServersTest, OptionThenEnvironmentThenSettingsThenDefault) {
  MapSettings settings;
  qunsetenv(kUpdateServerVariable);
  qunsetenv(kMirrorServerVariable);
  EXPECT_EQ(ResolveUpdateServers(std::nullopt, std::nullopt, settings).primary,
            "update.corvantis.invalid");
  settings.values.insert("\\SOFTWARE\\CORVANTIS|UpdateServer", "settings.example");
  settings.values.insert("\\SOFTWARE\\CORVANTIS|MirrorServer", "mirror-settings.example");
  EXPECT_EQ(ResolveUpdateServers(std::nullopt, std::nullopt, settings).primary, "settings.example");
  qputenv(kUpdateServerVariable, "env.example:8080");
  EXPECT_EQ(ResolveUpdateServers(std::nullopt, std::nullopt, settings).primary, "env.example:8080");
  // Only the primary has an option. The mirror is resolved on its own and falls through to its
  // setting.
  const UpdateServers servers = ResolveUpdateServers(QString("option.example"), std::nullopt, settings);
  qunsetenv(kUpdateServerVariable);
  EXPECT_EQ(servers.primary, "option.example");
  EXPECT_EQ(servers.mirror, "mirror-settings.example");
}

}  // namespace
}  // namespace corvantis::cli
