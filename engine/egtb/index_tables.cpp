/*
 * Counts, for each king pair, the placements of one to three men, and turns the counts into
 * running sums that position numbering starts from. The per-type square tables come first, since
 * the group sizes are computed from their counts and entries. Everything lives in the shared
 * TheTables.index, where the group arrays are indexed by the king-pair numbers of the header's
 * constant tables. A failed allocation stops the build and releases what was already stored.
 */
#include "egtb/index_tables.h"

#include <cstdlib>
#include <cstring>

#include "egtb/tables.h"
#include "egtb/tb_memory.h"

namespace {

// Here k is the other king and j the man's square. Types 2 to 5 are refused only squares attacking
// k from a knight's move or an adjacent square, because a check from further off may be blocked by
// another man.
bool Allowed(int t, int k, int j) {
  if (j == k) return false;
  int df = (j & 7) - (k & 7), dr = (j >> 3) - (k >> 3);
  int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
  switch (t) {
  case 0:
    return j >= 8 && j < 56;
  case 1: // a pawn moving up attacks j + 7 and j + 9
    // The file tests stop wraparound: from square 8, j + 7 is 15, on the same rank at the far
    // edge.
    return j >= 8 && j < 56 && !((j & 7) != 0 && k == j + 7) && !((j & 7) != 7 && k == j + 9);
  case 2:
    return !((adf == 1 && adr == 2) || (adf == 2 && adr == 1));
  case 3:
    return !(adf == 1 && adr == 1);
  case 4:
    return adf + adr != 1;
  default:
    return adf > 1 || adr > 1;
  }
}

// Numbers the allowed squares upwards from 0 for each king square. For a knight with the king on
// 0, squares 0, 10 and 17 are refused, so square 11 gets 9 and the count is 61.
void FillPlacement(int t) {
  std::memset(TheTables.index.placementTable[t], TbNotPlaced, 4096);
  int first = t <= 1 ? 8 : 0, last = t <= 1 ? 55 : 63;
  for (int k = 0; k < 64; ++k) {
    int n = 0;
    for (int j = first; j <= last; ++j)
      if (Allowed(t, k, j)) TheTables.index.placementTable[t][k * 64 + j] = uint8_t(n++);
    TheTables.index.placementCount[t][k] = uint8_t(n);
  }
}

int64_t Choose(int64_t n, int r) {
  if (n < r) return 0;
  return r == 2 ? n * (n - 1) / 2 : n * (n - 1) * (n - 2) / 6;
}

// Squares type t may take with the own king on i and the other king on j.
int64_t AllowedCount(int t, int i, int j) {
  // The own king's square is deducted only if it was counted; Ordinal in indexing.cpp makes the
  // same correction, and the two must agree.
  return TheTables.index.placementCount[t][j] -
         (TheTables.index.placementTable[t][j * 64 + i] != TbNotPlaced);
}

int64_t GroupSize(int count, const int* types, int i, int j) {
  int64_t a = AllowedCount(types[0], i, j);
  if (count == 1) return a;
  int64_t b = AllowedCount(types[1], i, j);
  // Equal men are interchangeable, so unordered pairs are counted: 5 squares give 10, not 25.
  if (count == 2) return types[0] == types[1] ? Choose(a, 2) : a * b;
  int64_t c = AllowedCount(types[2], i, j);
  if (types[0] == types[1] && types[1] == types[2]) return Choose(a, 3);
  if (types[0] == types[1]) return Choose(a, 2) * c;
  if (types[1] == types[2]) return Choose(b, 2) * a;
  return a * b * c;
}

bool BuildGroup(int variant, int count, int t1, int t2 = 0, int t3 = 0) {
  const int types[3] = {t1, t2, t3};
  const auto& pairs = variant == TbPawnVariant ? KingPairPawn : KingPairPawnless;
  int n = variant == TbPawnVariant ? TbPawnKingPairs : TbPawnlessKingPairs;
  int key = TbGroupKey(count, t1, t2, t3);
  auto* offsets = static_cast<int32_t*>(TbAllocReported(n * sizeof(int32_t)));
  if (!offsets) return false;
  int64_t sum = 0;
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) {
      int p = pairs[i * 64 + j];
      if (p == TbNoKingPair) continue;
      offsets[p] = int32_t(sum);
      sum += GroupSize(count, types, i, j);
    }
  // Storing the array at once lets TbFreeIndexTables release it if a later group fails.
  TheTables.index.groupOffsets[variant][key] = offsets;
  TheTables.index.groupTotal[variant][key] = int32_t(sum);
  return true;
}

bool BuildAll() {
  for (int t = 0; t < TbPlacementTypes; ++t) {
    TheTables.index.placementTable[t] = static_cast<uint8_t*>(TbAllocReported(4096));
    if (!TheTables.index.placementTable[t]) return false;
    FillPlacement(t);
  }
  for (int t1 = 0; t1 < TbPlacementTypes; ++t1) {
    if (!BuildGroup(TbPawnVariant, 1, t1)) return false;
    if (t1 >= 2 && !BuildGroup(TbPawnless, 1, t1)) return false;
    // Type 0 belongs to the side not to move, so it is grouped only with itself.
    for (int t2 = t1 == 0 ? 0 : 1; t2 <= t1; ++t2) {
      if (!BuildGroup(TbPawnVariant, 2, t1, t2)) return false;
      if (t1 >= 2 && t2 >= 2 && !BuildGroup(TbPawnless, 2, t1, t2)) return false;
      for (int t3 = t1 == 0 ? 0 : 1; t3 <= t2; ++t3) {
        bool pawnless = t1 >= 2 && t2 >= 2 && t3 >= 2;
        if (!BuildGroup(pawnless ? TbPawnless : TbPawnVariant, 3, t1, t2, t3)) return false;
      }
    }
  }
  return true;
}

} // namespace

bool TbIndexTablesBuilt() {
  return TheTables.index.built;
}

bool TbBuildIndexTables() {
  if (TheTables.index.built) return true;
  TheTables.index.built = true;
  if (BuildAll()) return true;
  TbFreeIndexTables();
  return false;
}

void TbFreeIndexTables() {
  for (auto& table : TheTables.index.placementTable) {
    std::free(table);
    table = nullptr;
  }
  for (auto& variant : TheTables.index.groupOffsets)
    for (auto& offsets : variant) {
      std::free(offsets);
      offsets = nullptr;
    }
  std::memset(TheTables.index.placementCount, 0, sizeof TheTables.index.placementCount);
  std::memset(TheTables.index.groupTotal, 0, sizeof TheTables.index.groupTotal);
  TheTables.index.built = false;
}
