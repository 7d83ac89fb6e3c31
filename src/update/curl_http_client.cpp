#include "update/curl_http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace corvantis {
namespace {

// How long one wait for the sockets lasts before the bounds, the cancel check
// and the caller's events are looked at again.
constexpr int kPollMs = 10;
// The read buffer: the most bytes one callback receives at a time.
constexpr long kReadBufferBytes = 16 * 1024;

void InitialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResult BusyResult() {
  HttpResult result;
  result.failure = HttpFailure::Busy;
  result.reason = QStringLiteral("another request is running");
  return result;
}

QString Seconds(int ms) {
  return QString::number(ms / 1000.0);
}

}  // namespace

struct CurlHttpClient::Job {
  bool post = false;
  int totalMs = 0;
  qint64 limit = 0;
  bool strictLength = false;  // the body must have the announced length
  const HttpSink* sink = nullptr;
  const HttpProgress* progress = nullptr;

  HttpResult result;
  Counters* counters = nullptr;
  QElapsedTimer sinceByte;
  bool sent = false;  // a connection stands and the request goes out
  bool anyByte = false;

  // The first failure wins; the transfer is stopped by the callback that sees it.
  void Fail(HttpFailure failure, QString reason) {
    if (result.failure != HttpFailure::None) return;
    result.failure = failure;
    result.reason = std::move(reason);
  }
  bool Failed() const { return result.failure != HttpFailure::None; }
  void Arrived() {
    anyByte = true;
    sinceByte.restart();
  }

  // One header line of an answer (a redirect's included).
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    const size_t bytes = size * count;
    if (job.Failed()) return 0;
    job.Arrived();
    job.counters->headerBytes += static_cast<std::int64_t>(bytes);
    if (job.counters->headerBytes > kMaxHttpHeaderBytes) {
      job.Fail(HttpFailure::TooLarge,
               QStringLiteral("the server sent more than %1 bytes of header lines")
                   .arg(kMaxHttpHeaderBytes));
      return 0;
    }
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
      // A new answer: what an earlier one (a redirect) announced no longer counts.
      job.result.announced = -1;
      job.result.status = line.split(' ').value(1).toInt();
    } else if (line.toLower().startsWith("content-length:")) {
      bool known = false;
      const qint64 length = line.mid(15).trimmed().toLongLong(&known);
      job.result.announced = known && length >= 0 ? length : -1;
      if (job.result.announced > job.limit) {
        job.Fail(HttpFailure::TooLarge,
                 QStringLiteral("the server announced %1 bytes, more than the limit of %2")
                     .arg(job.result.announced)
                     .arg(job.limit));
        return 0;
      }
    }
    return bytes;
  }

  // Bytes of the body as they arrive, at most kReadBufferBytes at a time.
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    Job& job = *static_cast<Job*>(user);
    const size_t bytes = size * count;
    if (job.Failed()) return 0;
    job.Arrived();
    const qint64 received = job.result.received + static_cast<qint64>(bytes);
    if (received > job.limit) {
      job.Fail(HttpFailure::TooLarge,
               QStringLiteral("the answer is longer than the limit of %1 bytes").arg(job.limit));
      return 0;
    }
    if (job.strictLength && job.result.announced >= 0 && received > job.result.announced) {
      job.Fail(HttpFailure::LongerThanAnnounced,
               QStringLiteral("the server sent more than the %1 bytes it announced")
                   .arg(job.result.announced));
      return 0;
    }
    job.result.received = received;
    if (job.sink != nullptr) {
      job.counters->peakHeldBytes =
          std::max(job.counters->peakHeldBytes, static_cast<std::int64_t>(bytes));
      if (!(*job.sink)(QByteArray(data, static_cast<qsizetype>(bytes)))) {
        job.Fail(HttpFailure::WriteFailed, QStringLiteral("the file could not be written"));
        return 0;
      }
    } else {
      job.result.body.append(data, static_cast<qsizetype>(bytes));
      job.counters->peakHeldBytes =
          std::max(job.counters->peakHeldBytes, static_cast<std::int64_t>(job.result.body.size()));
    }
    return bytes;
  }

  static int OnConnected(void* user, char*, char*, int, int) {
    static_cast<Job*>(user)->sent = true;
    return CURL_PREREQFUNC_OK;
  }

  // Asked by libcurl while the transfer runs, also when no byte arrives: a
  // failure seen elsewhere ends it here.
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Job*>(user)->Failed() ? 1 : 0;
  }
};

CurlHttpClient::CurlHttpClient(HttpLimits limits) : limits_(limits) {
  InitialiseCurl();
}

CurlHttpClient::~CurlHttpClient() = default;

HttpResult CurlHttpClient::Get(const QUrl& url) {
  if (busy_) return BusyResult();
  Job job;
  job.totalMs = limits_.pageTotalMs;
  job.limit = limits_.maxPageBytes;
  return Run(url, job);
}

HttpResult CurlHttpClient::PostEmptyForm(const QUrl& url) {
  if (busy_) return BusyResult();
  Job job;
  job.post = true;
  job.totalMs = limits_.postTotalMs;
  job.limit = limits_.maxPageBytes;
  return Run(url, job);
}

HttpResult CurlHttpClient::Download(const QUrl& url, const HttpSink& sink,
                                    const HttpProgress& progress) {
  if (busy_) return BusyResult();
  Job job;
  job.totalMs = limits_.downloadTotalMs;
  job.limit = limits_.maxDownloadBytes;
  job.strictLength = true;
  job.sink = &sink;
  job.progress = &progress;
  return Run(url, job);
}

HttpResult CurlHttpClient::Run(const QUrl& url, Job& job) {
  busy_ = true;
  counters_ = {};
  job.counters = &counters_;
  HttpResult& result = job.result;

  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (easy == nullptr || multi == nullptr) {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
    busy_ = false;
    result.failure = HttpFailure::Network;
    result.reason = QStringLiteral("the HTTP library could not be started");
    return result;
  }
  char errorText[CURL_ERROR_SIZE] = {};
  const QByteArray address = url.toEncoded();
  const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
  curl_slist* headers = nullptr;
  if (job.post) {
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
  } else if (job.sink == nullptr) {
    headers = curl_slist_append(headers, "Accept: text/html, */*");
  }
  curl_easy_setopt(easy, CURLOPT_URL, address.constData());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects only to http(s), and from https never down to plain http.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(limits_.maxRedirects));
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (job.post) {
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "WebPost");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
  }
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReadBufferBytes);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Job::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &job);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Job::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Job::OnConnected);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, &job);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Job::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &job);
  // libcurl's own bounds behind ours: the announced size, the connection, the
  // whole request (a little later than ours, so that ours gives the reason).
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.limit));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectMs));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(job.totalMs) + 1000L);
  curl_multi_add_handle(multi, easy);

  QElapsedTimer sinceStart;
  sinceStart.start();
  job.sinceByte.start();
  qint64 reported = -1;
  int running = 1;
  while (true) {
    curl_multi_perform(multi, &running);
    if (job.Failed() || running == 0) break;
    if (job.progress != nullptr && *job.progress && result.received != reported) {
      reported = result.received;
      (*job.progress)(result.received, result.announced);
    }
    if (cancelled_ && cancelled_()) {
      job.Fail(HttpFailure::Cancelled, QStringLiteral("cancelled"));
    } else if (!job.sent && sinceStart.elapsed() > limits_.connectMs) {
      job.Fail(HttpFailure::ConnectTimeout,
               QStringLiteral("no connection within %1 s").arg(Seconds(limits_.connectMs)));
    } else if (job.sinceByte.elapsed() > limits_.stallMs) {
      job.Fail(HttpFailure::Stalled,
               QStringLiteral("the server sent nothing for %1 s").arg(Seconds(limits_.stallMs)));
    } else if (sinceStart.elapsed() > job.totalMs) {
      job.Fail(HttpFailure::TotalTimeout,
               QStringLiteral("the request took longer than %1 s").arg(Seconds(job.totalMs)));
    }
    if (job.Failed()) break;
    curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
  }

  // The transfer's own end, when it ended by itself.
  CURLcode code = CURLE_OK;
  bool ended = false;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
      code = message->data.result;
      ended = true;
    }
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status > 0) result.status = static_cast<int>(status);
  // Removing the handle and cleaning it up closes its connection at once,
  // whatever the server still sends.
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);
  curl_slist_free_all(headers);

  if (!job.Failed() && ended && code != CURLE_OK) {
    const QString detail = errorText[0] != '\0' ? QString::fromLocal8Bit(errorText)
                                                : QString::fromLatin1(curl_easy_strerror(code));
    if (code == CURLE_PARTIAL_FILE && result.announced >= 0) {
      job.Fail(job.strictLength ? HttpFailure::ShorterThanAnnounced : HttpFailure::Network,
               QStringLiteral("the transfer ended after %1 of the %2 bytes announced")
                   .arg(result.received)
                   .arg(result.announced));
    } else if (code == CURLE_FILESIZE_EXCEEDED) {
      job.Fail(HttpFailure::TooLarge,
               QStringLiteral("the answer is longer than the limit of %1 bytes").arg(job.limit));
    } else if (code == CURLE_OPERATION_TIMEDOUT && !job.sent) {
      job.Fail(HttpFailure::ConnectTimeout,
               QStringLiteral("no connection within %1 s").arg(Seconds(limits_.connectMs)));
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      job.Fail(HttpFailure::TotalTimeout,
               QStringLiteral("the request took longer than %1 s").arg(Seconds(job.totalMs)));
    } else {
      job.Fail(HttpFailure::Network, detail);
    }
  }
  if (!job.Failed() && job.strictLength && result.announced >= 0 &&
      result.received < result.announced) {
    job.Fail(HttpFailure::ShorterThanAnnounced,
             QStringLiteral("the transfer ended after %1 of the %2 bytes announced")
                 .arg(result.received)
                 .arg(result.announced));
  }
  if (!job.Failed() && result.status >= 400) {
    job.Fail(HttpFailure::Network,
             QStringLiteral("the server answered with status %1").arg(result.status));
  }
  if (!job.Failed() && job.progress != nullptr && *job.progress && result.received != reported) {
    (*job.progress)(result.received, result.announced);
  }
  if (!result.ok()) result.body.clear();
  busy_ = false;
  return result;
}

HttpClientFactory CurlHttpClientFactory(HttpLimits limits) {
  return [limits] { return std::make_unique<CurlHttpClient>(limits); };
}

}  // namespace corvantis
