// Storage of the pawn-structure cache and its lookup.
#include "eval/pawn_table.h"

#include <cstdlib>

#include "board/hash_keys.h"
#include "eval/pawns.h"

int AllocPawnTable(PawnTable& table, uint32_t entries) {
  FreePawnTable(table);
  // calloc: an all-zero entry has check word 0 and so acts as an empty slot
  // for every key but the one in 2^32 whose low half is 0.
  table.entries = static_cast<PawnHashEntry*>(std::calloc(entries, sizeof(PawnHashEntry)));
  if (table.entries == nullptr) return 0;
  table.entryCount = entries;
  return 1;
}

void FreePawnTable(PawnTable& table) {
  std::free(table.entries);
  table.entries = nullptr;
  table.entryCount = 0;
}

const PawnHashEntry& LookUpPawns(const EvalContext& eval, const Position& pos) {
  const HashKey key = PawnHashKey(pos, eval.gameStage);
  const PawnTable& table = *eval.pawnTable;
  PawnHashEntry& entry = table.entries[key.hi & (table.entryCount - 1)];
  if (entry.check != key.lo) {
    entry.check = key.lo;
    EvaluatePawns(eval, pos, entry);
  }
  return entry;
}
