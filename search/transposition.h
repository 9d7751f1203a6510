// The transposition table: two-entry buckets addressed by the position key.
#pragma once

#include <cstdint>

#include "board/position.h"

struct TtEntry {
  uint32_t lock;  // low half of the key
  uint16_t check; // upper 16 bits of the high half
  int16_t score;
  uint8_t bound; // 1 upper, 2 lower, 3 exact
  uint8_t depth; // half plies plus one; 0 for a leaf entry
  int32_t move;
  uint8_t age;
  uint8_t threat;
};
static_assert(sizeof(TtEntry) == 20);

constexpr int TtMiss = -21000;
constexpr int TT_UPPER = 1;
constexpr int TT_LOWER = 2;
constexpr int TT_EXACT = 3;

// Allocated by SizeHashTables (search/hash_tables.h).
extern TtEntry* TranspositionTable;
extern uint32_t TtEntryCount;
// Age stamp of the entries, kept across searches; other generations are stale.
extern int SearchGeneration;

int TtProbe(HashKey key, int alpha, int beta, int required, int* threat, int* nullAdvice,
            int* move);
void TtStore(HashKey key, int score, int alpha, int beta, int storedDepth, int move, int threat);
int TtHashMove(HashKey key);

// Starts fetching the key's bucket into the cache ahead of a probe.
inline void TtPrefetch(HashKey key) {
  __builtin_prefetch(TranspositionTable + ((key.hi & (TtEntryCount - 1)) & ~1u));
}
void TtStorePvMove(HashKey key, int move);
