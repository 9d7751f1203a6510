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
#include "match/engine_process.h"
#include "tbgen_support.h"

namespace {

// Stockfish's mate distance (positive: the side to move mates), or 0 when it
// reports none.
int StockfishMate(EngineChild& sf, const std::string& fen) {
  SendLine(sf, "ucinewgame");
  SendLine(sf, "position fen " + fen);
  SendLine(sf, "go depth 30");
  std::string line, skipped;
  if (WaitForLine(sf, "bestmove", line, 60000, &skipped) != ReadStatus::Line) return 0;
  int mate = 0;
  size_t at = 0;
  while ((at = skipped.find("score mate ", at)) != std::string::npos) {
    at += 11;
    mate = std::stoi(skipped.substr(at));
  }
  return mate;
}

} // namespace

TEST(TbGenStockfish, ShortMatesAgree) {
  TbGenContext ctx;
  std::string dir = TbGenTestWrite(ctx, {"kqkr", "kbnk", "kpk"}, "stockfish");
  TbConfigureFrom(dir.c_str(), "");
  EngineChild sf;
  ASSERT_TRUE(StartEngineChild(sf, "/usr/games/stockfish", "", true));
  SendLine(sf, "uci");
  std::string line;
  ASSERT_EQ(WaitForLine(sf, "uciok", line, 10000), ReadStatus::Line);
  std::mt19937 rng(3);
  int compared = 0;
  for (const char* name : {"kqkr", "kbnk", "krk", "kqk", "kpk"}) {
    const TbGenTable& t = *ctx.tables[name];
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
      int theirs = StockfishMate(sf, fen);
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
