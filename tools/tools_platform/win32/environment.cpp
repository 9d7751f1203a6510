// Both the system's block, which the engine reads, and the C runtime's copy.
#include "tools_platform/environment.h"

#include <windows.h>

#include <stdlib.h>

void SetEnvironmentValue(const char* name, const std::string& value) {
  SetEnvironmentVariableA(name, value.c_str());
  _putenv_s(name, value.c_str());
}
