/*
 * Wraps setenv, whose last argument makes it replace an existing value.
 */
#include "tools_platform/environment.h"

#include <stdlib.h>

void SetEnvironmentValue(const char* name, const std::string& value) {
  setenv(name, value.c_str(), 1);
}
