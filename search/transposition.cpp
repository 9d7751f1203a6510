/*
 * Keeps search results in two-entry buckets, matched by the low half of the key and 16 bits of the
 * high half. TtStore reduces a score to a bound that fits 16 bits and picks the slot by
 * generation, depth and bound. TtProbe returns a score only when its depth and bound settle the
 * window; otherwise a match still supplies its move and threat.
 */
#include "search/transposition.h"

#include <algorithm>

namespace {

constexpr int TtScoreLimit = 32000;
// Planted moves carry this score, which any probe reads as a miss.
constexpr int16_t PlantedScore = TtMiss;
// A search this many half plies shallower still advises against a null move.
constexpr int NullAdviceSlack = 8;

inline uint16_t CheckOf(HashKey key) {
  return static_cast<uint16_t>(key.hi >> 16);
}

inline TtEntry* BucketOf(const TranspositionTable& tt, HashKey key) {
  // The mask needs a power-of-two entryCount, and clearing the low bit lands on a bucket's first
  // entry: with 8 entries, a high half of 13 gives 5, then 4, so the bucket is entries 4 and 5.
  return tt.entries + ((key.hi & (tt.entryCount - 1)) & ~1u);
}

inline bool Matches(const TtEntry& e, HashKey key) {
  return e.lock == key.lo && e.check == CheckOf(key);
}

inline TtEntry* FindEntry(const TranspositionTable& tt, HashKey key) {
  TtEntry* bucket = BucketOf(tt, key);
  if (Matches(bucket[0], key)) return &bucket[0];
  if (Matches(bucket[1], key)) return &bucket[1];
  return nullptr;
}

} // namespace

int TtProbe(const TranspositionTable& tt, HashKey key, int alpha, int beta, int required,
            int* threat, int* nullAdvice, int* move) {
  const TtEntry* e = FindEntry(tt, key);
  if (!e) {
    *move = 0;
    return TtMiss;
  }
  // nullAdvice is only ever cleared here, so the caller must set it beforehand; threat is likewise
  // left untouched on a miss.
  if (e->depth >= required - NullAdviceSlack && (e->bound == TT_UPPER || e->bound == TT_EXACT) &&
      e->score < beta)
    *nullAdvice = 0;
  *threat = e->threat;
  *move = e->move;
  if (e->depth >= required) {
    if (e->bound == TT_EXACT) return e->score;
    if (e->bound == TT_UPPER && e->score <= alpha) return e->score;
    if (e->bound == TT_LOWER && e->score >= beta) return e->score;
  }
  return TtMiss;
}

void TtStore(TranspositionTable& tt, HashKey key, int score, int alpha, int beta, int storedDepth,
             int move, int threat) {
  int bound, value;
  if (score >= beta) {
    bound = TT_LOWER;
    // The window's edge is stored, not the score beyond it: a score of 80 with beta 35 becomes a
    // lower bound of 35.
    value = beta;
  } else if (score <= alpha) {
    bound = TT_UPPER;
    value = alpha;
  } else {
    bound = TT_EXACT;
    value = score;
  }
  // Mate and tablebase scores do not fit: keep them as bounds at the limit.
  if (value >= TtScoreLimit) {
    // An upper bound above the limit cannot be lowered to it, since the true score may lie higher;
    // nothing is stored.
    if (bound == TT_UPPER) return;
    bound = TT_LOWER;
    value = TtScoreLimit;
  } else if (value <= -TtScoreLimit) {
    if (bound == TT_LOWER) return;
    bound = TT_UPPER;
    value = -TtScoreLimit;
  }

  const int generation = tt.searchGeneration;
  TtEntry* bucket = BucketOf(tt, key);
  TtEntry& e0 = bucket[0];
  const bool replaceFirst =
      e0.age != generation || e0.depth < storedDepth ||
      (e0.depth == storedDepth &&
       ((e0.bound == TT_UPPER && bound == TT_UPPER && e0.score > value) ||
        (e0.bound == TT_LOWER && bound == TT_LOWER && e0.score < value) || bound == TT_EXACT));
  TtEntry* slot;
  if (replaceFirst) {
    // A position of this search keeps its place in the second slot.
    if (!Matches(e0, key) && e0.age == generation) bucket[1] = e0;
    slot = &e0;
  } else {
    // The first slot already holds a preferred entry for this position, so a second copy is not
    // made.
    if (Matches(e0, key)) return;
    slot = &bucket[1];
  }
  slot->lock = key.lo;
  slot->check = CheckOf(key);
  slot->score = static_cast<int16_t>(value);
  slot->bound = static_cast<uint8_t>(bound);
  slot->depth = static_cast<uint8_t>(storedDepth);
  slot->move = move;
  slot->age = static_cast<uint8_t>(generation);
  slot->threat = static_cast<uint8_t>(threat);
}

int TtHashMove(const TranspositionTable& tt, HashKey key) {
  const TtEntry* e = FindEntry(tt, key);
  return e ? e->move : 0;
}

void TtStorePvMove(TranspositionTable& tt, HashKey key, int move) {
  // Lookups try the first slot before the second, so the planted move wins over an entry for the
  // same key there.
  TtEntry& e0 = BucketOf(tt, key)[0];
  e0.lock = key.lo;
  e0.check = CheckOf(key);
  e0.move = move;
  e0.score = PlantedScore;
}

int TtHashFull(const TranspositionTable& tt) {
  constexpr uint32_t Sample = 1000;
  const uint32_t count = std::min(Sample, tt.entryCount);
  if (count == 0) return 0;
  uint32_t used = 0;
  for (uint32_t i = 0; i < count; ++i) used += tt.entries[i].age == tt.searchGeneration ? 1 : 0;
  // Per mille of the sampled entries stamped with the current generation: 250 of 1000 gives 250.
  return static_cast<int>(used * 1000 / count);
}
