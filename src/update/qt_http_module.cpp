// The module that carries the HTTP client on Qt Network for the window program.
#include "update/qt_http_module.h"

#include "update/qt_http_client.h"

extern "C" __attribute__((visibility("default"))) corvantis::HttpClient* CorvantisMakeQtHttpClient(
    const corvantis::HttpLimits* limits) {
  return new corvantis::QtHttpClient(*limits);
}
