// The transposition table: two-entry buckets addressed by the position key,
// shared by every search thread.
#pragma once

#include <cstdint>

#include "board/position.h"

// 16 bytes, so that a two-entry bucket of 32 bytes never straddles two cache
// lines. The table is sized as if an entry took 20 bytes, the count the
// engine has always used; the memory it takes is less. Threads read and write
// each word whole (relaxed atomic accesses) and may interleave two writes of
// one entry: the key word is stored XORed with a mix of the data word, so an
// entry whose words come from different writes fails the key check.
struct TtEntry {
  uint64_t keyWord;  // age, threat, then the 48 key bits of lock and check
  uint64_t dataWord; // move, score, bound, depth
};
static_assert(sizeof(TtEntry) == 16);

// An entry's fields as stored.
struct TtFields {
  uint32_t lock;  // low half of the key
  uint16_t check; // upper 16 bits of the high half
  int16_t score;
  int32_t move;
  uint8_t bound; // 1 upper, 2 lower, 3 exact
  uint8_t depth; // half plies plus one; 0 for a leaf entry
  uint8_t age;
  uint8_t threat;
};

constexpr int TtMiss = -21000;
constexpr int TT_UPPER = 1;
constexpr int TT_LOWER = 2;
constexpr int TT_EXACT = 3;

// The table's memory (allocated by SizeHashTables, search/hash_tables.h) and
// the age stamp of its entries, kept across searches: entries of other
// generations are stale.
struct TranspositionTable {
  TtEntry* entries = nullptr;
  uint32_t entryCount = 0;
  int searchGeneration = 1;
};

int TtProbe(const TranspositionTable& tt, HashKey key, int alpha, int beta, int required,
            int* threat, int* nullAdvice, int* move);
void TtStore(TranspositionTable& tt, HashKey key, int score, int alpha, int beta, int storedDepth,
             int move, int threat);
int TtHashMove(const TranspositionTable& tt, HashKey key);

// Starts fetching the key's bucket into the cache ahead of a probe.
inline void TtPrefetch(const TranspositionTable& tt, HashKey key) {
  __builtin_prefetch(tt.entries + ((key.hi & (tt.entryCount - 1)) & ~1u));
}
void TtStorePvMove(TranspositionTable& tt, HashKey key, int move);
// Per mille of the first thousand entries written by the current search.
int TtHashFull(const TranspositionTable& tt);
// The fields of an entry, read whole.
TtFields TtReadEntry(const TtEntry& entry);
