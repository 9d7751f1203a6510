// With the generated tables on its tablebase path, the engine through Eng9
// plays won 4-man endings to mate with the quickest moves the tables prove,
// defends lost ones as long as they allow, and holds drawn ones: a scripted
// host calls Eng9 for both sides and checks every move against the tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "host/exports.h"
#include "support/game_record_builder.h"
#include "support/test_engine.h"
#include "tbgen_support.h"

namespace {

class TbGenEngine : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    made = TbGenTestMake({"kqkr", "kbnk", "kpk"}, "engine");
    dir = made.dir;
    std::ofstream(dir + "/Velmoral.ini") << "[Tablebase]\nPath=" << dir << "\nCacheSizeKB=8192\n";
  }
  void SetUp() override {
    const char* previous = std::getenv("KORVANE_INI_DIR");
    saved = previous ? previous : "";
    hadValue = previous != nullptr;
    setenv("KORVANE_INI_DIR", dir.c_str(), 1);
  }
  void TearDown() override {
    if (hadValue)
      setenv("KORVANE_INI_DIR", saved.c_str(), 1);
    else
      unsetenv("KORVANE_INI_DIR");
  }
  static TbGenTestTables made;
  static std::string dir;
  std::string saved;
  bool hadValue = false;
};

TbGenTestTables TbGenEngine::made;
std::string TbGenEngine::dir;

int StoredByte(const Position& pos) {
  int men = pos.pieceCount[0] + pos.pieceCount[1] + pos.pieceLists[0][PAWN].count +
            pos.pieceLists[1][PAWN].count;
  return men == 2 ? 0 : TbGenTestByte(TbProbePosition(pos, 0));
}

// Plays from `start` with Eng9 moving for both sides at a fixed depth; every
// move must keep the tables' verdict at its best: the winner's distance falls
// by one per move, the loser's move leaves it the slowest mate, a drawn
// position stays drawn. Ends at mate, or after `drawPlies` plies of a draw.
// Returns the winner's moves to mate, or -1 for a drawn game.
int PlayOut(const std::string& start, int drawPlies) {
  Position pos{};
  EXPECT_EQ(ParseFen(start, pos), "") << start;
  std::vector<std::string> moves;
  int winnerMoves = 0;
  for (int ply = 0;; ply++) {
    int before = StoredByte(pos);
    MoveList legal;
    if (LegalMoves(pos, legal) == 0) {
      EXPECT_EQ(before, pos.inCheck ? -126 : 0) << start;
      return before == -126 ? winnerMoves : -1;
    }
    if (before == 0 && ply >= drawPlies) return -1;
    const std::vector<uint8_t> record = TestGameRecord(start, moves, FixedDepth(4));
    Move move = static_cast<Move>(Eng9(record.data()));
    std::string uci = MoveToUci(move);
    Move played = ParseUciMove(pos, uci);
    EXPECT_NE(played, 0u) << start << " after " << moves.size() << " plies: " << uci;
    if (played == 0) return -2;
    Position child = pos;
    MakeMove(child, played);
    int after = StoredByte(child);
    int expected = before > 0 ? -126 + (127 - before - 1) : before < 0 ? 127 - (before + 126) : 0;
    EXPECT_EQ(after, expected) << start << " after " << moves.size() << " plies: " << uci << " ("
                               << PositionToFen(pos) << ")";
    if (after != expected) return -2;
    if (before > 0) winnerMoves++;
    moves.push_back(uci);
    pos = child;
  }
}

// A random position of the table with the first side to move whose stored
// byte satisfies `wanted`, as a FEN with a random side playing White.
std::string RandomStart(const TbGenTable& t, std::mt19937& rng, bool (*wanted)(int), int& byte) {
  for (;;) {
    int squares[TbGenMaxMen];
    if (!TbGenTestRandomPosition(t, rng, 0, squares)) continue;
    TbGenPosition gen{{squares[0], squares[1], squares[2], squares[3], squares[4]}, 0, -1};
    byte = TbGenStoredValue(t, gen);
    if (wanted(byte)) return PositionToFen(TbGenTestPosition(t, squares, 0, -1, rng() % 2));
  }
}

} // namespace

TEST_F(TbGenEngine, ConvertsWonEndingsWithTheQuickestMoves) {
  TestEngine engine;
  ASSERT_EQ(TbMaxMen, 4);
  std::mt19937 rng(5);
  for (const char* name : {"kqk", "krk", "kpk", "kbnk", "kqkr"}) {
    const TbGenTable& t = made[name];
    for (int game = 0; game < 3; game++) {
      int byte;
      std::string start = RandomStart(
          t, rng, [](int b) { return b > 0 && b < 127 - 4; }, byte);
      int expected = 127 - byte;
      EXPECT_EQ(PlayOut(start, 0), expected) << name << " " << start;
    }
  }
}

TEST_F(TbGenEngine, HoldsDrawnEndings) {
  TestEngine engine;
  std::mt19937 rng(9);
  for (const char* name : {"kpk", "kqkr"}) {
    const TbGenTable& t = made[name];
    for (int game = 0; game < 2; game++) {
      int byte;
      std::string start = RandomStart(
          t, rng, [](int b) { return b == 0; }, byte);
      EXPECT_EQ(PlayOut(start, 16), -1) << name << " " << start;
    }
  }
}
