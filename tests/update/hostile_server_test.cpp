// The HTTP client against servers that never end: header lines at 1 MB/s, a
// chunked page and a download without length as fast as the loopback carries
// them. Each request ends at its bound at once, holds no more than its bound in
// memory, and the next request (the mirror) works.
//
// No test here measures time closely: the bound checked is generous (20 s for
// a whole check whose requests end in well under a second each), only there
// to catch a client that waits for its longest bounds or never ends.
#include "update/curl_http_client.h"
#include "update/update_manager.h"

#include "support/hostile_http_server.h"
#include "support/loopback_http_server.h"
#include "update/recording_prompts.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>

namespace corvantis {
namespace {

using testing::HostileHttpServer;
using testing::HttpReplyPlan;
using testing::HttpRequestSeen;
using testing::LoopbackHttpServer;
using testing::RecordingPrompts;

constexpr qint64 kGenerousCheckMs = 20000;

// The most memory the process ever held, in bytes.
std::int64_t PeakResidentBytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return std::int64_t{usage.ru_maxrss} * 1024;
}

void Report(const char* what, const HostileHttpServer& server) {
  std::printf("[ measured ] %s: %d connections, %lld bytes in %.3f s (%.1f MB/s)\n", what,
              server.Connections(), static_cast<long long>(server.BytesSent()),
              server.SecondsSending(), server.MegabytesPerSecond());
}

HttpReplyPlan Answer() {
  HttpReplyPlan plan;
  plan.body =
      "<span>APP_LINK=http://files.example/s.exe</span><span>APP_NAME=CorvantisSetup"
      "</span><span>APP_VER=1.21.0</span>";
  return plan;
}

class HostileServerTest : public ::testing::Test {
 protected:
  HostileServerTest()
      : clock_(QDateTime(QDate(2010, 5, 3), QTime(14, 5, 7), Qt::UTC)),
        history_(HistoryFilePath(dir_.path()), clock_, TimeStampSeparators{}) {
    testing::TestCoreApplication();
    mirror_.SetHandler([](const HttpRequestSeen&) { return Answer(); });
  }

  QTemporaryDir dir_;
  ManualWallClock clock_;
  UpdateHistory history_;
  RecordingPrompts prompts_;
  LoopbackHttpServer mirror_;
};

// Header lines without end at 1 MB/s: each request to the primary ends when
// 64 KiB of them have come (about 0.07 s), and the mirror answers the check.
TEST_F(HostileServerTest, EndlessHeaderLinesLeaveTheMirrorUsable) {
  HostileHttpServer primary(HostileHttpServer::Mode::EndlessHeaders, 1'000'000);
  {
    CurlHttpClient client;
    const HttpResult result = client.Get(QUrl(primary.Url("/page")));
    EXPECT_EQ(result.failure, HttpFailure::TooLarge);
    EXPECT_EQ(result.reason, "the server sent more than 65536 bytes of header lines");
    EXPECT_GT(client.LastCounters().headerBytes, kMaxHttpHeaderBytes);
    EXPECT_LE(client.LastCounters().headerBytes, kMaxHttpHeaderBytes + 200);
  }
  UpdateManager manager(CurlHttpClientFactory(), prompts_, history_, dir_.path(), "1.20.6",
                        UpdateServers{primary.HostAndPort(), mirror_.HostAndPort()});
  QElapsedTimer elapsed;
  elapsed.start();
  ProgramUpdateInfo info;
  EXPECT_TRUE(manager.CheckApplicationUpdate(info));
  const qint64 ms = elapsed.elapsed();
  EXPECT_EQ(info.Version, "1.21.0");
  EXPECT_EQ(mirror_.Requests().size(), 1);
  EXPECT_EQ(primary.Connections(), 3);  // the GET above, then the check's GET and form post
  EXPECT_LT(ms, kGenerousCheckMs);
  std::printf("[ measured ] check with the endless-header primary: %lld ms\n",
              static_cast<long long>(ms));
  Report("endless header lines", primary);
}

// A chunked page without end, as fast as it goes: the request ends at the
// page limit (1 MiB), never holding more; then the mirror answers.
TEST_F(HostileServerTest, AnEndlessFastPageEndsAtItsLimit) {
  HostileHttpServer primary(HostileHttpServer::Mode::EndlessChunkedBody, 0);
  const std::int64_t peakBefore = PeakResidentBytes();
  {
    CurlHttpClient client;
    const HttpResult result = client.Get(QUrl(primary.Url("/page")));
    EXPECT_EQ(result.failure, HttpFailure::TooLarge);
    EXPECT_EQ(result.reason, "the answer is longer than the limit of 1048576 bytes");
    EXPECT_TRUE(result.body.isEmpty());
    EXPECT_LE(client.LastCounters().peakHeldBytes, HttpLimits{}.maxPageBytes);
  }
  UpdateManager manager(CurlHttpClientFactory(), prompts_, history_, dir_.path(), "1.20.6",
                        UpdateServers{primary.HostAndPort(), mirror_.HostAndPort()});
  QElapsedTimer elapsed;
  elapsed.start();
  ProgramUpdateInfo info;
  EXPECT_TRUE(manager.CheckApplicationUpdate(info));
  EXPECT_EQ(info.Version, "1.21.0");
  EXPECT_EQ(mirror_.Requests().size(), 1);
  EXPECT_LT(elapsed.elapsed(), kGenerousCheckMs);
  // With a wide margin: the program and the test hold far less than this more.
  EXPECT_LT(PeakResidentBytes() - peakBefore, std::int64_t{64} << 20);
  Report("endless chunked page", primary);
}

// A download without length, as fast as it goes: handed to the sink a read
// buffer at a time, it ends at the download limit (here 64 MiB).
TEST_F(HostileServerTest, AnEndlessFastDownloadIsHeldOneBufferAtATime) {
  HostileHttpServer server(HostileHttpServer::Mode::EndlessBody, 0);
  HttpLimits limits;
  limits.maxDownloadBytes = std::int64_t{64} << 20;
  CurlHttpClient client(limits);
  std::int64_t sunk = 0;
  const std::int64_t peakBefore = PeakResidentBytes();
  const HttpResult result = client.Download(QUrl(server.Url("/file")),
                                            [&](const QByteArray& chunk) {
                                              sunk += chunk.size();
                                              return true;
                                            },
                                            {});
  EXPECT_EQ(result.failure, HttpFailure::TooLarge);
  EXPECT_EQ(result.reason, "the answer is longer than the limit of 67108864 bytes");
  EXPECT_LE(sunk, limits.maxDownloadBytes);
  EXPECT_GT(sunk, limits.maxDownloadBytes - 16 * 1024);
  EXPECT_LE(client.LastCounters().peakHeldBytes, 16 * 1024);
  EXPECT_LT(PeakResidentBytes() - peakBefore, std::int64_t{64} << 20);
  Report("endless download", server);

  // The next request of the same client works.
  LoopbackHttpServer healthy;
  healthy.SetHandler([](const HttpRequestSeen&) { return Answer(); });
  const HttpResult next = client.Get(QUrl(healthy.Url("/")));
  EXPECT_TRUE(next.ok()) << next.reason.toStdString();
  EXPECT_EQ(next.body, Answer().body);
}

// Header lines that come too slowly to fill 64 KiB and often enough never to
// stall: the request ends at its total bound.
TEST_F(HostileServerTest, SlowEndlessHeadersEndAtTheRequestsTimeBound) {
  HostileHttpServer primary(HostileHttpServer::Mode::EndlessHeaders, 20'000);
  HttpLimits limits;
  limits.pageTotalMs = 1000;
  CurlHttpClient client(limits);
  QElapsedTimer elapsed;
  elapsed.start();
  const HttpResult result = client.Get(QUrl(primary.Url("/page")));
  EXPECT_EQ(result.failure, HttpFailure::TotalTimeout);
  EXPECT_EQ(result.reason, "the request took longer than 1 s");
  EXPECT_LT(elapsed.elapsed(), kGenerousCheckMs);
  EXPECT_LT(client.LastCounters().headerBytes, kMaxHttpHeaderBytes);
}

}  // namespace
}  // namespace corvantis
