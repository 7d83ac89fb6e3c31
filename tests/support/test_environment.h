#pragma once

#include <string>

namespace corvantis::testing {

// Sets or removes one of this process's environment variables.
// Platform code: test_environment_linux.cpp, test_environment_win.cpp.
void SetTestEnvironment(const std::string& name, const std::string& value);
void ClearTestEnvironment(const std::string& name);

}  // namespace corvantis::testing
