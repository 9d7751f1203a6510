// The index tables: placement rows, king-pair numberings and group totals.
#include <gtest/gtest.h>

#include <set>

#include "egtb/index_tables.h"
#include "egtb/tables.h"

namespace {

// Checks the lookup tables that position indexes are put together from, starting at the bottom:
// the squares a man may take beside a king, the numbers given to king pairs, then the totals and
// offsets of groups of men. The tables are global state, so the suite builds them once and its
// tests only read them. The lifecycle test frees them and builds them again, which leaves them
// usable for whatever runs afterwards.
class IndexTables : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(TbBuildIndexTables()); }
};

constexpr int Sq(const char* name) {
  return (name[1] - '1') * 8 + (name[0] - 'a');
}

TEST_F(IndexTables, PlacementRowsExcludeContactAttacksOnly) {
  const int a1 = Sq("a1"), e4 = Sq("e4");
  // From a1 a knight loses the king's own square and its two moves, 64 - 1 - 2 = 61. A bishop
  // loses a1 and b2 alone, since squares further along the diagonal stay allowed: 62. A pawn
  // starts from 48 squares, and a1 is not one of them.
  const int countsA1[6] = {48, 48, 61, 62, 61, 60}, countsE4[6] = {47, 45, 55, 59, 59, 55};
  for (int t = 0; t < TbPlacementTypes; ++t) {
    EXPECT_EQ(TheTables.index.placementCount[t][a1], countsA1[t]) << "type " << t;
    EXPECT_EQ(TheTables.index.placementCount[t][e4], countsE4[t]) << "type " << t;
  }
  const uint8_t* pawnMover = TheTables.index.placementTable[1] + e4 * 64;
  const uint8_t* pawnOther = TheTables.index.placementTable[0] + e4 * 64;
  for (int j = 0; j < 64; ++j) {
    bool edge = j < 8 || j >= 56;
    EXPECT_EQ(pawnOther[j] == TbNotPlaced, edge || j == e4) << j;
    EXPECT_EQ(pawnMover[j] == TbNotPlaced, edge || j == e4 || j == Sq("d3") || j == Sq("f3")) << j;
  }
  // Ordinals run over the allowed squares in increasing order.
  EXPECT_EQ(pawnOther[Sq("a2")], 0);
  // e5 is square 36. The eight squares of the first rank and the king's e4 come before it without
  // an ordinal, so it gets 27.
  EXPECT_EQ(pawnOther[Sq("e5")], Sq("e5") - 8 - 1);
  EXPECT_EQ(TheTables.index.placementTable[2][a1 * 64 + Sq("b3")], TbNotPlaced);
  EXPECT_EQ(TheTables.index.placementTable[2][a1 * 64 + Sq("c2")], TbNotPlaced);
  int knightBlocked = 0;
  for (int j = 0; j < 64; ++j)
    knightBlocked += TheTables.index.placementTable[2][e4 * 64 + j] == TbNotPlaced;
  EXPECT_EQ(knightBlocked, 9); // eight knight moves and the king's own square
}

TEST_F(IndexTables, KingPairsAreNumberedOnce) {
  for (auto [pairs, expected] : {std::pair{&KingPairPawn, TbPawnKingPairs},
                                 std::pair{&KingPairPawnless, TbPawnlessKingPairs}}) {
    std::set<int> seen;
    int numbered = 0;
    for (int16_t n : *pairs)
      if (n != TbNoKingPair) {
        seen.insert(n);
        ++numbered;
      }
    // As many distinct numbers as numbered pairs means no number is used twice, and a largest
    // value of expected - 1 then leaves no gap from 0 up.
    EXPECT_EQ(numbered, expected);
    EXPECT_EQ(int(seen.size()), expected);
    EXPECT_EQ(*seen.rbegin(), expected - 1);
  }
  EXPECT_EQ(KingPairPawn[Sq("a1") * 64 + Sq("c1")], 0);
  // The king on a1 leaves the other king 60 squares, and on b1, c1 and d1 58 each. That makes 234
  // pairs, so the last of them, d1 with h8, is number 233.
  EXPECT_EQ(KingPairPawn[Sq("d1") * 64 + Sq("h8")], 233);
  EXPECT_EQ(KingPairPawn[Sq("e1") * 64 + Sq("a8")], TbNoKingPair); // mover off files a-d
  EXPECT_EQ(KingPairPawnless[Sq("a1") * 64 + Sq("c1")], 0);
  EXPECT_EQ(KingPairPawnless[Sq("d4") * 64 + Sq("h8")], 461);
  // With the mover on the long diagonal, a reflection in it turns a3 into c1, the pair numbered 0
  // above. A mover off the diagonal, as on b1 below, has no such twin, so a3 keeps its number.
  EXPECT_EQ(KingPairPawnless[Sq("a1") * 64 + Sq("a3")], TbNoKingPair);
  EXPECT_NE(KingPairPawnless[Sq("b1") * 64 + Sq("a3")], TbNoKingPair);
  EXPECT_EQ(KingPairPawnless[Sq("a1") * 64 + Sq("b2")], TbNoKingPair); // kings in contact
}

TEST_F(IndexTables, SymmetryMasks) {
  for (int x = 0; x < 64; ++x) {
    // XOR with the mask must bring the file into a-d, whose numbers are 0 to 3.
    EXPECT_LE((x ^ FileMirrorMask[x]) & 7, 3);
    EXPECT_LE((x ^ QuadrantMask[x]) & 7, 3);
    EXPECT_LE((x ^ QuadrantMask[x]) >> 3, 3);
    EXPECT_EQ(TransposeTable[TransposeTable[x]], x);
  }
  // Transposing swaps file and rank: c6 is file 2, rank 5, and f3 is file 5, rank 2.
  EXPECT_EQ(TransposeTable[Sq("c6")], Sq("f3"));
}

TEST_F(IndexTables, GroupTotalsAndOffsets) {
  struct Case {
    int variant, count, t1, t2, t3;
    int32_t total;
  };
  // Men of one type are counted without order: 48 free squares give two such pawns 48 * 47 / 2 =
  // 1128 placements, not 48 * 47.
  const Case cases[] = {
      {TbPawnVariant, 1, 1, 0, 0, 81664},    {TbPawnVariant, 1, 0, 0, 0, 84012},
      {TbPawnVariant, 1, 2, 0, 0, 102748},   {TbPawnVariant, 1, 3, 0, 0, 106500},
      {TbPawnVariant, 1, 4, 0, 0, 105684},   {TbPawnVariant, 1, 5, 0, 0, 100212},
      {TbPawnless, 1, 2, 0, 0, 26282},       {TbPawnless, 1, 3, 0, 0, 27243},
      {TbPawnless, 1, 4, 0, 0, 27036},       {TbPawnless, 1, 5, 0, 0, 25635},
      {TbPawnVariant, 2, 1, 1, 0, 1806671},  {TbPawnVariant, 2, 0, 0, 0, 1912372},
      {TbPawnVariant, 3, 0, 0, 0, 28388716}, {TbPawnless, 2, 5, 4, 0, 1500642},
      {TbPawnless, 3, 2, 2, 2, 13486227},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TheTables.index.groupTotal[c.variant][TbGroupKey(c.count, c.t1, c.t2, c.t3)], c.total)
        << c.variant << " " << c.count << " " << c.t1 << c.t2 << c.t3;
  const int32_t* pawn = TheTables.index.groupOffsets[TbPawnVariant][TbGroupKey(1, 1)];
  EXPECT_EQ(pawn[0], 0);
  // An offset is the sum of the placements of all lower king pairs. The first three pairs allow
  // the pawn 48 squares each, so pair 3 starts at 144.
  EXPECT_EQ(pawn[1], 48);
  EXPECT_EQ(pawn[2], 96);
  EXPECT_EQ(pawn[3], 144);
  int pawnArrays = 0, pawnlessArrays = 0;
  for (int key = 0; key < TbGroupKeys; ++key) {
    pawnArrays += TheTables.index.groupOffsets[TbPawnVariant][key] != nullptr;
    pawnlessArrays += TheTables.index.groupOffsets[TbPawnless][key] != nullptr;
  }
  // Keys that stand for no group in use hold a null pointer, so these counts pin down which share
  // of the key range has offsets.
  EXPECT_EQ(pawnArrays, 38);
  EXPECT_EQ(pawnlessArrays, 34);
}

TEST(IndexTablesLifecycle, FreeAndRebuild) {
  ASSERT_TRUE(TbBuildIndexTables());
  TbFreeIndexTables();
  EXPECT_FALSE(TbIndexTablesBuilt());
  EXPECT_EQ(TheTables.index.placementTable[0], nullptr);
  ASSERT_TRUE(TbBuildIndexTables());
  EXPECT_EQ(TheTables.index.groupTotal[TbPawnVariant][TbGroupKey(1, 1)], 81664);
}

} // namespace
