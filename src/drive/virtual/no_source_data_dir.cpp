// Linked straight into the installed programs, so the linker never takes the
// source tree's folder from corvantis_virtual_source_data.
#include "drive/virtual/source_data_dir.h"

namespace corvantis::virtualdrive {

std::filesystem::path SourceDataDirectory() { return {}; }

}  // namespace corvantis::virtualdrive
