// Storage of the pawn-structure cache and its lookup.
#include "eval/pawn_table.h"

#include <cstdlib>

#include "board/hash_keys.h"
#include "eval/game_stage.h"
#include "eval/pawns.h"

PawnHashEntry* PawnHashTable = nullptr;
uint32_t PawnEntryCount = 0;

int AllocPawnTable(uint32_t entries) {
  FreePawnTable();
  // calloc: an all-zero entry has check word 0 and so acts as an empty slot
  // for every key but the one in 2^32 whose low half is 0.
  PawnHashTable = static_cast<PawnHashEntry*>(std::calloc(entries, sizeof(PawnHashEntry)));
  if (PawnHashTable == nullptr) return 0;
  PawnEntryCount = entries;
  return 1;
}

void FreePawnTable() {
  std::free(PawnHashTable);
  PawnHashTable = nullptr;
  PawnEntryCount = 0;
}

HashKey PawnHashKey(const Position& pos) {
  HashKey key = StageKeys[GameStage];
  const PieceList& white = pos.pieceLists[WHITE][PAWN];
  for (int i = 1; i <= white.count; ++i) key ^= PieceKeys[PieceCode(PAWN, WHITE)][white.squares[i]];
  const PieceList& black = pos.pieceLists[BLACK][PAWN];
  for (int i = 1; i <= black.count; ++i) key ^= PieceKeys[PieceCode(PAWN, BLACK)][black.squares[i]];
  return key;
}

const PawnHashEntry& LookUpPawns(const Position& pos) {
  const HashKey key = PawnHashKey(pos);
  PawnHashEntry& entry = PawnHashTable[key.hi & (PawnEntryCount - 1)];
  if (entry.check != key.lo) {
    entry.check = key.lo;
    EvaluatePawns(pos, entry);
  }
  return entry;
}
