// The module that carries the HTTP client on libcurl for the window program.
#include "update/curl_http_module.h"

#include "update/curl_http_client.h"

extern "C" __attribute__((visibility("default"))) corvantis::HttpClient* CorvantisMakeHttpClient(
    const corvantis::HttpLimits* limits) {
  return new corvantis::CurlHttpClient(*limits);
}
