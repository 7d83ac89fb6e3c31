#include "app/system_texts.h"

namespace corvantis {

QString AutoRunOptionText() { return QStringLiteral("Run when Windows starts"); }

}  // namespace corvantis
