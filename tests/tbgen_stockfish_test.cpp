// Short mates of generated tables against Stockfish: for random positions
// whose side to move mates within four moves, or is mated within two,
// Stockfish's "score mate" at depth 30 gives the same distance. Stockfish's
// pruning sometimes misses the quickest mate, above all after a promotion, so
// with pawns it only has to agree on who mates and find no quicker mate than
// the table's.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/fen.h"
#include "tbgen_support.h"

TEST(TbGenStockfish, ShortMatesAgree) {
  const TbGenTestTables made = TbGenTestMake({"kqkr", "kbnk", "kpk"}, "stockfish");
  TbConfigureFrom(made.dir.c_str(), "");
  EngineChild sf;
  ASSERT_TRUE(TbGenTestStartStockfish(sf));
  std::mt19937 rng(3);
  int compared = 0;
  for (const char* name : {"kqkr", "kbnk", "krk", "kqk", "kpk"}) {
    const TbGenTable& t = made[name];
    for (int found = 0, attempts = 0; found < 6 && attempts < 200000; attempts++) {
      int s = attempts % 2, squares[TbGenMaxMen];
      ASSERT_TRUE(TbGenTestRandomPosition(t, rng, s, squares));
      Position pos = TbGenTestPosition(t, squares, s, -1, rng() % 2);
      int stored = TbGenTestByte(TbProbePosition(pos, 0));
      // Wins alternate with losses.
      int mate = stored > 0 && stored < 127 ? 127 - stored : stored < 0 ? -(stored + 126) : 0;
      bool wanted = found % 2 == 0 ? mate >= 1 && mate <= 4 : mate <= -1 && mate >= -2;
      if (!wanted) continue;
      found++;
      std::string fen = PositionToFen(pos);
      int theirs = TbGenTestStockfishMate(sf, fen, "go depth 30");
      if (t.pawns) {
        EXPECT_TRUE(mate > 0 ? theirs >= mate : theirs < 0 && theirs <= mate) << name << " " << fen;
      } else {
        EXPECT_EQ(theirs, mate) << name << " " << fen;
      }
      compared++;
    }
  }
  EXPECT_GE(compared, 20);
  StopEngineChild(sf);
  TbShutdown();
}
