// Sizing and storage of the transposition table and the pawn table, which
// share the host's memory allowance: a quarter at most for the pawns.
#include "search/hash_tables.h"

#include <algorithm>

#include "eval/pawn_table.h"
#include "platform/table_memory.h"

namespace {

// Both tables count 20 bytes an entry against the allowance.
constexpr uint32_t EntryBytes = 20;
// The largest allowance whose byte count fits in 32 bits.
constexpr int MaxMegabytes = 4294;

// 2 for a count of 4 or less, else the largest power of two below it.
uint32_t EntriesFor(uint32_t room) {
  if (room <= 4) return 2;
  uint32_t entries = 1;
  while (entries * 2 < room) entries *= 2;
  return entries;
}

TtEntry* AllocTable(uint32_t entries) {
  return static_cast<TtEntry*>(AllocTableMemory(static_cast<size_t>(entries) * sizeof(TtEntry)));
}

} // namespace

void HashTableSizes(int megabytes, uint32_t& pawnEntries, uint32_t& ttEntries) {
  // Outside 1..4294 the byte count would wrap and ask for gigabytes.
  const uint32_t mb = static_cast<uint32_t>(std::clamp(megabytes, 1, MaxMegabytes));
  const uint32_t bytes = mb * 1000000u;
  pawnEntries = EntriesFor(bytes / 80);
  ttEntries = EntriesFor((bytes - EntryBytes * pawnEntries) / EntryBytes);
}

void SizeHashTables(HashTables& tables, int megabytes) {
  uint32_t pawnEntries, ttEntries;
  HashTableSizes(megabytes, pawnEntries, ttEntries);
  FreeHashTables(tables);
  TranspositionTable& tt = tables.transpositionTable;
  // Should the memory not be there, halve both tables until it is.
  for (;;) {
    tt.entries = AllocTable(ttEntries);
    if (tt.entries != nullptr && AllocPawnTable(tables.pawnTable, pawnEntries)) break;
    FreeTableMemory(tt.entries);
    tt.entries = nullptr;
    if (ttEntries <= 2 && pawnEntries <= 2) return;
    ttEntries = std::max(ttEntries / 2, 2u);
    pawnEntries = std::max(pawnEntries / 2, 2u);
  }
  tt.entryCount = ttEntries;
}

void FreeHashTables(HashTables& tables) {
  FreeTableMemory(tables.transpositionTable.entries);
  tables.transpositionTable.entries = nullptr;
  tables.transpositionTable.entryCount = 0;
  FreePawnTable(tables.pawnTable);
}
