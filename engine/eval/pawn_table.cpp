// Storage of the pawn-structure cache and its lookup.
#include "eval/pawn_table.h"

#include "board/hash_keys.h"
#include "eval/modern_weights.h"
#include "eval/pawns.h"
#include "platform/table_memory.h"

int AllocPawnTable(PawnTable& table, uint32_t entries) {
  FreePawnTable(table);
  // Zero-filled: an all-zero entry has check word 0 and so acts as an empty
  // slot for every key but the one in 2^32 whose low half is 0. Every lookup
  // lands on a random entry, so the table's memory is the search tables' kind.
  table.entries = static_cast<PawnHashEntry*>(
      AllocTableMemory(static_cast<size_t>(entries) * sizeof(PawnHashEntry)));
  if (table.entries == nullptr) return 0;
  table.entryCount = entries;
  return 1;
}

void FreePawnTable(PawnTable& table) {
  FreeTableMemory(table.entries);
  table.entries = nullptr;
  table.entryCount = 0;
}

template <const EvalWeights& W>
const PawnHashEntry& LookUpPawns(const EvalContext& eval, const Position& pos) {
  const HashKey key = PawnHashKey(pos, eval.gameStage);
  const uint32_t check = IsClassic<W> ? key.lo : key.lo ^ OtherWeightsCheck;
  const PawnTable& table = *eval.pawnTable;
  PawnHashEntry& entry = table.entries[key.hi & (table.entryCount - 1)];
  if (entry.check != check) {
    entry.check = check;
    EvaluatePawns<W, false>(eval, pos, entry, nullptr);
  }
  return entry;
}

template const PawnHashEntry& LookUpPawns<ClassicWeights>(const EvalContext&, const Position&);
template const PawnHashEntry& LookUpPawns<ModernWeights>(const EvalContext&, const Position&);
