#include <stdlib.h>

#include "support/test_environment.h"

namespace corvantis::testing {

void SetTestEnvironment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void ClearTestEnvironment(const std::string& name) {
  ::unsetenv(name.c_str());
}

const char* NullDeviceName() {
  return "/dev/null";
}

}  // namespace corvantis::testing
