// The window's HTTP client comes from a module loaded on the first request.
#include <gtest/gtest.h>

#include "app/http_module.h"
#include "support/loopback_http_server.h"

namespace corvantis {
namespace {

using testing::HttpReplyPlan;
using testing::HttpRequestSeen;
using testing::LoopbackHttpServer;

TEST(HttpModuleTest, TheModuleAnswersAndAMissingOneFailsEveryRequestSayingWhy) {
  LoopbackHttpServer server;
  server.SetHandler([](const HttpRequestSeen&) {
    HttpReplyPlan plan;
    plan.body = "<span>APP_LINK=NULL</span>";
    return plan;
  });
  HttpLimits limits;
  limits.connectMs = 2000;
  const HttpClientFactory module = ModuleHttpClientFactory(limits, {HTTP_MODULE_DIR});
  const HttpResult page = module()->Get(QUrl(server.Url("/FwUpdateManager/AppDownload.aspx")));
  EXPECT_TRUE(page.ok()) << page.reason.toStdString();
  EXPECT_EQ(page.body, "<span>APP_LINK=NULL</span>");

  const HttpClientFactory missing =
      ModuleHttpClientFactory(limits, {QStringLiteral("/nonexistent/corvantis")});
  const HttpResult failed = missing()->Get(QUrl(server.Url("/")));
  EXPECT_EQ(failed.failure, HttpFailure::Network);
  EXPECT_TRUE(failed.reason.startsWith("the network module could not be loaded ("))
      << failed.reason.toStdString();
  EXPECT_EQ(server.Requests().size(), 1);
}

}  // namespace
}  // namespace corvantis
