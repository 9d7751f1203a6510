// Sizing of the transposition table and the pawn table from the host's
// allowance, and their release.
#pragma once

#include <cstdint>

// Both entry counts for an allowance of `megabytes`, clamped to 1..4294.
void HashTableSizes(int megabytes, uint32_t& pawnEntries, uint32_t& ttEntries);

// Sizes, then frees and allocates both tables zero-filled (rebuilding the hash
// keys first). TtEntryCount and PawnEntryCount give what was granted.
void SizeHashTables(int megabytes);
void AllocHashTables();
void FreeHashTables();
