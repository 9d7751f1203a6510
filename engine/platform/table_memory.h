// Memory for the large tables that the search reads at random (the
// transposition and pawn tables): zero-filled, and on large pages where the
// system grants them without privileges, as most probes would otherwise also
// miss the TLB.
#pragma once

#include <cstddef>

// nullptr when the memory is not there.
void* AllocTableMemory(size_t bytes);
// Gives back memory of AllocTableMemory; nullptr is ignored.
void FreeTableMemory(void* memory);
