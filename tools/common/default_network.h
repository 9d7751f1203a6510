// The network that `korvane` evaluates with unless told otherwise: the
// repository's tools/common/default.nnue, built into the program so that a
// fresh build plays with it and nothing is fetched.
#pragma once

#include <cstdint>
#include <span>

std::span<const uint8_t> DefaultNetworkFile();
// The name of the file it was built from, by which the tools show it.
const char* DefaultNetworkName();
