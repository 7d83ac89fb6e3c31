#include "app/http_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>
#include <optional>

#include "update/curl_http_module.h"

#ifndef CORVANTIS_MODULES_FROM_BIN
#define CORVANTIS_MODULES_FROM_BIN "../lib/corvantis"
#endif

namespace corvantis {
namespace {

// A client whose every request fails with the reason the module was not loaded.
class UnavailableHttpClient final : public HttpClient {
 public:
  explicit UnavailableHttpClient(QString reason) : reason_(std::move(reason)) {}
  HttpResult Get(const QUrl&) override { return Failure(); }
  HttpResult PostEmptyForm(const QUrl&) override { return Failure(); }
  HttpResult Download(const QUrl&, const HttpSink&, const HttpProgress&) override {
    return Failure();
  }
  void SetCancelCheck(std::function<bool()>) override {}

 private:
  HttpResult Failure() const {
    HttpResult result;
    result.failure = HttpFailure::Network;
    result.reason = reason_;
    return result;
  }
  QString reason_;
};

struct LoadedModule {
  CorvantisMakeHttpClientFunction make = nullptr;
  QString problem;
};

// Loads the module from the first of `folders` that has it; it stays loaded
// while the program runs.
LoadedModule Load(const QStringList& folders) {
  LoadedModule module;
  QStringList problems;
  for (const QString& folder : folders) {
    QLibrary library(QDir(folder).filePath(QStringLiteral("corvantis-http")));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
      problems << library.errorString();
      continue;
    }
    module.make = reinterpret_cast<CorvantisMakeHttpClientFunction>(
        library.resolve(CORVANTIS_HTTP_MODULE_ENTRY));
    if (module.make != nullptr) return module;
    problems << library.errorString();
  }
  module.problem = QStringLiteral("the network module could not be loaded (%1)")
                       .arg(problems.join(QStringLiteral("; ")));
  return module;
}

HttpClientFactory Factory(HttpLimits limits, std::function<const LoadedModule&()> module) {
  return [limits, module]() -> std::unique_ptr<HttpClient> {
    const LoadedModule& loaded = module();
    if (loaded.make == nullptr) return std::make_unique<UnavailableHttpClient>(loaded.problem);
    return std::unique_ptr<HttpClient>(loaded.make(&limits));
  };
}

}  // namespace

HttpClientFactory ModuleHttpClientFactory(HttpLimits limits) {
  return Factory(limits, []() -> const LoadedModule& {
    // Beside the program (the build tree), then the installed module folder.
    static const LoadedModule loaded = [] {
      const QDir programDir(QCoreApplication::applicationDirPath());
      return Load({programDir.path(),
                   programDir.filePath(QStringLiteral(CORVANTIS_MODULES_FROM_BIN))});
    }();
    return loaded;
  });
}

HttpClientFactory ModuleHttpClientFactory(HttpLimits limits, QStringList folders) {
  auto loaded = std::make_shared<std::optional<LoadedModule>>();
  return Factory(limits, [loaded, folders]() -> const LoadedModule& {
    if (!*loaded) *loaded = Load(folders);
    return **loaded;
  });
}

}  // namespace corvantis
