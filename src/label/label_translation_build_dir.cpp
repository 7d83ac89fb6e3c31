#include "label/label_translation_dir.h"

namespace corvantis {

const char* BuildTreeTranslationDirectory() {
  return CORVANTIS_BUILD_TRANSLATIONS_DIR;
}

}  // namespace corvantis
