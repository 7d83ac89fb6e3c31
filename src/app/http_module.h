#pragma once

#include "update/http_client.h"

#include <QStringList>

namespace corvantis {

// Makes the window's HTTP clients from the module corvantis-http (the client
// on libcurl), loaded when the first client is made: a start that
// never asks an update server does not load the network library. The module
// is looked for beside the program (the build tree) and in the installed
// module folder relative to it. Where it cannot be loaded, every request of
// the clients fails and says why.
HttpClientFactory ModuleHttpClientFactory(HttpLimits limits = {});
// The same with the module looked for in `folders` alone (tests).
HttpClientFactory ModuleHttpClientFactory(HttpLimits limits, QStringList folders);

}  // namespace corvantis
