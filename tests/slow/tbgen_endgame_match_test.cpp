// Korvane with a five-man table on its tablebase path, through `korvane uci`,
// against Stockfish at full strength from won KQN-KR positions: each start
// position is played twice, once with Korvane on the winning side, which it
// must convert to mate while reporting the table's mate scores, giving no
// draw away. The PGN stays in the build directory.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/fen.h"
#include "support/stockfish_match.h"
#include "tbgen_support.h"

namespace {

constexpr int StartPositions = 3;
constexpr int MinMoves = 12, MaxMoves = 30; // the winner's moves to mate at the start

TEST(TbGenEndgameMatch, WonFiveManEndingsAreConvertedAgainstStockfish) {
  const TbGenTestTables made = TbGenTestMake({"kqnkr"}, "endgame-match", 2);
  const TbGenTable& t = made["kqnkr"];
  MatchSettings settings =
      KorvaneAgainstStockfish("Korvane with KQNKR vs Stockfish", "korvane_kqnkr_vs_stockfish.pgn");
  std::mt19937 rng(21);
  while (settings.openings.size() < StartPositions) {
    int squares[TbGenMaxMen];
    ASSERT_TRUE(TbGenTestRandomPosition(t, rng, 0, squares));
    TbGenPosition gen{{squares[0], squares[1], squares[2], squares[3], squares[4]}, 0, -1};
    int stored = TbGenStoredValue(t, gen);
    if (stored < 127 - MaxMoves || stored > 127 - MinMoves) continue;
    Position pos = TbGenTestPosition(t, squares, 0, -1, settings.openings.size() % 2 == 1);
    if (pos.inCheck) continue;
    settings.openings.push_back({PositionToFen(pos), {}});
  }
  settings.engines[0].options.push_back({"TablebasePath", made.dir});
  settings.games = 2 * StartPositions;
  settings.baseMs = 10000;
  settings.incrementMs = 100;
  settings.maxPlies = 400;

  MatchSummary summary;
  ASSERT_EQ(RunMatch(settings, summary), "");
  ASSERT_EQ(summary.games.size(), size_t(2 * StartPositions));
  for (const GameOutcome& game : summary.games) {
    Position start{};
    ASSERT_EQ(ParseFen(game.fen, start), "");
    bool korvaneWins = (start.sideToMove == WHITE) == (game.white == 0);
    if (!korvaneWins) continue;
    EXPECT_EQ(game.end, GameEnd::Checkmate) << game.fen << ": " << game.detail;
    EXPECT_EQ(game.result, game.white == 0 ? "1-0" : "0-1") << game.fen << ": " << game.detail;
    ASSERT_FALSE(game.comments.empty());
    EXPECT_EQ(game.comments[0].rfind("+M", 0), 0u) << game.fen << ": " << game.comments[0];
  }
  EXPECT_EQ(summary.failures[0] + summary.illegalMoves[0] + summary.timeForfeits[0], 0);
  std::printf("Korvane %d, Stockfish %d, draws %d; PGN in %s\n", summary.wins[0], summary.wins[1],
              summary.draws, settings.pgnPath.c_str());
}

} // namespace
