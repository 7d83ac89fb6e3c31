#pragma once

#include "update/http_client.h"

#include <QNetworkAccessManager>

namespace corvantis {

// HttpClient on Qt Network. One client serves one update check (or one tray
// download run); it keeps no state between requests but the connection cache.
class QtHttpClient final : public HttpClient {
 public:
  explicit QtHttpClient(HttpLimits limits = {});

  HttpResult Get(const QUrl& url) override;
  HttpResult PostEmptyForm(const QUrl& url) override;
  HttpResult Download(const QUrl& url, const HttpSink& sink, const HttpProgress& progress) override;
  void SetCancelCheck(std::function<bool()> cancelled) override { cancelled_ = std::move(cancelled); }

  const HttpLimits& limits() const { return limits_; }

 private:
  struct Job {
    int totalMs = 0;
    qint64 limit = 0;
    bool strictLength = false;  // the body must have the announced length
    const HttpSink* sink = nullptr;
    const HttpProgress* progress = nullptr;
  };
  QNetworkRequest Request(const QUrl& url) const;
  HttpResult Run(QNetworkReply* reply, const Job& job);

  HttpLimits limits_;
  QNetworkAccessManager manager_;
  std::function<bool()> cancelled_;
  bool busy_ = false;
};

// Default factory: a QtHttpClient with the default limits.
HttpClientFactory QtHttpClientFactory(HttpLimits limits = {});

}  // namespace corvantis
