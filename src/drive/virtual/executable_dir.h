#pragma once

#include <filesystem>

namespace corvantis::virtualdrive {

// The folder of the running program, empty when the system does not tell.
std::filesystem::path ExecutableDirectory();

}  // namespace corvantis::virtualdrive
