// Sizing and storage of the transposition table and the pawn table, which
// share the host's memory allowance: a quarter at most for the pawns.
#include "search/hash_tables.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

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

// A share of the memory cleared at a time: whole large pages.
constexpr size_t ClearSlice = size_t{2} << 20;

// Both tables' memory, uncleared: ClearHashTables clears it.
bool ReserveTables(HashTables& tables, uint32_t ttEntries, uint32_t pawnEntries) {
  TranspositionTable& tt = tables.transpositionTable;
  tt.entries =
      static_cast<TtEntry*>(ReserveTableMemory(static_cast<size_t>(ttEntries) * sizeof(TtEntry)));
  tables.pawnTable.entries = static_cast<PawnHashEntry*>(
      ReserveTableMemory(static_cast<size_t>(pawnEntries) * sizeof(PawnHashEntry)));
  tt.entryCount = ttEntries;
  tables.pawnTable.entryCount = pawnEntries;
  if (tt.entries != nullptr && tables.pawnTable.entries != nullptr) return true;
  FreeHashTables(tables);
  return false;
}

// Clears slice after slice of the memory, taking the next from `next`.
void ClearSlices(uint8_t* const* starts, const size_t* sizes, std::atomic<size_t>& next) {
  const size_t ttSlices = (sizes[0] + ClearSlice - 1) / ClearSlice;
  const size_t total = ttSlices + (sizes[1] + ClearSlice - 1) / ClearSlice;
  for (size_t slice; (slice = next.fetch_add(1, std::memory_order_relaxed)) < total;) {
    const int table = slice < ttSlices ? 0 : 1;
    const size_t offset = (table == 0 ? slice : slice - ttSlices) * ClearSlice;
    std::memset(starts[table] + offset, 0, std::min(ClearSlice, sizes[table] - offset));
  }
}

} // namespace

void HashTableSizes(int megabytes, uint32_t& pawnEntries, uint32_t& ttEntries) {
  // Outside 1..4294 the byte count would wrap and ask for gigabytes.
  const uint32_t mb = static_cast<uint32_t>(std::clamp(megabytes, 1, MaxMegabytes));
  const uint32_t bytes = mb * 1000000u;
  pawnEntries = EntriesFor(bytes / 80);
  ttEntries = EntriesFor((bytes - EntryBytes * pawnEntries) / EntryBytes);
}

void SizeHashTables(HashTables& tables, int megabytes, int threads) {
  uint32_t pawnEntries, ttEntries;
  HashTableSizes(megabytes, pawnEntries, ttEntries);
  FreeHashTables(tables);
  // Should the memory not be there, halve both tables until it is.
  while (!ReserveTables(tables, ttEntries, pawnEntries)) {
    if (ttEntries <= 2 && pawnEntries <= 2) return;
    ttEntries = std::max(ttEntries / 2, 2u);
    pawnEntries = std::max(pawnEntries / 2, 2u);
  }
  ClearHashTables(tables, threads);
}

void FreeHashTables(HashTables& tables) {
  FreeTableMemory(tables.transpositionTable.entries);
  tables.transpositionTable.entries = nullptr;
  tables.transpositionTable.entryCount = 0;
  FreePawnTable(tables.pawnTable);
}

void ClearHashTables(HashTables& tables, int threads) {
  uint8_t* const starts[2] = {reinterpret_cast<uint8_t*>(tables.transpositionTable.entries),
                              reinterpret_cast<uint8_t*>(tables.pawnTable.entries)};
  const size_t sizes[2] = {
      starts[0] ? size_t{tables.transpositionTable.entryCount} * sizeof(TtEntry) : 0,
      starts[1] ? size_t{tables.pawnTable.entryCount} * sizeof(PawnHashEntry) : 0};
  std::atomic<size_t> next{0};
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(ClearSlices, starts, sizes, std::ref(next));
    } catch (const std::system_error&) {
      break; // a thread the system refuses leaves its share to the others
    }
  }
  ClearSlices(starts, sizes, next);
  for (std::thread& helper : helpers) helper.join();
}
