// Key tables, the generator behind them, and ComputeHashKey's rebuild of the
// record.
#include <algorithm>
#include <set>
#include <utility>

#include "board/hash_keys.h"
#include "board_fixture.h"

namespace {

using HashKeys = BoardTest;

TEST_F(HashKeys, TablesHoldTheFixedSeedsDistinctDraws) {
  // The first and last key of the draw and one at each change of table, as
  // the generator gave them when the tables were filled at start-up: a change
  // of seed or draw order moves every key the search's hash depends on.
  const struct {
    const char* name;
    HashKey key;
    HashKey drawn;
  } cases[] = {
      {"first piece key", PieceKeys[1][0], {0x643adb71, 0x695172ec}},
      {"last piece key", PieceKeys[12][63], {0xb013c4ca, 0x9b7053c7}},
      {"white to move", WhiteToMoveKey, {0x5d3c18c3, 0x3f13cd00}},
      {"black to move", BlackToMoveKey, {0xd0f67336, 0xe0669523}},
      {"first castle key", CastleKeys[0], {0xfd134c03, 0x133f7fc0}},
      {"last stage key", StageKeys[3], {0x0de1f3dd, 0xa2409243}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key, c.drawn) << c.name;

  std::set<std::pair<uint32_t, uint32_t>> seen;
  auto add = [&](const HashKey& key) { seen.insert({key.lo, key.hi}); };
  for (int code = 1; code <= 12; ++code)
    for (const HashKey& key : PieceKeys[code]) add(key);
  for (const HashKey& key : CastleKeys) add(key);
  for (const HashKey& key : EpKeys) add(key);
  for (const HashKey& key : StageKeys) add(key);
  add(WhiteToMoveKey);
  add(BlackToMoveKey);
  EXPECT_EQ(seen.size(), 12u * 64 + 16 + 64 + 4 + 2);
  for (const HashKey& key : PieceKeys[0]) EXPECT_EQ(key, HashKey{});
}

TEST_F(HashKeys, GeneratorIsTheMinimalStandardOneAndStaysInRange) {
  // Park and Miller's check value: from seed 1 the 10000th state is
  // 1043618065. A fresh start takes 40 steps, then one per draw.
  RandomState state{-1};
  double lowest = 1, highest = 0;
  for (int i = 0; i < 10000 - 40; ++i) {
    const double u = RandomUniform(state);
    lowest = std::min(lowest, u);
    highest = std::max(highest, u);
  }
  EXPECT_EQ(state.seed, 1043618065);
  EXPECT_GE(lowest, 0.0);
  EXPECT_LE(highest, 0.99999988);
  EXPECT_GT(highest, 0.999);
  EXPECT_LT(lowest, 0.001);
}

TEST_F(HashKeys, KeyParts) {
  const Position white = FromFen("4k3/8/8/8/3p4/8/4P3/4K3 w - -");
  const Position black = FromFen("4k3/8/8/8/3p4/8/4P3/4K3 b - -");
  EXPECT_EQ(white.key ^ black.key, WhiteToMoveKey ^ BlackToMoveKey);

  const Position withEp = FromFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3");
  const Position withoutEp = FromFen("4k3/8/8/8/3pP3/8/8/4K3 b - -");
  ASSERT_EQ(withEp.epSquare, Sq("e3"));
  EXPECT_EQ(withEp.key ^ withoutEp.key, EpKeys[0] ^ EpKeys[Sq("e3")]);

  const Position rights = FromFen("4k3/8/8/8/8/8/8/R3K2R w KQ -");
  const Position none = FromFen("4k3/8/8/8/8/8/8/R3K2R w - -");
  EXPECT_EQ(rights.key ^ none.key, CastleKeys[CASTLE_WK | CASTLE_WQ] ^ CastleKeys[0]);
}

TEST_F(HashKeys, ComputeHashKeyRebuildsTheInitialPosition) {
  Position pos = FromFen(StartFen);
  // Scramble what ComputeHashKey must rebuild from the board alone.
  pos.material = 77;
  pos.pieceCount[WHITE] = pos.pieceCount[BLACK] = 3;
  pos.pieceLists[WHITE][KNIGHT] = {1, {0, 17}};
  const HashKey key = ComputeHashKey(pos);
  EXPECT_EQ(key, pos.key);
  EXPECT_EQ(pos.material, 0);
  EXPECT_EQ(pos.pieceCount[WHITE], 8);
  EXPECT_EQ(pos.pieceCount[BLACK], 8);
  EXPECT_EQ(pos.castling, 15);
  EXPECT_EQ(pos.epSquare, 0);
  EXPECT_EQ(pos.inCheck, 0);
  const PieceList& knights = pos.pieceLists[WHITE][KNIGHT];
  ASSERT_EQ(knights.count, 2);
  EXPECT_EQ(knights.squares[1], Sq("b1"));
  EXPECT_EQ(knights.squares[2], Sq("g1"));
  const PieceList& rooks = pos.pieceLists[BLACK][ROOK];
  ASSERT_EQ(rooks.count, 2);
  EXPECT_EQ(rooks.squares[1], Sq("a8"));
  EXPECT_EQ(rooks.squares[2], Sq("h8"));
  for (int file = 0; file < 8; ++file) {
    EXPECT_EQ(pos.pieceLists[WHITE][PAWN].squares[file + 1], 8 + file);
    EXPECT_EQ(pos.pieceLists[BLACK][PAWN].squares[file + 1], 48 + file);
  }
  EXPECT_EQ(KingSquare(pos, WHITE), Sq("e1"));
  EXPECT_EQ(KingSquare(pos, BLACK), Sq("e8"));
  EXPECT_EQ(pos.pieceLists[WHITE][EMPTY].count, 0);

  // Material is from the side to move's view.
  Position blackToMove = FromFen("4k3/8/8/8/8/8/8/3QK3 b - -");
  EXPECT_EQ(blackToMove.material, -1000);
}

} // namespace
