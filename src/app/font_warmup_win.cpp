#include "app/font_warmup.h"

namespace corvantis {

// Windows has its fonts loaded by the system already.
FontConfigWarmup::FontConfigWarmup() = default;
FontConfigWarmup::~FontConfigWarmup() = default;

}  // namespace corvantis
