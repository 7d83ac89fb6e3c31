/*
 * Runs one HTTP request at a time on Qt's network access manager and returns only when it has
 * ended. Get, PostEmptyForm and Download each refuse while busy_ is set, fill a Job with the time
 * and size bounds of their kind, start the reply and hand both to Run. Run spins a local event
 * loop in which signals deliver the bytes and a timer checks the time bounds; the first failure is
 * kept in the result, beside the status and byte counts.
 */
#include "update/qt_http_client.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace corvantis {
namespace {

// How often a running request looks at its bounds and the cancel check.
constexpr int kTickMs = 50;

HttpResult BusyResult() {
  HttpResult result;
  result.failure = HttpFailure::Busy;
  result.reason = QStringLiteral("another request is running");
  return result;
}

}  // namespace

QtHttpClient::QtHttpClient(HttpLimits limits) : limits_(limits) {
  // Redirects are followed, but not from https to http.
  manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QNetworkRequest QtHttpClient::Request(const QUrl& url) const {
  QNetworkRequest request(url);
  request.setMaximumRedirectsAllowed(limits_.maxRedirects);
  // Our own bounds below are the ones that count; Qt's transfer timeout stays off.
  request.setTransferTimeout(0);
  return request;
}

HttpResult QtHttpClient::Get(const QUrl& url) {
  // Tested before the manager is called: Run receives a reply that has already been started, so
  // refusing there would leave a request under way.
  if (busy_) return BusyResult();
  QNetworkRequest request = Request(url);
  request.setRawHeader("Accept", "text/html, */*");
  Job job;
  job.totalMs = limits_.pageTotalMs;
  job.limit = limits_.maxPageBytes;
  return Run(manager_.get(request), job);
}

HttpResult QtHttpClient::PostEmptyForm(const QUrl& url) {
  if (busy_) return BusyResult();
  QNetworkRequest request = Request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("WebPost"));
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QStringLiteral("application/x-www-form-urlencoded"));
  Job job;
  job.totalMs = limits_.postTotalMs;
  job.limit = limits_.maxPageBytes;
  return Run(manager_.post(request, QByteArray()), job);
}

HttpResult QtHttpClient::Download(const QUrl& url, const HttpSink& sink,
                                  const HttpProgress& progress) {
  if (busy_) return BusyResult();
  Job job;
  job.totalMs = limits_.downloadTotalMs;
  job.limit = limits_.maxDownloadBytes;
  job.strictLength = true;
  // Plain pointers to the caller's objects are enough, as Run returns only after the transfer has
  // ended.
  job.sink = &sink;
  job.progress = &progress;
  return Run(manager_.get(Request(url)), job);
}

HttpResult QtHttpClient::Run(QNetworkReply* reply, const Job& job) {
  busy_ = true;
  HttpResult result;
  QEventLoop loop;
  QElapsedTimer sinceStart;
  QElapsedTimer sinceByte;
  sinceStart.start();
  sinceByte.start();
  bool sent = false;

  // The first failure wins; the reply is aborted and its own error ignored.
  const auto fail = [&](HttpFailure failure, QString reason) {
    // The failure is set before abort(), which emits finished() and so quits the loop; whatever
    // reaches fail() after that returns here.
    if (result.failure != HttpFailure::None) return;
    result.failure = failure;
    result.reason = std::move(reason);
    if (!reply->isFinished()) reply->abort();
  };
  const auto readAnnounced = [&] {
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    result.announced = known ? length : -1;
    if (result.announced > job.limit) {
      fail(HttpFailure::TooLarge, QStringLiteral("the server announced %1 bytes, more than the "
                                                 "limit of %2")
                                      .arg(result.announced)
                                      .arg(job.limit));
    }
  };
  const auto drain = [&] {
    if (result.failure != HttpFailure::None) return;
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) return;
    // Only a non-empty chunk or new headers restart the stall clock, so an answer that trickles
    // steadily is ended by totalMs, not stallMs.
    sinceByte.restart();
    result.received += chunk.size();
    // A body of exactly the limit passes: with the default page limit of 1 MiB, 1048576 bytes are
    // accepted, and one more fails the request before its chunk is stored.
    if (result.received > job.limit) {
      fail(HttpFailure::TooLarge,
           QStringLiteral("the answer is longer than the limit of %1 bytes").arg(job.limit));
      return;
    }
    if (job.strictLength && result.announced >= 0 && result.received > result.announced) {
      fail(HttpFailure::LongerThanAnnounced,
           QStringLiteral("the server sent more than the %1 bytes it announced")
               .arg(result.announced));
      return;
    }
    if (job.sink != nullptr) {
      if (!(*job.sink)(chunk)) {
        fail(HttpFailure::WriteFailed, QStringLiteral("the file could not be written"));
        return;
      }
    } else {
      result.body += chunk;
    }
    if (job.progress != nullptr && *job.progress) (*job.progress)(result.received, result.announced);
  };

  QObject::connect(reply, &QNetworkReply::requestSent, &loop, [&] { sent = true; });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    sinceByte.restart();
    readAnnounced();
  });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer tick;
  tick.setInterval(kTickMs);
  // At most one failure is raised per tick, and cancelling wins over an expired bound. With the
  // default stallMs of 30000, a silent server is given up at the first tick after 30 s.
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (cancelled_ && cancelled_()) {
      fail(HttpFailure::Cancelled, QStringLiteral("cancelled"));
    } else if (!sent && sinceStart.elapsed() > limits_.connectMs) {
      fail(HttpFailure::ConnectTimeout,
           QStringLiteral("no connection within %1 s").arg(limits_.connectMs / 1000.0));
    } else if (sinceByte.elapsed() > limits_.stallMs) {
      fail(HttpFailure::Stalled,
           QStringLiteral("the server sent nothing for %1 s").arg(limits_.stallMs / 1000.0));
    } else if (sinceStart.elapsed() > job.totalMs) {
      fail(HttpFailure::TotalTimeout,
           QStringLiteral("the request took longer than %1 s").arg(job.totalMs / 1000.0));
    }
  });
  tick.start();
  // A finished reply does not emit finished() again, and fail() does not abort one, so nothing
  // would quit the loop if it were entered then.
  if (!reply->isFinished()) loop.exec();
  tick.stop();

  // Picks up bytes still buffered when the reply finished; after a failure it does nothing.
  drain();
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Tested before the reply's own error, so a download cut off at 600 of 1000 announced bytes is
  // reported as ShorterThanAnnounced, not as Network.
  if (result.failure == HttpFailure::None && job.strictLength && result.announced >= 0 &&
      result.received < result.announced) {
    result.failure = HttpFailure::ShorterThanAnnounced;
    result.reason = QStringLiteral("the transfer ended after %1 of the %2 bytes announced")
                        .arg(result.received)
                        .arg(result.announced);
  }
  if (result.failure == HttpFailure::None && result.status >= 400) {
    result.failure = HttpFailure::Network;
    result.reason = QStringLiteral("the server answered with status %1").arg(result.status);
  }
  if (result.failure == HttpFailure::None && reply->error() != QNetworkReply::NoError) {
    result.failure = HttpFailure::Network;
    result.reason = reply->errorString();
  }
  // A failed page request returns no partial body, though status, received and announced keep
  // their values.
  if (!result.ok()) result.body.clear();
  delete reply;
  busy_ = false;
  return result;
}

HttpClientFactory QtHttpClientFactory(HttpLimits limits) {
  return [limits] { return std::make_unique<QtHttpClient>(limits); };
}

}  // namespace corvantis
