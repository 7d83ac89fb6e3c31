#pragma once

namespace corvantis {

// The build tree's folder of label translations, searched last, or an empty
// text (plain characters, so that the installed programs' stand-in needs no
// library). Tests and review tools get the build tree's folder
// (label_translation_build_dir.cpp, from corvantis_label_texts_build_dir); the
// installed programs define this function themselves
// (label_translation_no_build_dir.cpp) and so carry no folder of the machine
// they were built on.
const char* BuildTreeTranslationDirectory();

}  // namespace corvantis
