#include "label/label_translation_dir.h"

namespace corvantis {

QString BuildTreeTranslationDirectory() {
  return QStringLiteral(CORVANTIS_BUILD_TRANSLATIONS_DIR);
}

}  // namespace corvantis
