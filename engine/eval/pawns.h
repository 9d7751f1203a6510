// The pawn structure and its cache: everything concluded from the pawns alone,
// keyed by the placement of all pawns and the game stage.
#pragma once

#include <cstdint>

#include "board/hash_keys.h"
#include "board/position.h"
#include "eval/eval_trace.h"
#include "eval/eval_weights.h"
#include "eval/game_stage.h"

struct PawnHashEntry {
  uint32_t check;        // low half of the PawnHashKey stored here
  int16_t score;         // White's view
  uint8_t whiteOutposts; // bit k: OutpostSquaresWhite[k] is an outpost for White
  uint8_t blackOutposts;
  uint8_t whiteKingsideWeakness; // weak pawns on files e-h plus kingside shelter holes
  uint8_t whiteQueensideWeakness;
  uint8_t blackKingsideWeakness;
  uint8_t blackQueensideWeakness;
  uint8_t openFiles;     // bit f: no pawn on file f
  uint8_t whiteHalfOpen; // bit f: no White pawn, and every Black pawn there is backward
  uint8_t blackHalfOpen;
  uint8_t whitePassed; // bit f: a White passed pawn stands on file f
  uint8_t blackPassed;
};
static_assert(sizeof(PawnHashEntry) == 20);

// The cache's memory: a power of two of entries, allocated in one piece.
struct PawnTable {
  PawnHashEntry* entries;
  uint32_t entryCount;
};

// The key of the pawns' placement in the given game stage.
inline HashKey PawnHashKey(const Position& pos, int gameStage) {
  return pos.pawnKey ^ StageKeys[gameStage];
}

// Entries scored with weights other than Classic's are told apart by their
// check word alone: they share Classic's slots (and so its prefetch) but never
// answer each other's lookups.
constexpr uint32_t OtherWeightsCheck = 0x5bd1e995;

// Starts fetching the entry of the pawns with the given key into the cache.
// A quarter of the entries straddle two cache lines, so both ends are fetched.
inline void PawnPrefetch(const PawnTable& table, HashKey pawnKey, int gameStage) {
  const PawnHashEntry* entry =
      &table.entries[(pawnKey ^ StageKeys[gameStage]).hi & (table.entryCount - 1)];
  __builtin_prefetch(entry);
  __builtin_prefetch(reinterpret_cast<const char*>(entry) + sizeof(PawnHashEntry) - 1);
}

// Fills every field but the check word and returns the pawn score.
template <const EvalWeights& W, bool Traced>
int EvaluatePawns(const EvalContext& eval, const Position& pos, PawnHashEntry& entry,
                  EvalTrace* trace);
inline int EvaluatePawns(const EvalContext& eval, const Position& pos, PawnHashEntry& entry) {
  return EvaluatePawns<ClassicWeights, false>(eval, pos, entry, nullptr);
}

// The cached entry of the position's pawn structure, filled on a miss.
template <const EvalWeights& W>
const PawnHashEntry& LookUpPawns(const EvalContext& eval, const Position& pos);
inline const PawnHashEntry& LookUpPawns(const EvalContext& eval, const Position& pos) {
  return LookUpPawns<ClassicWeights>(eval, pos);
}

// Passed pawns against the kings and the race of a lone king, White's view.
template <const EvalWeights& W, bool Traced>
int PassedPawnsWithKings(const EvalContext& eval, const Position& pos, const PawnHashEntry& entry,
                         EvalTrace* trace);
