/*
 * Gives the path that the build puts into the CORVANTIS_SOURCE_VIRTUAL_DIR macro.
 */
#include "drive/virtual/source_data_dir.h"

namespace corvantis::virtualdrive {

std::filesystem::path SourceDataDirectory() { return CORVANTIS_SOURCE_VIRTUAL_DIR; }

}  // namespace corvantis::virtualdrive
