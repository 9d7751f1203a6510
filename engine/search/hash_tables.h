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
// keys first); the entry counts give what was granted. The memory is cleared
// by `threads` threads, the calling one among them: one starts none.
void SizeHashTables(HashTables& tables, int megabytes, int threads = 1);
void FreeHashTables(HashTables& tables);
// Zero-fills both tables with `threads` threads, the calling one among them,
// each its share of the memory: on fresh memory the first touch of each
// page costs far more than the writing, and spread over several threads it
// is over in a fraction of the time.
void ClearHashTables(HashTables& tables, int threads);
