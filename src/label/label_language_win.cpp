#include "label/label_language.h"

#include <windows.h>

namespace corvantis {

int UserLanguageIdentifier() {
  return static_cast<int>(GetUserDefaultLangID());
}

}  // namespace corvantis
