// The system's millisecond tick counter: GetTickCount on Windows, a monotonic
// clock elsewhere. It wraps at 2^32 like the Windows counter.
#pragma once

#include <cstdint>

uint32_t MillisecondTicks();
