/*
 * Drives the update check end to end over real loopback HTTP, after table tests of the three text
 * helpers it rests on: extracting a value, escaping a query value and comparing versions. In the
 * fixture, a primary and a mirror server answer with scripted pages, an UpdateManager asks them,
 * and the results show up in the returned info, the recorded prompts, the requests the servers saw
 * and the history file. Some tests use CurlHttpClient directly to pin down its time, size and
 * redirect limits. Handlers and drives must be set before the check that uses them.
 */
#include "update/curl_http_client.h"
#include "update/update_manager.h"

#include "support/loopback_http_server.h"
#include "update/recording_prompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvantis {
namespace {

using testing::HttpReplyPlan;
using testing::HttpRequestSeen;
using testing::LoopbackHttpServer;
using testing::RecordingPrompts;

// An answer page with the markers; `parts` are the release-note parts.
QByteArray AnswerPage(const QByteArray& link, const QByteArray& name, const QByteArray& version,
                      const QList<QByteArray>& parts = {}) {
  // The first span carries an attribute and the others do not, so a value can be found only by its
  // marker text, not by a fixed tag in front of it.
  QByteArray page = "<html><body><span id=\"l\">APP_LINK=" + link + "</span>\r\n<span>APP_NAME=" +
                    name + "</span><span>APP_VER=" + version + "</span>";
  // Parts are numbered from 1 in the page, so parts[0] becomes APP_DESCRIPTION_1.
  for (int i = 0; i < parts.size(); ++i)
    page += "<span>APP_DESCRIPTION_" + QByteArray::number(i + 1) + "=" + parts[i] + "</span>";
  return page + "</body></html>";
}

HttpReplyPlan Page(const QByteArray& body) {
  HttpReplyPlan plan;
  plan.body = body;
  return plan;
}

// A drive as a scan would report it, with the product padded to 16 characters. ExtensionId stays
// unset, which is why the requests for this drive end in an empty "ext=".
DriveSlot Drive() {
  DriveSlot slot;
  slot.RootPath = "/dev/sr0";
  slot.Vendor = "HL-DT-ST";
  slot.Product = "DVDRAM GH24NSD1 ";
  slot.Revision = "LG00";
  slot.Present = true;
  return slot;
}

TEST(ExtractBetweenTest, FindsTheValueAfterTheStartMarker) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A missing end marker gives everything up to the end of the text. A missing start marker gives
  // the text from its beginning to the first end marker, hence "before". With both present, the
  // end is looked for after the start, so the earlier "</span>" in the fourth case does not cut
  // the value short.
  const Case cases[] = {
      {"x<span>APP_VER=1.21.0</span>y</span>", "1.21.0"},
      {"x APP_VER=1.21.0 and the rest", "1.21.0 and the rest"},
      {"before</span>after</span>", "before"},
      {"a</span>b APP_VER=2</span>c", "2"},
      {"no markers at all", ""},
      {"APP_VER=</span>", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractBetween(c.text, "APP_VER=", "</span>"), QString::fromUtf8(c.expected))
        << c.text;
  }
}

TEST(EscapeQueryValueTest, EscapesWhatCouldBreakTheQuery) {
  struct Case {
    QString text;
    QString expected;
  };
  // The percent sign is itself escaped, so text that looks escaped is sent literally: "%20"
  // becomes "%2520". The characters '=', '?', '/' and ':' pass unchanged, while '&', '#' and '+'
  // would end or alter a value and are replaced.
  const Case cases[] = {
      {"DVD RW", "DVD%20RW"},
      {"a|b", "a%7Cb"},
      {"already%20escaped", "already%2520escaped"},
      {"^`{}|][\"<>\\", "%5E%60%7B%7D%7C%5D%5B%22%3C%3E%5C"},
      {"a&b=c#d+e", "a%26b=c%23d%2Be"},
      {QString::fromUtf8("x\ry\nz\x01\x7f"), "x%0Dy%0Az%01%7F"},
      {"?=%/:", "?=%25/:"},
      {"100%%", "100%25%25"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeQueryValue(c.text), c.expected) << c.text.toStdString();
}

TEST(IsNewerVersionTest, ComparesDottedNumbersAsNumbersAndOtherTextByContainment) {
  struct Case {
    const char* offered;
    const char* current;
    bool newer;
  };
  const Case cases[] = {
      // Both dotted numbers: field by field.
      {"10.1.0", "0.1.0", true},
      {"1.05", "1.0", true},
      {"1.21.0", "1.20.6", true},
      {"1.20.10", "1.20.9", true},
      {"2", "1.99.99", true},
      {"1.20.6.1", "1.20.6", true},
      {"1.20.6", "1.20.6", false},
      {"1.20.6.0", "1.20.6", false},
      {"01.020.6", "1.20.6", false},
      {"1.20.5", "1.20.6", false},
      {"0.9", "0.10", false},
      {" 1.21.0 ", "1.20.6", true},
      {"123456789012345678901.0", "123456789012345678900.9", true},
      // Not a dotted number on one side: newer unless it holds the current text.
      {"v1.20.6-build7", "1.20.6", false},
      {"v1.20.5", "1.20.6", true},
      {"LG01", "LG00", true},
      {"LG00 fixed", "LG00", false},
      {"1.0", "LG00", true},
      {"1..2", "1.2", true},
      {"1.2.", "1.2", false},
      {"", "1.20.6", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNewerVersion(c.offered, c.current), c.newer) << c.offered << " vs " << c.current;
  }
}

// Member order matters: history_ is built from dir_ and clock_, so both come first, and manager_
// comes last so that it is destroyed while the prompts and history it was given still exist.
class UpdateCheckTest : public ::testing::Test {
 protected:
  UpdateCheckTest()
      : clock_(QDateTime(QDate(2010, 5, 3), QTime(14, 5, 7), Qt::UTC)),
        history_(HistoryFilePath(dir_.path()), clock_, TimeStampSeparators{}) {
    // Short bounds keep the failing cases quick. The stall bound is well below the total bound, so
    // a silent server ends as stalled and not as a total timeout.
    limits_.connectMs = 2000;
    limits_.stallMs = 400;
    limits_.pageTotalMs = 3000;
    limits_.postTotalMs = 3000;
  }

  // Builds a fresh manager on each call, so nothing held inside the previous one carries over,
  // while history_, prompts_ and the servers' request lists do. The new manager replaces the old,
  // so a reference from an earlier call must not be used again. An empty address selects the
  // fixture's own server.
  UpdateManager& Manager(QString primary = {}, QString mirror = {}) {
    manager_ = std::make_unique<UpdateManager>(
        CurlHttpClientFactory(limits_), prompts_, history_, dir_.path(), "1.20.6",
        UpdateServers{primary.isEmpty() ? primary_.HostAndPort() : primary,
                      mirror.isEmpty() ? mirror_.HostAndPort() : mirror});
    // The drives are read when the manager asks for them, not here, so drives_ may change after
    // this call.
    manager_->SetDriveSource([this] { return drives_; });
    return *manager_;
  }

  QTemporaryDir dir_;
  ManualWallClock clock_;
  UpdateHistory history_;
  HttpLimits limits_;
  RecordingPrompts prompts_;
  LoopbackHttpServer primary_;
  LoopbackHttpServer mirror_;
  std::vector<DriveSlot> drives_;
  std::unique_ptr<UpdateManager> manager_;
};

TEST_F(UpdateCheckTest, ANewerBuildIsFoundWithItsReleaseNote) {
  primary_.SetHandler([](const HttpRequestSeen&) {
    // The note is built from trimmed parts joined without a separator, and it stops at the part
    // "NULL": " First. " and "  Second " give "First.Second", and "Never" is not reached.
    return Page(AnswerPage("http://files.example/CorvantisSetup.exe", "CorvantisSetup", "1.21.0",
                           {" First. ", "  Second ", "NULL", "Never"}));
  });
  ProgramUpdateInfo info;
  ASSERT_TRUE(Manager().CheckApplicationUpdate(info));
  EXPECT_EQ(info.Link, "http://files.example/CorvantisSetup.exe");
  EXPECT_EQ(info.Name, "CorvantisSetup");
  EXPECT_EQ(info.Version, "1.21.0");
  EXPECT_EQ(info.Description, "First.Second");
  EXPECT_EQ(prompts_.lines, QStringList({"Checking newer version of Corvantis ...",
                                         ">> Connecting server ...", ">> Connected."}));
  ASSERT_EQ(primary_.Requests().size(), 1);
  EXPECT_EQ(primary_.Requests()[0].method, "GET");
  EXPECT_EQ(primary_.Requests()[0].target,
            "/FwUpdateManager/AppDownload.aspx?program=CorvantisSetup&version=1.20.6");
  EXPECT_EQ(primary_.Requests()[0].headers.value("accept"), "text/html, */*");
  // A usable answer from the primary ends the search; the mirror is asked only when the primary
  // gives none.
  EXPECT_TRUE(mirror_.Requests().isEmpty());
}

TEST_F(UpdateCheckTest, NoUpdateWhenTheLinkIsMissingOrNullOrTheVersionHoldsOurs) {
  struct Case {
    QByteArray link;
    QByteArray version;
  };
  // The first two cases fail on the link even though 9.0.0 is newer. The others have a good link
  // and fail on the version: one holds "1.20.6" as text, one is equal, and 1.19.12 is lower
  // because 19 is less than 20.
  const Case cases[] = {
      {"NULL", "9.0.0"},
      {"", "9.0.0"},
      {"http://files.example/a.exe", "v1.20.6-build7"},
      {"http://files.example/a.exe", "1.20.6"},
      {"http://files.example/a.exe", "1.19.12"},
  };
  for (const Case& c : cases) {
    // The prompts outlive each manager, so without clearing them index 3 would still point at the
    // first case's verdict.
    prompts_.lines.clear();
    primary_.SetHandler(
        [&](const HttpRequestSeen&) { return Page(AnswerPage(c.link, "CorvantisSetup", c.version)); });
    ProgramUpdateInfo info;
    EXPECT_FALSE(Manager().CheckApplicationUpdate(info)) << c.link.data();
    // Three progress lines come before the verdict. value(3) gives an empty string when the list
    // is shorter, so a missing line fails the comparison instead of reading out of range.
    EXPECT_EQ(prompts_.lines.value(3), ">> No newer update!") << c.link.data();
  }
}

// A newer version that holds ours as a part ("11.20.6" holds "1.20.6") is
// offered, and so is firmware "1.05" to a drive at revision "1.0".
TEST_F(UpdateCheckTest, ANewerVersionThatHoldsOursIsOffered) {
  // The handler captures this by reference, so each later assignment changes the next answer
  // without a new handler.
  QByteArray version = "11.20.6";
  primary_.SetHandler([&](const HttpRequestSeen&) {
    return Page(AnswerPage("http://files.example/f.exe", "Setup", version));
  });
  ProgramUpdateInfo info;
  EXPECT_TRUE(Manager().CheckApplicationUpdate(info));
  EXPECT_EQ(info.Version, "11.20.6");
  DriveSlot drive = Drive();
  // The revision has its padding blank, as a drive reports it, and must still compare as the
  // dotted number 1.0. So "1.05" is newer although it contains "1.0", and "1.00" is equal and not
  // offered.
  drive.Revision = "1.0 ";
  version = "1.05";
  EXPECT_TRUE(Manager().CheckFirmwareUpdate(info, drive));
  version = "1.00";
  EXPECT_FALSE(Manager().CheckFirmwareUpdate(info, drive));
}

TEST_F(UpdateCheckTest, FirmwareRequestEscapesTheDriveStringsAndComparesTheRevision) {
  DriveSlot drive = Drive();
  drive.Vendor = "A&B#C+D ";
  drive.Product = " X Y|Z\r\n";
  // The explicit length of 10 keeps the zero byte and the text after it, which a plain C string
  // would drop. The request must stop at that zero byte: only "EXT%201" is sent.
  drive.ExtensionId = std::string("EXT 1\0junk", 10);
  QByteArray version = "LG00 fixed";
  primary_.SetHandler([&](const HttpRequestSeen&) {
    return Page(AnswerPage("http://files.example/f.exe", "Flash", version));
  });
  ProgramUpdateInfo info;
  // "LG00 fixed" is no dotted number and contains the drive's revision, so it is not an update;
  // "LG01" does not contain it and is.
  EXPECT_FALSE(Manager().CheckFirmwareUpdate(info, drive));
  version = "LG01";
  EXPECT_TRUE(Manager().CheckFirmwareUpdate(info, drive));
  ASSERT_EQ(primary_.Requests().size(), 2);
  // Blanks and line ends around the values are trimmed before escaping, while the blank inside "X
  // Y" survives as %20.
  EXPECT_EQ(primary_.Requests()[0].target,
            "/FwUpdateManager/FlashDownload.aspx?fw=LG00&vid=A%26B%23C%2BD&pid=X%20Y%7CZ&ext=EXT%201");
  // The prompt shows the trimmed product name unescaped, unlike the request.
  EXPECT_EQ(prompts_.lines.value(0), "Checking newer firmware for X Y|Z ...");
}

// A drive may report '[' or ']' in its identity: its find is recorded all the
// same, under the drive's own section name, and counts for the tray menu.
TEST_F(UpdateCheckTest, AFindForADriveWithBracketsInItsIdentityIsRecorded) {
  DriveSlot drive = Drive();
  drive.Vendor = "HL[DT]ST";
  drives_ = {drive};
  // One server answers both kinds of request. The application page has a "NULL" link, so only the
  // firmware check can produce a find and a history section.
  primary_.SetHandler([](const HttpRequestSeen& request) {
    if (request.target.contains("FlashDownload"))
      return Page(AnswerPage("http://files.example/f.exe", "Flash", "LG01"));
    return Page(AnswerPage("NULL", "", ""));
  });
  const UpdateCheckReport report = Manager().CheckForUpdates(CheckMode::Record);
  // The program's own check comes first in the report and the drives follow, so items[1] is the
  // single drive.
  ASSERT_EQ(report.items.size(), 2u);
  EXPECT_TRUE(report.items[1].found);
  const QString section = "/dev/sr0HL[DT]STDVDRAM GH24NSD1 LG00";
  EXPECT_EQ(report.items[1].section, section);
  EXPECT_EQ(history_.Sections(), QStringList{section});
  ProgramUpdateInfo stored;
  history_.LoadUpdateInfo(stored, section);
  EXPECT_TRUE(stored.bUpdateFound);
  EXPECT_EQ(stored.Version, "LG01");
  EXPECT_TRUE(history_.RefreshUpdateMenu().downloadEnabled);
  // A failed save would be reported as a status text, so an empty list shows that recording went
  // through.
  EXPECT_EQ(prompts_.statuses, QStringList());
}

// A find that cannot be recorded is not passed over in silence.
TEST_F(UpdateCheckTest, AFindThatCannotBeRecordedIsShown) {
  drives_ = {Drive()};
  primary_.SetHandler([](const HttpRequestSeen& request) {
    if (request.target.contains("FlashDownload"))
      return Page(AnswerPage("http://files.example/f.exe", "Flash", "LG01"));
    return Page(AnswerPage("NULL", "", ""));
  });
  // A directory at the history path makes the save fail while the check itself still works.
  ASSERT_TRUE(QDir().mkdir(history_.filePath()));  // a folder where the file belongs
  const UpdateCheckReport report = Manager().CheckForUpdates(CheckMode::Record);
  ASSERT_EQ(report.items.size(), 2u);
  // The find is still reported as found; failing to record it changes only the status text, which
  // names the section and the file.
  EXPECT_TRUE(report.items[1].found);
  EXPECT_EQ(prompts_.statuses,
            QStringList{"The update for /dev/sr0HL-DT-STDVDRAM GH24NSD1 LG00 was not recorded: " +
                        history_.filePath() + " could not be written."});
}

// What the server receives for a drive's identity: every value escaped once,
// whatever '%' it holds.
TEST_F(UpdateCheckTest, EachQueryValueReachesTheServerEscapedOnce) {
  struct Case {
    const char* product;
    const char* query;
  };
  // The last product ends in the single byte 0xC4, which is read as Latin-1 and sent as the UTF-8
  // pair C3 84. In "DVR%V16&x=1" the '%' and '&' are escaped but '=' is not.
  const Case cases[] = {
      {"DVR%V16&x=1", "fw=LG00&vid=HL-DT-ST&pid=DVR%25V16%26x=1&ext="},
      {"DVR 50%", "fw=LG00&vid=HL-DT-ST&pid=DVR%2050%25&ext="},
      {"A%20B", "fw=LG00&vid=HL-DT-ST&pid=A%2520B&ext="},
      {"%%|%41", "fw=LG00&vid=HL-DT-ST&pid=%25%25%7C%2541&ext="},
      {"DVR\xC4", "fw=LG00&vid=HL-DT-ST&pid=DVR%C3%84&ext="},
  };
  primary_.SetHandler([](const HttpRequestSeen&) {
    // The offered version equals the drive's revision, so each check ends as a valid answer
    // without an update. That gives exactly one request per case, which the final count relies on.
    return Page(AnswerPage("http://files.example/f.exe", "Flash", "LG00"));
  });
  DriveSlot drive = Drive();
  for (const Case& c : cases) {
    drive.Product = c.product;
    ProgramUpdateInfo info;
    EXPECT_FALSE(Manager().CheckFirmwareUpdate(info, drive));
    ASSERT_FALSE(primary_.Requests().isEmpty());
    EXPECT_EQ(primary_.Requests().back().target.toStdString(),
              std::string("/FwUpdateManager/FlashDownload.aspx?") + c.query)
        << c.product;
  }
  EXPECT_EQ(primary_.Requests().size(), static_cast<qsizetype>(std::size(cases)));
}

TEST_F(UpdateCheckTest, AnErrorPageCountsAsAServerErrorAndTheMirrorIsAsked) {
  primary_.SetHandler([](const HttpRequestSeen&) {
    // The request itself succeeds, so ">> Connected." is shown before the page is recognised as an
    // error. It has to be treated as a failed server and not as "no update", or the mirror would
    // never be asked.
    return Page("<html>Runtime Error: see web.config, customErrors mode</html>");
  });
  mirror_.SetHandler([](const HttpRequestSeen&) {
    return Page(AnswerPage("http://files.example/s.exe", "CorvantisSetup", "1.21.0"));
  });
  ProgramUpdateInfo info;
  EXPECT_TRUE(Manager().CheckApplicationUpdate(info));
  EXPECT_EQ(prompts_.lines,
            QStringList({"Checking newer version of Corvantis ...", ">> Connecting server ...",
                         ">> Connected.", ">> Server return error!",
                         ">> Connecting mirror server ...", ">> Connected."}));
}

TEST_F(UpdateCheckTest, AFailedGetIsFollowedByAnEmptyFormPost) {
  primary_.SetHandler([](const HttpRequestSeen& request) {
    // Only the GET fails, so the second attempt at the same server can succeed. The post repeats
    // the full query in its address and carries no body.
    if (request.method == "GET") return HttpReplyPlan::Status(500, "failed");
    return Page(AnswerPage("http://files.example/s.exe", "CorvantisSetup", "1.21.0"));
  });
  ProgramUpdateInfo info;
  EXPECT_TRUE(Manager().CheckApplicationUpdate(info));
  ASSERT_EQ(primary_.Requests().size(), 2);
  const HttpRequestSeen& post = primary_.Requests()[1];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.target, "/FwUpdateManager/AppDownload.aspx?program=CorvantisSetup&version=1.20.6");
  EXPECT_EQ(post.headers.value("user-agent"), "WebPost");
  EXPECT_EQ(post.headers.value("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(post.body, "");
  // The post made up for the failed GET, so the user sees no alert and the mirror is not needed.
  EXPECT_TRUE(prompts_.alerts.isEmpty());
  EXPECT_TRUE(mirror_.Requests().isEmpty());
}

TEST_F(UpdateCheckTest, APrimaryThatRefusesLeavesTheAnswerToTheMirror) {
  mirror_.SetHandler([](const HttpRequestSeen&) {
    return Page(AnswerPage("http://files.example/s.exe", "CorvantisSetup", "1.21.0"));
  });
  ProgramUpdateInfo info;
  EXPECT_TRUE(Manager(LoopbackHttpServer::RefusingHostAndPort()).CheckApplicationUpdate(info));
  // No ">> Connected." follows the first attempt, because the primary never answered; the mirror's
  // success then supplies the only one.
  EXPECT_EQ(prompts_.lines,
            QStringList({"Checking newer version of Corvantis ...", ">> Connecting server ...",
                         ">> Connecting mirror server ...", ">> Connected."}));
  // One alert stands for the whole primary, however many attempts were made there, and it appears
  // even though the mirror answers.
  EXPECT_EQ(prompts_.alerts,
            QStringList({"Cannot connect to the server, please check your network settings !"}));
}

TEST_F(UpdateCheckTest, WithBothServersRefusingAWholeCheckEndsWithinThreeSeconds) {
  drives_ = {Drive()};
  const QString refusing = LoopbackHttpServer::RefusingHostAndPort();
  QElapsedTimer timer;
  timer.start();
  const UpdateCheckReport report = Manager(refusing, refusing).CheckForUpdates(CheckMode::Record);
  // A refused connection has to fail at once. Waiting out the 2 s connect bound just twice would
  // already take 4 s and miss this limit.
  EXPECT_LE(timer.elapsed(), 3000);
  ASSERT_EQ(report.items.size(), 2u);
  EXPECT_FALSE(report.anyAnswered());
  EXPECT_EQ(report.items[1].section, "/dev/sr0HL-DT-STDVDRAM GH24NSD1 LG00");
  EXPECT_EQ(prompts_.lines,
            QStringList({"Checking newer version of Corvantis ...", ">> Connecting server ...",
                         ">> Connecting mirror server ...", ">> Unable to connect server!",
                         "Checking newer firmware for DVDRAM GH24NSD1 ...",
                         ">> Connecting server ...", ">> Connecting mirror server ...",
                         ">> Unable to connect server!"}));
  // Two checks, one for the program and one for the drive, each meet two refusing servers, which
  // makes four alerts.
  EXPECT_EQ(prompts_.alerts.size(), 4);
  // The countdown restarts once for the whole run, not once per item.
  EXPECT_EQ(prompts_.countdownRestarts, 1);
  EXPECT_TRUE(history_.Sections().isEmpty());
}

TEST_F(UpdateCheckTest, AStalledOrOversizedAnswerFails) {
  struct Case {
    const char* what;
    HttpReplyPlan plan;
    HttpFailure failure;
  };
  HttpReplyPlan silent;
  silent.silent = true;
  // The body is 100 bytes long but only 10 are sent before the server goes quiet, so the stall
  // bound must also apply once an answer has begun.
  HttpReplyPlan halfThenStall = Page(QByteArray(100, 'x'));
  halfThenStall.sendBytes = 10;
  halfThenStall.stallAfter = true;
  // One byte more than 1 MiB (1048576). Together with the case of exactly 1 MiB, it fixes the
  // limit as inclusive.
  const QByteArray overLimit(1048577, 'x');
  HttpReplyPlan announcedTooLong = Page(overLimit);
  HttpReplyPlan unannouncedTooLong = Page(overLimit);
  // Without an announced length the client can notice the excess only by counting what arrives.
  unannouncedTooLong.contentLength = -2;
  const Case cases[] = {
      {"silent", silent, HttpFailure::Stalled},
      {"stall after 10 bytes", halfThenStall, HttpFailure::Stalled},
      {"announced 1 MiB + 1", announcedTooLong, HttpFailure::TooLarge},
      {"unannounced 1 MiB + 1", unannouncedTooLong, HttpFailure::TooLarge},
      {"exactly 1 MiB", Page(QByteArray(1048576, 'x')), HttpFailure::None},
  };
  // The sizes in the cases are built around the default page limit, so it is set here explicitly.
  limits_.maxPageBytes = HttpLimits{}.maxPageBytes;
  for (const Case& c : cases) {
    primary_.SetHandler([&](const HttpRequestSeen&) { return c.plan; });
    CurlHttpClient client(limits_);
    const HttpResult result = client.Get(QUrl(primary_.Url("/page")));
    EXPECT_EQ(result.failure, c.failure) << c.what << ": " << result.reason.toStdString();
    // A failed request hands back no partial body, not even the 10 bytes that arrived before the
    // stall.
    EXPECT_EQ(result.body.size(), c.failure == HttpFailure::None ? 1048576 : 0) << c.what;
  }
}

TEST_F(UpdateCheckTest, AnAnswerThatTricklesInEndsAtItsTotalBound) {
  HttpReplyPlan trickle = Page(QByteArray(1000, 'x'));
  trickle.dripMs = 50;  // never 400 ms without a byte, but 50 s for the whole
  primary_.SetHandler([&](const HttpRequestSeen&) { return trickle; });
  // At one byte every 50 ms, about 12 of the 1000 bytes arrive within 600 ms. The stall bound
  // never fires, so only the total bound can end the request.
  limits_.pageTotalMs = 600;
  CurlHttpClient client(limits_);
  const HttpResult result = client.Get(QUrl(primary_.Url("/page")));
  EXPECT_EQ(result.failure, HttpFailure::TotalTimeout) << result.reason.toStdString();
  EXPECT_EQ(result.reason, "the request took longer than 0.6 s");
}

TEST_F(UpdateCheckTest, RedirectsAreFollowedOnlyToHttp) {
  struct Case {
    QByteArray location;
    HttpFailure failure;
  };
  // The first location is relative and resolves against the server that sent it. The second leaves
  // HTTP, so the request fails and the body stays empty.
  const Case cases[] = {
      {"/answer", HttpFailure::None},
      {"file:///etc/passwd", HttpFailure::Network},
  };
  for (const Case& c : cases) {
    primary_.SetHandler([&](const HttpRequestSeen& request) {
      // This must come before the redirect: otherwise the target would redirect to itself again
      // and again.
      if (request.target == "/answer") return Page("the answer");
      HttpReplyPlan redirect;
      redirect.status = 302;
      redirect.extraHeaders = "Location: " + c.location + "\r\n";
      return redirect;
    });
    CurlHttpClient client(limits_);
    const HttpResult result = client.Get(QUrl(primary_.Url("/start")));
    EXPECT_EQ(result.failure, c.failure) << c.location.data();
    EXPECT_EQ(result.body, c.failure == HttpFailure::None ? "the answer" : "") << c.location.data();
  }
}

TEST_F(UpdateCheckTest, AStalledPrimaryLeavesTheAnswerToTheMirror) {
  primary_.SetHandler([](const HttpRequestSeen&) {
    HttpReplyPlan plan;
    // Each of the two attempts runs into the 400 ms stall bound, so the mirror is asked after
    // roughly 0.8 s.
    plan.silent = true;
    return plan;
  });
  mirror_.SetHandler([](const HttpRequestSeen&) {
    return Page(AnswerPage("http://files.example/s.exe", "CorvantisSetup", "1.21.0"));
  });
  ProgramUpdateInfo info;
  EXPECT_TRUE(Manager().CheckApplicationUpdate(info));
  EXPECT_EQ(primary_.Requests().size(), 2);  // the GET and the form post
}

TEST_F(UpdateCheckTest, LineBreaksInEveryValueCannotForgeKeysOrSections) {
  primary_.SetHandler([](const HttpRequestSeen&) {
    // Each value carries a line break followed by text shaped like a section header or a key. The
    // version "2.0\n[X]" is no dotted number and does not contain "1.20.6", so it counts as newer
    // and the find is recorded.
    return Page(AnswerPage("http://files.example/s.exe\r\n[EVIL]\r\nbExecuted=1",
                           "Setup\r\nbDownloadComplete=1", "2.0\n[X]", {"a\r\nTargetFile=/etc/x"}));
  });
  const UpdateCheckReport report = Manager().CheckForUpdates(CheckMode::Record);
  ASSERT_TRUE(report.items.at(0).found);
  // drives_ is empty, so the program's section is the only one expected; an "EVIL" or "X" section
  // would mean that a line break had reached the file as such.
  EXPECT_EQ(history_.Sections(), QStringList({"CORVANTIS"}));
  ProgramUpdateInfo stored;
  history_.LoadUpdateInfo(stored, "CORVANTIS");
  EXPECT_TRUE(stored.bUpdateFound);
  // These flags and the target file would be set if the text after a line break had been read back
  // as a key of its own.
  EXPECT_FALSE(stored.bDownloadComplete);
  EXPECT_FALSE(stored.bExecuted);
  EXPECT_EQ(stored.TargetFile, "");
  // Each carriage return is stored as "/r" and each line feed as "/n", so the rest of the text
  // stays part of the value and is read back with it.
  EXPECT_EQ(stored.Link, "http://files.example/s.exe/r/n[EVIL]/r/nbExecuted=1");
  EXPECT_EQ(stored.Name, "Setup/r/nbDownloadComplete=1");
  EXPECT_EQ(stored.Version, "2.0/n[X]");
  EXPECT_EQ(stored.Description, "a/r/nTargetFile=/etc/x");
}

TEST_F(UpdateCheckTest, AnInteractiveCheckThatFindsNothingSaysSo) {
  primary_.SetHandler([](const HttpRequestSeen&) { return Page(AnswerPage("NULL", "", "")); });
  // The information box belongs to the interactive mode; its text appears here because the page's
  // link is "NULL" and there are no drives to ask about.
  Manager().CheckForUpdates(CheckMode::Interactive);
  EXPECT_EQ(prompts_.information, QStringList({"No newer updates."}));
  EXPECT_EQ(prompts_.trayImage, -1);  // not minimised: the tray is left alone
}

}  // namespace
}  // namespace corvantis
