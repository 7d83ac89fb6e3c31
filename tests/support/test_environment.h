#pragma once

#include <string>

namespace corvantis::testing {

// Sets or removes one of this process's environment variables.
// Platform code: test_environment_linux.cpp, test_environment_win.cpp.
void SetTestEnvironment(const std::string& name, const std::string& value);
void ClearTestEnvironment(const std::string& name);

// The name of the system's null device ("/dev/null", "NUL"): a file name that
// is no regular file.
const char* NullDeviceName();

}  // namespace corvantis::testing
