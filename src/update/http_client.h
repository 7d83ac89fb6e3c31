#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

namespace corvantis {

// Bounds of every request. A request that breaks one fails; none waits forever.
struct HttpLimits {
  int connectMs = 5000;          // until the request has been sent
  int stallMs = 30000;           // longest time without a byte of the answer
  int pageTotalMs = 60000;       // a whole page request (GET)
  int postTotalMs = 180000;      // a whole form post
  int downloadTotalMs = 7200000;  // a whole file download (two hours)
  qint64 maxPageBytes = qint64(1) << 20;     // 1 MiB: a longer page is a server error
  qint64 maxDownloadBytes = qint64(4) << 30;  // 4 GiB
  int maxRedirects = 5;
};

// Why a request failed.
enum class HttpFailure : std::uint8_t {
  None,
  Network,              // refused, host not found, connection broken, HTTP error status
  ConnectTimeout,       // the request could not be sent within connectMs
  Stalled,              // no byte for stallMs
  TotalTimeout,         // the whole request took longer than its bound
  TooLarge,             // longer than the size limit
  LongerThanAnnounced,  // more bytes than the announced length
  ShorterThanAnnounced, // the answer ended before the announced length
  Cancelled,            // the cancel check said so
  WriteFailed,          // the sink refused the bytes
  Busy,                 // the client already runs a request
};

struct HttpResult {
  HttpFailure failure = HttpFailure::None;
  QString reason;         // the failure in words, empty on success
  int status = 0;         // HTTP status, 0 when none arrived
  QByteArray body;        // page requests only
  qint64 received = 0;    // bytes of the body that arrived
  qint64 announced = -1;  // Content-Length, -1 when not announced
  bool ok() const { return failure == HttpFailure::None; }
};

// Bytes of a download as they arrive; false stops the transfer (WriteFailed).
using HttpSink = std::function<bool(const QByteArray& chunk)>;
// Progress of a download: bytes so far and the announced size (-1 when unknown).
using HttpProgress = std::function<void(qint64 received, qint64 expected)>;

// The update manager's HTTP client. Every call waits for its end while the
// program's events are processed, so a window stays responsive; the caller
// keeps the controls that could start another request disabled. A call made
// while another runs fails with Busy.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // GET of a page (accepts "text/html, */*"); at most maxPageBytes.
  virtual HttpResult Get(const QUrl& url) = 0;
  // POST of an empty form (user agent "WebPost"); at most maxPageBytes.
  virtual HttpResult PostEmptyForm(const QUrl& url) = 0;
  // GET of a file into `sink`. Fails when the body is longer than announced,
  // ends before the announced length, or passes maxDownloadBytes.
  virtual HttpResult Download(const QUrl& url, const HttpSink& sink,
                              const HttpProgress& progress) = 0;
  // Asked several times a second during every request; true cancels it.
  virtual void SetCancelCheck(std::function<bool()> cancelled) = 0;
};

using HttpClientFactory = std::function<std::unique_ptr<HttpClient>()>;

}  // namespace corvantis
