// The driver's iterations: where they start, and what ends them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "board/fen.h"
#include "board/notation.h"
#include "host/records.h"
#include "host/reports.h"
#include "host/session.h"
#include "search/classic/think.h"
#include "search/search_state.h"
#include "search/transposition.h"
#include "support/game_record_builder.h"
#include "support/test_engine.h"

namespace {

std::vector<int> ReportedDepths() {
  std::vector<int> depths;
  for (const Func3Call& c : RecordedCalls)
    if (c.code == MsgDepth) depths.push_back(ReadI16(c.bytes.data(), DepthValueOffset));
  return depths;
}

TEST(SearchDriver, StartDepthFollowsThePredictedReply) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  struct {
    const char* name;
    int predictedMoves; // how many moves of the last variation the game followed
    TestClock clock;
    int startDepth;
  } cases[] = {
      {"reply as predicted", 2, FixedDepth(6), 4},
      {"only our move played", 1, FixedDepth(6), 5},
      {"reply as predicted, short clock", 2, TestClock{1, 4, 0, 32767, 0, 0}, 1},
      {"another game", 0, FixedDepth(6), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    const std::vector<uint8_t> first = TestGameRecord(fen, {}, FixedDepth(6));
    Eng9(first.data());
    ASSERT_EQ(Engine.worker.lastCompletedDepth, 6);
    ASSERT_NE(Engine.worker.pvTable[0][1], 0u);
    std::vector<std::string> moves;
    for (int i = 0; i < c.predictedMoves; ++i)
      moves.push_back(MoveToUci(Engine.worker.pvTable[0][i]));
    const std::vector<uint8_t> second =
        TestGameRecord(c.predictedMoves ? fen : StartFen, moves, c.clock);
    ResetFunc3Recorder();
    Eng9(second.data());
    const std::vector<int> depths = ReportedDepths();
    ASSERT_FALSE(depths.empty());
    EXPECT_EQ(depths.front(), c.startDepth);
  }
}

TEST(SearchDriver, FixedDepthEndsAfterItsIteration) {
  for (int limit : {1, 4, 7}) {
    TestEngine engine;
    const std::vector<uint8_t> record = TestGameRecord(StartFen, {}, FixedDepth(limit));
    EXPECT_NE(Eng9(record.data()), 0);
    EXPECT_EQ(Engine.worker.lastCompletedDepth, limit);
    EXPECT_EQ(ReportedDepths().back(), limit);
  }
  // Depth 0 stops before the first iteration: no move.
  TestEngine engine;
  const std::vector<uint8_t> record = TestGameRecord(StartFen, {}, FixedDepth(0));
  EXPECT_EQ(Eng9(record.data()), 0);
  EXPECT_TRUE(ReportedDepths().empty());
}

TEST(SearchDriver, AnEmptyClockTimesOutInTheSecondIterationUnlessAnalysing) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  {
    TestEngine engine;
    const std::vector<uint8_t> record = TestGameRecord(fen, {}, TestClock{1, 0, 0, 32767, 0, 0});
    EXPECT_NE(Eng9(record.data()), 0);
    EXPECT_EQ(Engine.worker.lastCompletedDepth, 1);
    EXPECT_EQ(ReportedDepths(), (std::vector<int>{1, 2}));
  }
  // The same clock in analysis mode: only the host's stop ends the search.
  TestEngine engine;
  Func3Hook = [](const Func3Call& call) {
    if (call.code == MsgDepth && ReadI16(call.bytes.data(), DepthValueOffset) == 6) Eng3();
  };
  const std::vector<uint8_t> record = TestGameRecord(fen, {}, TestClock{1, 0, 0, 32767, 0, 2});
  EXPECT_NE(Eng9(record.data()), 0);
  EXPECT_EQ(Engine.worker.lastCompletedDepth, 5);
  EXPECT_EQ(ReportedDepths().back(), 6);
}

// A stop while a root move is being searched: that move's cut-short score
// must not make it the best move. What is played is the last completed
// iteration's move, or a root move of the stopped iteration that was
// searched to the end, and each of those was reported before the stop.
TEST(SearchDriver, AStopPlaysOnlyRootMovesSearchedToTheEnd) {
  struct {
    const char* fen;
    int depth;      // the iteration in which the stop comes
    int moveNumber; // while this root move is searched
  } cases[] = {
      // The side to move stands worse (its queen is attacked), so a cut-short
      // score of 0 would beat every move searched to the end.
      {"rnb1kbnr/pppp1ppp/8/4p1q1/4P3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 3 3", 6, 2},
      {"rnb1kbnr/pppp1ppp/8/4p1q1/4P3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 3 3", 7, 9},
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", 7, 5},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", 8, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fen << " depth " << c.depth << " move " << c.moveNumber);
    TestEngine engine;
    int depth = 0;
    uint32_t lastReported = 0;
    bool stopped = false;
    Func3Hook = [&](const Func3Call& call) {
      const uint8_t* b = call.bytes.data();
      if (call.code == MsgDepth) depth = ReadI16(b, DepthValueOffset);
      if (call.code == MsgPv && ReadI16(b, PvLengthOffset) > 0)
        lastReported = ReadU32(b, PvMovesOffset);
      if (call.code == MsgCurrentMove && depth == c.depth &&
          ReadI16(b, MoveNumberOffset) == c.moveNumber) {
        stopped = true;
        Eng3();
      }
    };
    const std::vector<uint8_t> record = TestGameRecord(c.fen, {}, Analysis());
    const int best = Eng9(record.data());
    ASSERT_TRUE(stopped);
    EXPECT_EQ(ToHostMove(best), lastReported);
    // The stopped iteration is not taken as completed.
    EXPECT_EQ(Engine.worker.lastCompletedDepth, c.depth - 1);
  }
}

TEST(SearchDriver, GenerationsRunFromTwoToOneHundredAndOne) {
  TestEngine engine;
  const std::vector<uint8_t> record = TestGameRecord(StartFen, {}, FixedDepth(1));
  Engine.tables.transpositionTable.searchGeneration = 1;
  Eng9(record.data());
  EXPECT_EQ(Engine.tables.transpositionTable.searchGeneration, 2);
  Engine.tables.transpositionTable.searchGeneration = 100;
  Eng9(record.data());
  EXPECT_EQ(Engine.tables.transpositionTable.searchGeneration, 101);
  Eng9(record.data());
  EXPECT_EQ(Engine.tables.transpositionTable.searchGeneration, 2);
}

// Workers that share nothing: one worker's search must not change another's.
// A's second search of a position (on its own kept table, killers and
// variation) counts the same nodes whether or not B searched in between.
TEST(SearchDriver, WorkersSearchIndependently) {
  struct Searcher {
    SearchWorker worker;
    HashTables tables;
    Game game;
  };
  const SearchReports quiet = {nullptr, [](void*, int) {}, [](void*, Move, int, int) {},
                               [](void*, const Move*, int, int) {}};
  std::atomic<int> stop{0};
  SearchLimits limits;
  limits.maxDepth = 5;
  limits.stop = &stop;
  auto search = [&](Searcher& s, const char* fen) {
    Position root{};
    EXPECT_EQ(ParseFen(fen, root), "");
    s.game.rootPosition = root;
    s.game.gameKeys[1] = root.key;
    s.game.gameLength = 1;
    EXPECT_NE(Think(s.worker, s.tables, s.game, limits, quiet), 0);
    return s.worker.nodeCount;
  };
  const char* fenA = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  const char* fenB = "r1b2rk1/ppq1bppp/2p1pn2/8/2NP4/2N1P3/PP2BPPP/2RQK2R w K - 0 1";
  TestEngine engine; // the tables' keys and the geometry
  auto alone = std::make_unique<Searcher>();
  auto a = std::make_unique<Searcher>();
  auto b = std::make_unique<Searcher>();
  for (Searcher* s : {alone.get(), a.get(), b.get()}) SizeHashTables(s->tables, 1);
  search(*alone, fenA);
  const int aloneSecond = search(*alone, fenA);
  search(*a, fenA);
  search(*b, fenB);
  EXPECT_EQ(search(*a, fenA), aloneSecond);
  for (Searcher* s : {alone.get(), a.get(), b.get()}) FreeHashTables(s->tables);
}

} // namespace
