#pragma once

#include <filesystem>

namespace corvantis::virtualdrive {

// The ready-made descriptions of the source tree (data/virtual), searched last,
// or an empty path. Tests, benchmarks and the review tools built beside them
// get the source tree's folder (source_data_dir.cpp, from the library
// corvantis_virtual_source_data); the programs that are installed define this
// function themselves (no_source_data_dir.cpp) and so carry no path of the
// machine they were built on: they find their drives relative to their own
// folder alone.
std::filesystem::path SourceDataDirectory();

}  // namespace corvantis::virtualdrive
