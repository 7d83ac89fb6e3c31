#pragma once

#include "update/http_client.h"

#include <cstdint>

namespace corvantis {

// The most bytes of header lines one request may receive (every answer of its
// redirects together): real update servers send about one kilobyte.
inline constexpr std::int64_t kMaxHttpHeaderBytes = 64 * 1024;

// HttpClient on libcurl. Every bound is checked where the bytes arrive, in the
// callbacks that receive them: a page holds at most its limit in memory, a
// download is handed to its sink a read buffer at a time, header lines stop at
// kMaxHttpHeaderBytes, and a transfer that breaks a bound is removed at once,
// its connection closed, so the next request starts afresh whatever the
// server still sends. While a request runs, the caller's events are processed
// about every 10 ms.
class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpLimits limits = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpResult Get(const QUrl& url) override;
  HttpResult PostEmptyForm(const QUrl& url) override;
  HttpResult Download(const QUrl& url, const HttpSink& sink, const HttpProgress& progress) override;
  void SetCancelCheck(std::function<bool()> cancelled) override {
    cancelled_ = std::move(cancelled);
  }

  const HttpLimits& limits() const { return limits_; }

  // What the last request received and held, for tests and measurements: the
  // bytes of header lines, and the most body bytes held in memory at once (the
  // page, or the chunk on its way to the sink).
  struct Counters {
    std::int64_t headerBytes = 0;
    std::int64_t peakHeldBytes = 0;
  };
  const Counters& LastCounters() const { return counters_; }

 private:
  struct Job;
  HttpResult Run(const QUrl& url, Job& job);

  HttpLimits limits_;
  std::function<bool()> cancelled_;
  Counters counters_;
  bool busy_ = false;
};

// Default factory: a CurlHttpClient with the given limits.
HttpClientFactory CurlHttpClientFactory(HttpLimits limits = {});

}  // namespace corvantis
