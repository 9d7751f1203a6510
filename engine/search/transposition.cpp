#include "search/transposition.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr int TtScoreLimit = 32000;
// Planted moves carry this score, which any probe reads as a miss.
constexpr int16_t PlantedScore = TtMiss;
// A search this many half plies shallower still advises against a null move.
constexpr int NullAdviceSlack = 8;
// Odd, so that any two data words differ in their mixes from their lowest
// differing bit up: a change of score, bound or depth always reaches the key
// bits, a change of the move's squares almost always.
constexpr uint64_t DataMix = 0x9E3779B97F4A7C15ull;

// An entry's two words as read, the key word unmixed: age in bits 0-7, threat
// in 8-15, lock in 16-47, check in 48-63; the data word holds the move in bits
// 0-31, the score in 32-47, the bound in 48-55 and the depth in 56-63.
struct TtWords {
  uint64_t key;
  uint64_t data;
};

inline uint64_t KeyBits(HashKey key) {
  return key.lo | static_cast<uint64_t>(key.hi >> 16) << 32;
}

inline TtWords Load(TtEntry& e) {
  const uint64_t data = std::atomic_ref(e.dataWord).load(std::memory_order_relaxed);
  const uint64_t key = std::atomic_ref(e.keyWord).load(std::memory_order_relaxed);
  return {key ^ data * DataMix, data};
}

inline void Save(TtEntry& e, TtWords w) {
  std::atomic_ref(e.keyWord).store(w.key ^ w.data * DataMix, std::memory_order_relaxed);
  std::atomic_ref(e.dataWord).store(w.data, std::memory_order_relaxed);
}

inline bool Matches(TtWords w, HashKey key) {
  return (w.key >> 16) == KeyBits(key);
}
inline int AgeOf(TtWords w) {
  return static_cast<uint8_t>(w.key);
}
inline int ThreatOf(TtWords w) {
  return static_cast<uint8_t>(w.key >> 8);
}
inline int MoveOf(TtWords w) {
  return static_cast<int32_t>(static_cast<uint32_t>(w.data));
}
inline int ScoreOf(TtWords w) {
  return static_cast<int16_t>(w.data >> 32);
}
inline int BoundOf(TtWords w) {
  return static_cast<uint8_t>(w.data >> 48);
}
inline int DepthOf(TtWords w) {
  return static_cast<uint8_t>(w.data >> 56);
}

inline uint64_t DataWord(int move, int score, int bound, int depth) {
  return static_cast<uint32_t>(move) | static_cast<uint64_t>(static_cast<uint16_t>(score)) << 32 |
         static_cast<uint64_t>(static_cast<uint8_t>(bound)) << 48 |
         static_cast<uint64_t>(static_cast<uint8_t>(depth)) << 56;
}

inline TtEntry* BucketOf(const TranspositionTable& tt, HashKey key) {
  return tt.entries + ((key.hi & (tt.entryCount - 1)) & ~1u);
}

// The key's entry of its bucket, read once; false when neither matches.
inline bool FindEntry(const TranspositionTable& tt, HashKey key, TtWords& found) {
  TtEntry* bucket = BucketOf(tt, key);
  found = Load(bucket[0]);
  if (Matches(found, key)) return true;
  found = Load(bucket[1]);
  return Matches(found, key);
}

} // namespace

int TtProbe(const TranspositionTable& tt, HashKey key, int alpha, int beta, int required,
            int* threat, int* nullAdvice, int* move) {
  TtWords e;
  if (!FindEntry(tt, key, e)) {
    *move = 0;
    return TtMiss;
  }
  const int depth = DepthOf(e), bound = BoundOf(e), score = ScoreOf(e);
  if (depth >= required - NullAdviceSlack && (bound == TT_UPPER || bound == TT_EXACT) &&
      score < beta)
    *nullAdvice = 0;
  *threat = ThreatOf(e);
  *move = MoveOf(e);
  if (depth >= required) {
    if (bound == TT_EXACT) return score;
    if (bound == TT_UPPER && score <= alpha) return score;
    if (bound == TT_LOWER && score >= beta) return score;
  }
  return TtMiss;
}

void TtStore(TranspositionTable& tt, HashKey key, int score, int alpha, int beta, int storedDepth,
             int move, int threat) {
  int bound, value;
  if (score >= beta) {
    bound = TT_LOWER;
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
  const TtWords e0 = Load(bucket[0]);
  const int depth0 = DepthOf(e0), bound0 = BoundOf(e0), score0 = ScoreOf(e0);
  const bool replaceFirst =
      AgeOf(e0) != static_cast<uint8_t>(generation) || depth0 < storedDepth ||
      (depth0 == storedDepth &&
       ((bound0 == TT_UPPER && bound == TT_UPPER && score0 > value) ||
        (bound0 == TT_LOWER && bound == TT_LOWER && score0 < value) || bound == TT_EXACT));
  TtEntry* slot;
  if (replaceFirst) {
    // A position of this search keeps its place in the second slot.
    if (!Matches(e0, key) && AgeOf(e0) == static_cast<uint8_t>(generation)) Save(bucket[1], e0);
    slot = &bucket[0];
  } else {
    if (Matches(e0, key)) return;
    slot = &bucket[1];
  }
  const uint64_t tag = static_cast<uint8_t>(generation) |
                       static_cast<uint64_t>(static_cast<uint8_t>(threat)) << 8 |
                       KeyBits(key) << 16;
  Save(*slot, {tag, DataWord(move, value, bound, storedDepth)});
}

int TtHashMove(const TranspositionTable& tt, HashKey key) {
  TtWords e;
  return FindEntry(tt, key, e) ? MoveOf(e) : 0;
}

void TtStorePvMove(TranspositionTable& tt, HashKey key, int move) {
  TtEntry& slot = BucketOf(tt, key)[0];
  const TtWords e0 = Load(slot);
  // Age and threat, bound and depth stay as they were.
  Save(slot, {(e0.key & 0xFFFF) | KeyBits(key) << 16,
              DataWord(move, PlantedScore, BoundOf(e0), DepthOf(e0))});
}

int TtHashFull(const TranspositionTable& tt) {
  constexpr uint32_t Sample = 1000;
  const uint32_t count = std::min(Sample, tt.entryCount);
  if (count == 0) return 0;
  uint32_t used = 0;
  for (uint32_t i = 0; i < count; ++i)
    used += AgeOf(Load(tt.entries[i])) == static_cast<uint8_t>(tt.searchGeneration) ? 1 : 0;
  return static_cast<int>(used * 1000 / count);
}

TtFields TtReadEntry(const TtEntry& entry) {
  const TtWords w = Load(const_cast<TtEntry&>(entry));
  return {static_cast<uint32_t>(w.key >> 16), static_cast<uint16_t>(w.key >> 48),
          static_cast<int16_t>(ScoreOf(w)),   MoveOf(w),
          static_cast<uint8_t>(BoundOf(w)),   static_cast<uint8_t>(DepthOf(w)),
          static_cast<uint8_t>(AgeOf(w)),     static_cast<uint8_t>(ThreatOf(w))};
}
