// The transposition table and the pawn table, which share the host's memory
// allowance: their sizing, allocation and release.
#pragma once

#include <cstdint>

#include "eval/pawns.h"
#include "search/transposition.h"

struct HashTables {
  TranspositionTable transpositionTable;
  PawnTable pawnTable{};
};

// Both entry counts for an allowance of `megabytes`, clamped to 1..4294.
void HashTableSizes(int megabytes, uint32_t& pawnEntries, uint32_t& ttEntries);

// Sizes, then frees and allocates both tables zero-filled (rebuilding the hash
// keys first); the entry counts give what was granted.
void SizeHashTables(HashTables& tables, int megabytes);
void FreeHashTables(HashTables& tables);
