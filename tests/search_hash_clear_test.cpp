// The hash tables sized and cleared on several threads: the same tables as
// on one, every byte of both zero, whatever share of a slice each ends on.
#include <gtest/gtest.h>

#include <cstring>

#include "search/hash_tables.h"

namespace {

bool AllZero(const void* memory, size_t bytes) {
  const unsigned char* p = static_cast<const unsigned char*>(memory);
  for (size_t i = 0; i < bytes; ++i)
    if (p[i] != 0) return false;
  return true;
}

size_t TtBytes(const HashTables& t) {
  return size_t{t.transpositionTable.entryCount} * sizeof(TtEntry);
}
size_t PawnBytes(const HashTables& t) {
  return size_t{t.pawnTable.entryCount} * sizeof(PawnHashEntry);
}

TEST(HashTablesThreads, SeveralThreadsClearEveryByteOfBothTables) {
  for (const auto& [megabytes, threads] : {std::pair{1, 1}, {7, 3}, {13, 8}, {3, 64}}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB on " + std::to_string(threads) + " threads");
    uint32_t pawnEntries, ttEntries;
    HashTableSizes(megabytes, pawnEntries, ttEntries);
    HashTables tables;
    SizeHashTables(tables, megabytes, threads);
    ASSERT_NE(tables.transpositionTable.entries, nullptr);
    ASSERT_NE(tables.pawnTable.entries, nullptr);
    EXPECT_EQ(tables.transpositionTable.entryCount, ttEntries);
    EXPECT_EQ(tables.pawnTable.entryCount, pawnEntries);
    EXPECT_TRUE(AllZero(tables.transpositionTable.entries, TtBytes(tables)));
    EXPECT_TRUE(AllZero(tables.pawnTable.entries, PawnBytes(tables)));
    // A used table, emptied.
    std::memset(tables.transpositionTable.entries, 0xA5, TtBytes(tables));
    std::memset(tables.pawnTable.entries, 0x5A, PawnBytes(tables));
    ClearHashTables(tables, threads);
    EXPECT_TRUE(AllZero(tables.transpositionTable.entries, TtBytes(tables)));
    EXPECT_TRUE(AllZero(tables.pawnTable.entries, PawnBytes(tables)));
    FreeHashTables(tables);
  }
}

} // namespace
