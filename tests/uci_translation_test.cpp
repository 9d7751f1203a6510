// The UCI front end's translations: go into the record's clock fields (under
// the engine's own clock rule) and its own deadline, or into the target and
// hard limit of its own time management; the engine's score and move forms
// into UCI.
#include <gtest/gtest.h>

#include <sstream>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "uci/time_manager.h"
#include "uci/translation.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

struct GoCase {
  const char* go;
  bool whiteToMove;
  int mode, timeLeft, increment, movesToGo, fixedDepth, analysis;
  int64_t deadlineMs;
};

const GoCase GoCases[] = {
    // The clock rounds down to whole seconds: never more time than there is.
    {"wtime 2999 btime 5000 winc 999 binc 2000", true, 1, 2, 0, 32767, 0, 0, 1499},
    {"wtime 2999 btime 5000 winc 999 binc 2000", false, 1, 5, 2, 32767, 0, 0, 2500},
    {"wtime 999 btime 999", true, 1, 0, 0, 32767, 0, 0, 499},
    {"wtime 300000 btime 300000 winc 2000 binc 2000 movestogo 39", true, 1, 300, 2, 39, 0, 0,
     150000},
    // Values of any size are read as the largest a go takes: nothing overflows.
    {"wtime 9000000000000 btime 1", true, 1, 1000000, 0, 32767, 0, 0, 500000000},
    {"wtime 70000000000000 btime 70000000000000 winc 99999999999999999999 movestogo "
     "9223372036854775808",
     true, 1, 1000000, 1000000, 10000, 0, 0, 500000000},
    {"movetime 9223372036865", true, 1, 0, 0, 32767, 0, 2, 999999990},
    {"wtime -20 btime 1000", true, 1, 0, 0, 32767, 0, 0, 1},
    // Only the other side's clock: ours is taken to be the same.
    {"btime 5000 binc 2000", true, 1, 5, 2, 32767, 0, 0, 2500},
    {"wtime 2999 winc 999 movestogo 3", false, 1, 2, 0, 3, 0, 0, 1499},
    // Searches the front end ends: analysis on an empty clock, from depth 1.
    {"movetime 500", true, 1, 0, 0, 32767, 0, 2, 490},
    {"movetime 500 wtime 1000", true, 1, 0, 0, 32767, 0, 2, 490},
    {"infinite", false, 1, 0, 0, 32767, 0, 2, -1},
    {"infinite wtime 1000 btime 1000", true, 1, 0, 0, 32767, 0, 2, -1},
    {"", true, 1, 0, 0, 32767, 0, 2, -1},
    {"depth 7", true, 2, 0, 0, 32767, 7, 0, -1},
    {"depth 7 movetime 100", true, 2, 0, 0, 32767, 7, 2, 90},
    {"depth 7 wtime 4000 btime 4000", false, 2, 0, 0, 32767, 7, 0, 2000},
    {"depth 5000", true, 2, 0, 0, 32767, 100, 0, -1},
    {"depth 99999999999999999999999 movetime 99999999999999999999999", true, 2, 0, 0, 32767, 100, 2,
     999999990},
    {"nodes 1000 movestogo 5 wtime 10000 btime 1", true, 1, 10, 0, 5, 0, 0, 5000},
    // Node and mate limits are the front end's: alone they run as analysis.
    {"nodes 30000", true, 1, 0, 0, 32767, 0, 2, -1},
    {"mate 2", false, 1, 0, 0, 32767, 0, 2, -1},
    {"mate 3 depth 9", true, 2, 0, 0, 32767, 9, 0, -1},
};

TEST(UciTranslation, GoBecomesClockFieldsAndDeadline) {
  for (const GoCase& c : GoCases) {
    SCOPED_TRACE(std::string("go ") + c.go + (c.whiteToMove ? " (White)" : " (Black)"));
    GoRequest go;
    std::vector<std::string> notes;
    ASSERT_EQ(ParseGo(Words(c.go), go, notes), "");
    HostClock f = ClockFieldsForGo(go, c.whiteToMove);
    EXPECT_EQ(f.mode, c.mode);
    EXPECT_EQ(f.timeLeft, c.timeLeft);
    EXPECT_EQ(f.increment, c.increment);
    EXPECT_EQ(f.movesToGo, c.movesToGo);
    EXPECT_EQ(f.fixedDepth, c.fixedDepth);
    EXPECT_EQ(f.analysis, c.analysis);
    EXPECT_EQ(StopDeadlineMs(go, c.whiteToMove), c.deadlineMs);
  }
}

// Only go infinite and a go without any limit hold their bestmove for stop.
TEST(UciTranslation, OnlyAnUnlimitedGoWaitsForStop) {
  const struct {
    const char* go;
    bool waits;
  } cases[] = {
      {"", true},
      {"infinite", true},
      {"infinite nodes 100", true},
      {"nodes 100", false},
      {"mate 2", false},
      {"depth 3", false},
      {"movetime 50", false},
      {"wtime 1000", false},
      {"btime 1000", false},
      {"searchmoves e2e4", true},
      {"ponder", true},
  };
  for (const auto& c : cases) {
    GoRequest go;
    std::vector<std::string> notes;
    ASSERT_EQ(ParseGo(Words(c.go), go, notes), "") << c.go;
    EXPECT_EQ(WaitsForStop(go), c.waits) << c.go;
  }
}

TEST(UciTranslation, MateLimitCountsTheMovesOfTheSideToMove) {
  const struct {
    int64_t mate;
    int value, kind;
    bool found;
  } cases[] = {
      {2, 1, 2, true},                      // mate in 2
      {2, 0, 2, true},                      // mate in 1
      {2, 2, 2, false},                     // mate in 3
      {1, 0, 2, true},   {5, -1, 2, false}, // being mated
      {5, 1, 1, false},                     // a centipawn score
      {-1, 0, 2, false},                    // no mate limit
  };
  for (const auto& c : cases)
    EXPECT_EQ(MateFound(c.mate, c.value, c.kind), c.found)
        << c.mate << " " << c.value << " " << c.kind;
}

// Between node reports the count grows at the rate measured over the last
// two milliseconds or more; reports closer together keep the older base.
TEST(UciTranslation, NodesBetweenReportsAreEstimatedFromTheRecentRate) {
  NodeReports r;
  EXPECT_EQ(EstimatedNodes(r, 5000), 0); // nothing reported yet
  AddNodeReport(r, 1000, 1000);
  EXPECT_EQ(EstimatedNodes(r, 1000), 1000);
  EXPECT_EQ(EstimatedNodes(r, 2000), 2000); // 1000 nodes per ms since the go
  AddNodeReport(r, 5000, 3000);             // 2 ms on: the base moves
  EXPECT_EQ(r.previousNodes, 1000u);
  EXPECT_EQ(EstimatedNodes(r, 4000), 7000); // 2000 per ms
  AddNodeReport(r, 5100, 3010);             // 10 us on: the base stays
  EXPECT_EQ(r.previousNodes, 1000u);
  EXPECT_EQ(EstimatedNodes(r, 3010), 5100);
  // A base grown stale (8 ms) moves on even when reports come close.
  for (int64_t at = 3500; at <= 9000; at += 500)
    AddNodeReport(r, 5100 + 1000 * (at - 3010) / 500, at);
  EXPECT_GT(r.previousAtUs, 1000);
  EXPECT_EQ(EstimatedNodes(r, r.atUs + 500), r.nodes + 1000);
}

// Any length of digits is a number; past the range of 64 bits it is the
// nearer end of it.
TEST(UciTranslation, WholeNumbersSaturate) {
  const struct {
    const char* text;
    bool number;
    int64_t value;
  } cases[] = {
      {"0", true, 0},
      {"+12", true, 12},
      {"-7", true, -7},
      {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"-9223372036854775809", true, INT64_MIN},
      {"000000000000000000000000000042", true, 42},
      {"99999999999999999999999999999999999999", true, INT64_MAX},
      {"-99999999999999999999999999999999999999", true, INT64_MIN},
      {"", false, 0},
      {"-", false, 0},
      {"1-2", false, 0},
      {"12 ", false, 0},
  };
  for (const auto& c : cases) {
    int64_t value = 0;
    EXPECT_EQ(ParseWholeNumber(c.text, value), c.number) << c.text;
    if (c.number) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // Each limit of a go at its largest.
  GoRequest go;
  std::vector<std::string> notes;
  ASSERT_EQ(ParseGo(Words("nodes 99999999999999999999 mate 99999999999999999999 winc "
                          "99999999999999999999 btime -99999999999999999999"),
                    go, notes),
            "");
  EXPECT_EQ(go.nodes, MaxGoNodes);
  EXPECT_EQ(go.mate, MaxGoMate);
  EXPECT_EQ(go.winc, MaxGoMs);
  EXPECT_EQ(go.btime, 0);
}

TEST(UciTranslation, GoRefusesNonsenseAndNotesUnsupportedWords) {
  const char* bad[] = {"wtime abc",    "wtime",       "depth 0",     "depth -3",
                       "movetime 0",   "winc -5",     "movestogo 0", "fast",
                       "wtime 1e3",    "depth 3 foo", "btime 12x",   "nodes",
                       "movetime +-4", "nodes 0",     "mate -1",     "mate two"};
  for (const char* text : bad) {
    GoRequest go;
    std::vector<std::string> notes;
    EXPECT_NE(ParseGo(Words(text), go, notes), "") << text;
  }
  struct Noted {
    const char* go;
    size_t notes;
  } noted[] = {{"nodes 1000 depth 3", 0}, {"mate 2", 0},
               {"ponder wtime 100", 0},   {"searchmoves e2e4 d2d4 e7e8q depth 3", 0},
               {"wtime -5 btime -7", 2},  {"wtime 100 btime 100 winc 0 binc 0", 0}};
  for (const Noted& n : noted) {
    GoRequest go;
    std::vector<std::string> notes;
    EXPECT_EQ(ParseGo(Words(n.go), go, notes), "") << n.go;
    EXPECT_EQ(notes.size(), n.notes) << n.go;
  }
  // searchmoves takes the move-like words after it; ponder is a flag.
  GoRequest go;
  std::vector<std::string> notes;
  ASSERT_EQ(ParseGo(Words("searchmoves e2e4 d2d4 depth 3 ponder"), go, notes), "");
  EXPECT_EQ(go.depth, 3);
  EXPECT_EQ(go.searchMoves, (std::vector<std::string>{"e2e4", "d2d4"}));
  EXPECT_TRUE(go.ponder);
}

// searchmoves is checked on the root: what is not legal there, or named
// twice, is left out with a note; with nothing left every move is searched.
TEST(UciTranslation, SearchMovesAreTheLegalOnesNamed) {
  const struct {
    const char* fen;
    const char* words;
    const char* kept;
    size_t notes;
  } cases[] = {
      {StartFen, "a2a3 h2h4", "a2a3 h2h4", 0},
      {StartFen, "e2e4 e2e5 e2e4 g1f3", "e2e4 g1f3", 2},
      {StartFen, "e7e5 a1a2", "", 3},
      // Promotions are told apart by their piece.
      {"8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8n a7a8q a7a8n", "a7a8n a7a8q", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Position root;
    ASSERT_EQ(ParseFen(c.fen, root), "");
    std::vector<std::string> notes;
    std::vector<std::string> kept;
    for (Move m : RootSearchMoves(root, Words(c.words), notes)) kept.push_back(MoveToUci(m));
    EXPECT_EQ(kept, Words(c.kept));
    EXPECT_EQ(notes.size(), c.notes);
  }
}

// bestmove's ponder move: the variation's reply, when the variation starts
// with the move played and the reply is legal after it.
TEST(UciTranslation, PonderMoveIsTheVariationsLegalReply) {
  const struct {
    const char* best;
    const char* pv;
    const char* ponder;
  } cases[] = {
      {"e2e4", "e2e4 e7e5 g1f3", "e7e5"}, {"e2e4", "e2e4", ""}, {"d2d4", "e2e4 e7e5", ""},
      {"e2e4", "e2e4 e2e4", ""},          {"0000", "", ""},
  };
  Position root;
  ASSERT_EQ(ParseFen(StartFen, root), "");
  for (const auto& c : cases)
    EXPECT_EQ(PonderMove(root, c.best, Words(c.pv)), c.ponder) << c.best << " / " << c.pv;
}

TEST(UciTranslation, ScoresInUciTerms) {
  struct {
    int value, kind;
    const char* uci;
  } cases[] = {
      {37, 1, "cp 37"},   {-250, 1, "cp -250"},
      {0, 1, "cp 0"},     {0, 2, "mate 1"}, // mates with its next move
      {2, 2, "mate 3"},                     // the mated side makes two more moves
      {-1, 2, "mate -1"},                   // mated right after our next move
      {-2, 2, "mate -2"}, {5, 7, ""},       // a kind we do not know is left out
  };
  for (const auto& c : cases) EXPECT_EQ(UciScore(c.value, c.kind), c.uci) << c.value;
}

// Each helper takes a pawn table: no more threads than their tables fit in
// the room given.
TEST(UciTranslation, ThreadsKeepTheHelpersWithinMemory) {
  constexpr uint64_t Mb = 1 << 20;
  const struct {
    int threads;
    uint64_t helperBytes, room;
    int usable;
  } cases[] = {
      {1024, 6 * Mb, 12288 * Mb, 1024}, {1024, 672 * Mb, 12288 * Mb, 19},
      {4, 672 * Mb, 1000 * Mb, 2},      {8, 672 * Mb, 100 * Mb, 1},
      {1024, 672 * Mb, 0, 1024},        {1, 672 * Mb, 1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ThreadsWithinMemory(c.threads, c.helperBytes, c.room), c.usable)
        << c.threads << " threads, " << c.helperBytes / Mb << " MB each, room " << c.room / Mb;
}

TEST(UciTranslation, HostMovesInUciNotation) {
  struct {
    uint8_t bytes[4];
    const char* uci;
  } cases[] = {
      {{33, 35, 0, 0}, "e2e4"},  // host squares count file by file
      {{38, 39, 0, 3}, "e7e8n"}, // promotion codes: 2 queen, 3 knight, 4 bishop, 5 rook
      {{38, 39, 0, 2}, "e7e8q"}, {{9, 0, 0, 5}, "b2a1r"}, {{14, 23, 0, 4}, "b7c8b"},
      {{32, 48, 0, 0}, "e1g1"},  {{64, 35, 0, 0}, ""}, // no such square
      {{0, 0, 0, 0}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HostMoveToUci(c.bytes), c.uci) << c.uci;
}

// The front end's time management for clock games: what a go's clock gives
// as the move's target and hard limit, and when no iteration may start.
TEST(UciTimeManager, ClockBecomesTargetAndHardLimit) {
  const struct {
    const char* go;
    bool whiteToMove;
    int64_t overheadMs;
    bool onlyMove;
    int64_t targetMs, hardLimitMs;
  } cases[] = {
      // Sudden death: a thirtieth of the clock less the overhead, and three
      // quarters of the increment; at most four targets.
      {"wtime 10000 btime 10000 winc 100 binc 100", true, 50, false, 406, 1624},
      {"wtime 10000 btime 4000 winc 100 binc 200", false, 50, false, 281, 1124},
      // Only the other side's clock given: we play on it as if it were ours.
      {"btime 10000 binc 100", true, 50, false, 406, 1624},
      {"wtime 4000 winc 200", false, 50, false, 281, 1124},
      {"wtime 60000 btime 60000 winc 600 binc 600", true, 30, false, 2449, 9796},
      // Moves to go share the clock; far-off controls count as 50 moves.
      {"wtime 60000 btime 60000 movestogo 40", true, 50, false, 1498, 5992},
      {"wtime 100000 btime 1 movestogo 100", true, 0, false, 2000, 8000},
      // Never more than half of what is left, also for the last move before
      // the control and when the increment outweighs the clock.
      {"wtime 1000 btime 1000 movestogo 1", true, 50, false, 475, 475},
      {"wtime 200 btime 200 winc 1000 binc 1000", true, 50, false, 75, 75},
      // A clock inside the overhead, or run out: only the first iteration.
      {"wtime 30 btime 30 winc 100 binc 100", true, 50, false, 0, 0},
      {"wtime -20 btime 1000", true, 50, false, 0, 0},
      // One legal move: the first iteration is enough, the hard limit stands.
      {"wtime 10000 btime 10000", true, 0, true, 0, 1332},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("go ") + c.go + (c.whiteToMove ? " (White)" : " (Black)"));
    GoRequest go;
    std::vector<std::string> notes;
    ASSERT_EQ(ParseGo(Words(c.go), go, notes), "");
    MoveClock clock;
    ASSERT_TRUE(ClockOfGo(go, c.whiteToMove, clock));
    clock.overheadMs = c.overheadMs;
    clock.onlyMove = c.onlyMove;
    const MoveTimes times = PlanMoveTimes(clock);
    EXPECT_EQ(times.targetMs, c.targetMs);
    EXPECT_EQ(times.hardLimitMs, c.hardLimitMs);
    EXPECT_EQ(times.minimumDepth, c.onlyMove ? 1 : 5);
  }
  // Searches with other limits are not played on our clock.
  for (const char* text : {"movetime 500 wtime 1000 btime 1000", "infinite wtime 1000 btime 1000",
                           "depth 6 wtime 1000 btime 1000", "", "nodes 1000 mate 2"}) {
    GoRequest go;
    std::vector<std::string> notes;
    ASSERT_EQ(ParseGo(Words(text), go, notes), "");
    MoveClock clock;
    EXPECT_FALSE(ClockOfGo(go, true, clock)) << text;
  }
}

TEST(UciTimeManager, NeverBeyondTheRemainingTime) {
  for (int64_t remaining : {0, 1, 49, 50, 51, 120, 999, 1000, 10000, 600000, 360000000})
    for (int64_t increment : {0, 10, 100, 1000, 30000})
      for (int64_t movesToGo : {0, 1, 2, 10, 40, 500})
        for (int64_t overhead : {0, 50, 5000})
          for (bool onlyMove : {false, true}) {
            MoveClock clock{remaining, increment, movesToGo, overhead, onlyMove};
            const MoveTimes times = PlanMoveTimes(clock);
            SCOPED_TRACE(testing::Message() << remaining << " " << increment << " " << movesToGo
                                            << " " << overhead << " " << onlyMove);
            EXPECT_GE(times.targetMs, 0);
            EXPECT_LE(times.targetMs, times.hardLimitMs);
            EXPECT_LE(times.hardLimitMs, std::max<int64_t>(0, remaining - overhead));
          }
}

TEST(UciTimeManager, NoIterationStartsAfterAShareOfTheTargetOnceDeepEnough) {
  const struct {
    MoveTimes times;
    int64_t elapsedMs;
    int completedDepth;
    int steadyIterations;
    bool tooLate;
  } cases[] = {
      // Half the target when the best move has held for two iterations.
      {{406, 1624, 5}, 0, 9, 2, false},
      {{406, 1624, 5}, 202, 9, 2, false},
      {{406, 1624, 5}, 203, 9, 2, true},
      // Three quarters right after a change, less the longer it holds.
      {{400, 1600, 5}, 299, 9, 0, false},
      {{400, 1600, 5}, 300, 9, 0, true},
      {{400, 1600, 5}, 231, 9, 1, false},
      {{400, 1600, 5}, 232, 9, 1, true},
      {{400, 1600, 5}, 171, 9, 7, false},
      {{400, 1600, 5}, 172, 9, 7, true},
      // The minimum depth first, unless the hard limit ends the search.
      {{406, 1624, 5}, 1000, 4, 0, false},
      {{406, 1624, 5}, 1000, 5, 0, true},
      {{0, 0, 5}, 0, 5, 0, true},
      // An only move: right after the first iteration.
      {{0, 1332, 1}, 0, 1, 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        TooLateForAnotherIteration(c.times, c.elapsedMs, c.completedDepth, c.steadyIterations),
        c.tooLate)
        << c.times.targetMs << " " << c.elapsedMs << " " << c.completedDepth << " "
        << c.steadyIterations;
}

} // namespace
