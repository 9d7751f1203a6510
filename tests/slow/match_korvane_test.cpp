// korvane uci in real games through the match runner: twenty against
// Stockfish at reduced strength at 2 s + 0.05 s, and two against itself on a
// very fast clock. Korvane must never play an illegal move, crash or lose on
// time. The Stockfish games' PGN stays in the build directory.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/stockfish_match.h"

namespace {

TEST(KorvaneMatch, TwentyGamesAgainstStockfish) {
  MatchSettings settings =
      KorvaneAgainstStockfish("Korvane vs Stockfish (UCI_Elo 1500)", "korvane_vs_stockfish.pgn");
  settings.engines[1].options.push_back({"UCI_LimitStrength", "true"});
  settings.engines[1].options.push_back({"UCI_Elo", "1500"});
  settings.games = 20;
  settings.baseMs = 2000;
  settings.incrementMs = 50;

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

// Korvane against itself on a very fast clock, under the front end's own
// time management: no time loss, and every move comes from a search that
// reported its score (the first iteration always completes).
TEST(KorvaneMatch, AVeryFastClockLosesNoTime) {
  MatchSettings settings;
  for (MatchEngine& engine : settings.engines) {
    engine.command = std::string("'") + KORVANE_BUILD_DIR + "/korvane' uci";
    engine.options = {{"Hash", "16"}};
  }
  settings.games = 2;
  settings.baseMs = 1000;
  settings.incrementMs = 10;
  settings.maxPlies = 160;
  settings.verbose = true;

  MatchSummary summary;
  ASSERT_EQ(RunMatch(settings, summary), "");
  ASSERT_EQ(summary.games.size(), 2u);
  for (const GameOutcome& game : summary.games) {
    EXPECT_EQ(game.offender, -1) << game.detail;
    for (size_t ply = game.openingPlies; ply < game.comments.size(); ++ply) {
      const std::string& comment = game.comments[ply];
      EXPECT_TRUE(comment[0] == '+' || comment[0] == '-') << "ply " << ply << ": " << comment;
    }
  }
}
