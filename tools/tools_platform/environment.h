// Setting a variable of the process's environment, where the engine module
// (in the same process) reads it too.
#pragma once

#include <string>

void SetEnvironmentValue(const char* name, const std::string& value);
