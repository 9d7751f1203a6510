// The machine's memory, for the tools that size their work to it.
#pragma once

#include <cstdint>

// Bytes of physical memory; 0 when the system does not say.
uint64_t PhysicalMemoryBytes();
