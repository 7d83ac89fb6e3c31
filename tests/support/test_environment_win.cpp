#include <stdlib.h>

#include "support/test_environment.h"

namespace corvantis::testing {

// The run-time's copy of the environment (getenv reads it) and the system's
// (GetTempPath and the like read it) are both changed.
void SetTestEnvironment(const std::string& name, const std::string& value) {
  ::_putenv_s(name.c_str(), value.c_str());
}

void ClearTestEnvironment(const std::string& name) {
  ::_putenv_s(name.c_str(), "");
}

const char* NullDeviceName() {
  return "NUL";
}

}  // namespace corvantis::testing
