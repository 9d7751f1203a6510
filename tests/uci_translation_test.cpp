// The UCI front end's translations: go into the record's clock fields (under
// the engine's own clock rule) and its own deadline, the engine's score and
// move forms into UCI.
#include <gtest/gtest.h>

#include <sstream>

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
    {"wtime 9000000000000 btime 1", true, 1, 1000000, 0, 32767, 0, 0, 4500000000000},
    {"wtime -20 btime 1000", true, 1, 0, 0, 32767, 0, 0, 1},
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
    {"nodes 1000 movestogo 5 wtime 10000 btime 1", true, 1, 10, 0, 5, 0, 0, 5000},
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

TEST(UciTranslation, GoRefusesNonsenseAndNotesUnsupportedLimits) {
  const char* bad[] = {"wtime abc", "wtime",       "depth 0",     "depth -3",  "movetime 0",
                       "winc -5",   "movestogo 0", "fast",        "wtime 1e3", "depth 3 foo",
                       "btime 12x", "nodes",       "movetime +-4"};
  for (const char* text : bad) {
    GoRequest go;
    std::vector<std::string> notes;
    EXPECT_NE(ParseGo(Words(text), go, notes), "") << text;
  }
  struct Noted {
    const char* go;
    size_t notes;
  } noted[] = {{"nodes 1000 depth 3", 1}, {"mate 2", 1},
               {"ponder wtime 100", 1},   {"searchmoves e2e4 d2d4 e7e8q depth 3", 1},
               {"wtime -5 btime -7", 2},  {"wtime 100 btime 100 winc 0 binc 0", 0}};
  for (const Noted& n : noted) {
    GoRequest go;
    std::vector<std::string> notes;
    EXPECT_EQ(ParseGo(Words(n.go), go, notes), "") << n.go;
    EXPECT_EQ(notes.size(), n.notes) << n.go;
  }
  GoRequest go;
  std::vector<std::string> notes;
  ASSERT_EQ(ParseGo(Words("searchmoves e2e4 d2d4 depth 3"), go, notes), "");
  EXPECT_EQ(go.depth, 3);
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

} // namespace
