// A new directory of our own under the system's temporary directory, named
// `stem` and a unique suffix; "" when none could be made.
#pragma once

#include <string>

std::string MakeTemporaryDirectory(const std::string& stem);
