// A real UCI client: polyglot runs `korvane uci` and we drive it from its
// xboard side, as an xboard GUI would. Every move it relays must be legal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "match/engine_process.h"

namespace {

constexpr int AnswerTimeoutMs = 60000; // only guards against a hang

class UciPolyglotTest : public ::testing::Test {
protected:
  void SetUp() override {
    // One directory per test: ctest runs them side by side.
    dir = std::filesystem::path(KORVANE_BUILD_DIR) / "polyglot_test" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    std::ofstream ini(dir / "korvane.ini");
    ini << "[PolyGlot]\nEngineDir = " << KORVANE_BUILD_DIR
        << "\nEngineCommand = ./korvane uci\nBook = false\nResign = false\nLog = true\n"
        << "LogFile = " << (dir / "polyglot.log").string() << "\n[Engine]\nHash = 16\n";
    ini.close();
    ASSERT_TRUE(StartEngineChild(child, "/usr/games/polyglot korvane.ini", dir.string(), true));
    SendLine(child, "xboard");
    SendLine(child, "protover 2");
    std::string line;
    ASSERT_EQ(WaitForLine(child, "feature done=1", line, AnswerTimeoutMs), ReadStatus::Line);
  }
  void TearDown() override { StopEngineChild(child); }

  // The engine's next move, checked on `pos` and played there.
  void ExpectEngineMove(Position& pos) {
    std::string line, skipped;
    ASSERT_EQ(WaitForLine(child, "move ", line, AnswerTimeoutMs, &skipped), ReadStatus::Line)
        << skipped;
    std::string text = line.substr(5);
    Move move = ParseUciMove(pos, text);
    ASSERT_NE(move, 0u) << "illegal move " << text << " in " << PositionToFen(pos);
    MakeMove(pos, move);
  }

  std::filesystem::path dir;
  EngineChild child;
};

TEST_F(UciPolyglotTest, PlaysLegalMovesThroughTheXboardSide) {
  Position pos;
  ASSERT_EQ(ParseFen(StartFen, pos), "");
  // The engine takes White at a fixed depth, then answers our moves.
  SendLine(child, "new");
  SendLine(child, "sd 4");
  SendLine(child, "go");
  ExpectEngineMove(pos);
  for (int ply = 0; ply < 8; ++ply) {
    MoveList legal;
    ASSERT_GT(LegalMoves(pos, legal), 0);
    Move ours = legal.entries[(ply * 7) % legal.count].move;
    SendLine(child, "usermove " + MoveToUci(ours));
    MakeMove(pos, ours);
    ExpectEngineMove(pos);
  }
  // A clock, then a long fixed time ended at once by "move now".
  SendLine(child, "level 40 1 0");
  SendLine(child, "time 3000");
  SendLine(child, "otim 3000");
  MoveList legal;
  LegalMoves(pos, legal);
  SendLine(child, "usermove " + MoveToUci(legal.entries[0].move));
  MakeMove(pos, legal.entries[0].move);
  ExpectEngineMove(pos);

  SendLine(child, "st 600");
  LegalMoves(pos, legal);
  SendLine(child, "usermove " + MoveToUci(legal.entries[0].move));
  MakeMove(pos, legal.entries[0].move);
  SendLine(child, "?");
  ExpectEngineMove(pos);

  // ping is answered only when the engine is ready.
  SendLine(child, "ping 7");
  std::string line;
  EXPECT_EQ(WaitForLine(child, "pong 7", line, AnswerTimeoutMs), ReadStatus::Line);
}

TEST_F(UciPolyglotTest, FindsTheMateOfASetUpPosition) {
  Position pos;
  ASSERT_EQ(ParseFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", pos), "");
  SendLine(child, "new");
  SendLine(child, "force");
  SendLine(child, "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  SendLine(child, "sd 3");
  SendLine(child, "go");
  std::string line;
  ASSERT_EQ(WaitForLine(child, "move ", line, AnswerTimeoutMs), ReadStatus::Line);
  EXPECT_EQ(line, "move d1d8");
}

} // namespace
