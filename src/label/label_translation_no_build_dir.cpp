// Linked straight into the installed programs, so the linker never takes the
// build tree's folder from corvantis_label_texts_build_dir.
#include "label/label_translation_dir.h"

namespace corvantis {

const char* BuildTreeTranslationDirectory() {
  return "";
}

}  // namespace corvantis
