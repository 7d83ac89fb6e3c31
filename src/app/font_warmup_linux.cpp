#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "app/font_warmup.h"

namespace corvantis {

FontConfigWarmup::FontConfigWarmup() {
  if (std::getenv("CORVANTIS_NO_FONT_WARMUP") != nullptr) return;
  // FcInit loads the configuration once per process and is safe to call from
  // several threads; Qt's own call later finds it loaded.
  thread_ = std::thread([] { FcInit(); });
}

FontConfigWarmup::~FontConfigWarmup() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace corvantis
