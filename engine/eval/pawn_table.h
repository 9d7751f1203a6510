// Storage of the pawn-structure cache. Its size is decided together with the
// transposition table (search/hash_tables.h); the entries belong to the
// evaluation.
#pragma once

#include <cstdint>

#include "eval/pawns.h"

// Allocates `entries` zero-filled entries (a power of two); 0 on failure.
int AllocPawnTable(PawnTable& table, uint32_t entries);
void FreePawnTable(PawnTable& table);
