// Twenty games of korvane uci against Stockfish at reduced strength, at
// 2 s + 0.05 s, through the match runner: Korvane must never play an
// illegal move, crash or lose on time. The PGN stays in the build directory.
#include <gtest/gtest.h>

#include <cstdio>

#include "match/match_runner.h"

namespace {

TEST(KorvaneMatch, TwentyGamesAgainstStockfish) {
  MatchSettings settings;
  settings.engines[0].command = std::string("'") + KORVANE_BUILD_DIR + "/korvane' uci";
  settings.engines[0].options = {{"Hash", "16"}};
  settings.engines[1].command = "/usr/games/stockfish";
  settings.engines[1].options = {
      {"Threads", "1"}, {"Hash", "16"}, {"UCI_LimitStrength", "true"}, {"UCI_Elo", "1500"}};
  settings.games = 20;
  settings.baseMs = 2000;
  settings.incrementMs = 50;
  settings.event = "Korvane vs Stockfish (UCI_Elo 1500)";
  settings.pgnPath = std::string(KORVANE_BUILD_DIR) + "/korvane_vs_stockfish.pgn";
  settings.verbose = true;

  MatchSummary summary;
  ASSERT_EQ(RunMatch(settings, summary), "");
  EXPECT_EQ(summary.names[0], "Korvane 3.14");
  ASSERT_EQ(summary.games.size(), 20u);
  for (const GameOutcome& game : summary.games) EXPECT_NE(game.offender, 0) << game.detail;
  EXPECT_EQ(summary.timeForfeits[0], 0);
  EXPECT_EQ(summary.illegalMoves[0], 0);
  EXPECT_EQ(summary.failures[0], 0);
  std::printf("Korvane %d, Stockfish %d, draws %d; PGN in %s\n", summary.wins[0], summary.wins[1],
              summary.draws, settings.pgnPath.c_str());
}

} // namespace
