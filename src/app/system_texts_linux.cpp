#include "app/system_texts.h"

namespace corvantis {

// The desktop starts the entry in ~/.config/autostart when the user logs in.
QString AutoRunOptionText() { return QStringLiteral("Start Corvantis when I log in"); }

}  // namespace corvantis
