// What the search finds: mates with their distance, and the draws it must
// recognise (stalemate, fifty moves, repetition of a game position).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>

#include "board/fen.h"
#include "board/hash_keys.h"
#include "board/notation.h"
#include "eval/game_stage.h"
#include "host/import_position.h"
#include "host/records.h"
#include "host/reports.h"
#include "host/session.h"
#include "search/classic/search.h"
#include "search/classic/think.h"
#include "search/scores.h"
#include "search/search_state.h"
#include "support/game_record_builder.h"
#include "support/test_engine.h"

namespace {

struct Outcome {
  std::string move;
  int value, kind;
};

// Searches through Eng9 and reads the last variation report.
Outcome Play(const std::string& fen, const std::vector<std::string>& moves, int depth) {
  TestEngine engine;
  const std::vector<uint8_t> record = TestGameRecord(fen, moves, FixedDepth(depth));
  const int best = Eng9(record.data());
  Outcome out{MoveToUci(best), 0, 0};
  for (const Func3Call& c : RecordedCalls)
    if (c.code == MsgPv) {
      out.value = ReadI16(c.bytes.data(), PvScoreValueOffset);
      out.kind = ReadI16(c.bytes.data(), PvScoreKindOffset);
    }
  return out;
}

TEST(SearchResults, FindsForcedMatesWithTheirDistance) {
  struct {
    const char* fen;
    const char* move;
    int movesAfter; // moves the mated side still makes
  } cases[] = {
      {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "d5f6", 1},
      {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", "f8c5", 2},
      {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", "b1g6", 2},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    const Outcome out = Play(c.fen, {}, 10);
    EXPECT_EQ(out.move, c.move);
    EXPECT_EQ(out.kind, HostScoreMate);
    EXPECT_EQ(out.value, c.movesAfter);
  }
  // The mated side sees its own mate as a negative distance.
  const Outcome lost =
      Play("r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", {"d5f6"}, 10);
  EXPECT_EQ(lost.kind, HostScoreMate);
  EXPECT_EQ(lost.value, -1);
}

TEST(SearchResults, FindsTheWinningMoveOfClassicTactics) {
  struct {
    const char* fen;
    const char* move;
    int depth;
  } cases[] = {
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6", 7},
      {"8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1", "b3b2", 7},
      {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", "e3g3", 7},
      {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", "h6h7", 7},
      {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", "c6c4", 7},
      // Zugzwangs, where a null move alone would see a cut-off.
      {"1q1k4/2Rr4/8/2Q3K1/8/8/8/8 w - - 0 1", "g5h6", 6},
      {"8/8/p1p5/1p5p/1P5p/8/PPP2K1p/4R1rk w - - 0 1", "e1f1", 10},
  };
  for (const auto& c : cases) EXPECT_EQ(Play(c.fen, {}, c.depth).move, c.move) << c.fen;
}

// Searches one node below the root directly, as the tree meets it, with a
// worker of its own on the engine's tables.
int SearchChild(const std::string& fen, int ply) {
  static SearchWorker w;
  static std::atomic<int> stop{0};
  static SearchLimits limits;
  Position pos{};
  EXPECT_EQ(ParseFen(fen, pos), "") << fen;
  std::fill(std::begin(w.gameKeys), std::end(w.gameKeys), HashKey{});
  w.gameLength = 1;
  w.eval.gameStage = 0;
  w.eval.pawnTable = &Engine.tables.pawnTable;
  w.transpositionTable = &Engine.tables.transpositionTable;
  limits.stop = &stop;
  w.limits = &limits;
  w.stop = &stop;
  w.iterationDepth = w.startDepth = 1;
  w.rootAlpha = -MateScore;
  w.rootBeta = MateScore;
  w.plyStack[ply] = pos;
  return Search(w, -MateScore, MateScore, 128, ply);
}

TEST(SearchResults, DrawsAndMatesInsideTheTree) {
  struct {
    const char* fen;
    int ply, score;
  } cases[] = {
      // Stalemate: Black to move, no legal move, not in check.
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 1, 0},
      // Checkmated at ply 3.
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 3, 3 - MateScore},
      // A won position (mate in one) is still a draw once fifty moves have passed.
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 100 80", 1, 0},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 98 80", 1, MateScore - 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    TestEngine engine; // a fresh table: the half-move clock is not part of the key
    EXPECT_EQ(SearchChild(c.fen, c.ply), c.score);
  }
}

TEST(SearchResults, GameRepetitionIsADrawInsideTheTreeNotAtTheRoot) {
  // White, a queen and a rook down, repeats a position of the game at once.
  const Outcome saved = Play("7k/8/8/8/7q/7r/8/KN6 w - - 0 1", {"b1c3", "h8g8", "c3b1", "g8h8"}, 6);
  EXPECT_EQ(saved.move, "b1c3");
  EXPECT_EQ(saved.kind, HostScoreCentipawns);
  EXPECT_EQ(saved.value, 0);

  // Black, stronger, stands in a repeated position and plays on for the win,
  // avoiding the move that would repeat the game's position once more.
  const Outcome winning =
      Play("7k/8/8/8/7q/7r/8/KN6 b - - 0 1", {"h8g8", "b1c3", "g8h8", "c3b1"}, 6);
  EXPECT_NE(winning.move, "h8g8");
  EXPECT_TRUE(winning.kind == HostScoreMate || winning.value > 500) << winning.value;
}

} // namespace
