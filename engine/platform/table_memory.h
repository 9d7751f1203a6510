// Memory for the large tables that the search reads at random (the
// transposition and pawn tables): zero-filled, and on large pages where the
// system grants them without privileges, as most probes would otherwise also
// miss the TLB.
#pragma once

#include <cstddef>

// nullptr when the memory is not there.
void* AllocTableMemory(size_t bytes);
// The same memory untouched and not yet cleared, for a caller that clears
// it itself (on several threads, as the first touch of each page is most of
// the cost of a large table); nullptr when it is not there.
void* ReserveTableMemory(size_t bytes);
// Gives back memory of AllocTableMemory or ReserveTableMemory; nullptr is
// ignored.
void FreeTableMemory(void* memory);
