#include "app/window_display.h"

namespace corvantis {

// Every interactive Windows session has a desktop; the guard covers the rest.
QString MissingDisplayReason() { return QString(); }

}  // namespace corvantis
