#pragma once

#include "update/http_client.h"

// The entry of the module corvantis-http: a new HTTP client on libcurl with the
// given bounds, owned by the caller. The module is loaded by the window program
// when it makes its first HTTP client.
#define CORVANTIS_HTTP_MODULE_ENTRY "CorvantisMakeHttpClient"
extern "C" {
using CorvantisMakeHttpClientFunction = corvantis::HttpClient* (*)(const corvantis::HttpLimits*);
}
