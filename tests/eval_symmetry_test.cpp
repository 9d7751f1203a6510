// Colour symmetry on positions from random legal games: the position mirrored
// top to bottom with the colours exchanged evaluates to the same value for the
// side to move, the other side to move gives the negated value, and the trace
// adds up to what Evaluate returns.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/notation.h"
#include "eval/eval_trace.h"
#include "eval/evaluate.h"
#include "eval_support.h"

namespace {

constexpr int Wide = 100000000;
constexpr int WantedPositions = 600;

std::string OtherSideToMove(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep, halfmove, fullmove;
  in >> placement >> side >> castling >> ep >> halfmove >> fullmove;
  return placement + (side == "w" ? " b " : " w ") + castling + " - " + halfmove + " " + fullmove;
}

// Random legal games from a fixed seed, a position kept every few plies;
// captures are preferred now and then so that games reach endings.
std::vector<std::string> GamePositions() {
  std::mt19937 random(31415);
  std::vector<std::string> fens;
  while (static_cast<int>(fens.size()) < WantedPositions) {
    Position pos = FromFen(StartFen);
    for (int ply = 0; ply < 250 && static_cast<int>(fens.size()) < WantedPositions; ++ply) {
      MoveList legal;
      if (LegalMoves(pos, legal) == 0) break;
      if (random() % 3 == 0) fens.push_back(PositionToFen(pos));
      Move chosen = legal.entries[random() % legal.count].move;
      if (random() % 2 == 0)
        for (int i = 0; i < legal.count; ++i)
          if (MoveFlags(legal.entries[i].move) & (MOVE_CAPTURE | MOVE_PROMOTION)) {
            chosen = legal.entries[i].move;
            break;
          }
      MakeMove(pos, chosen);
    }
  }
  return fens;
}

int EvaluateFen(const std::string& fen, Position& pos) {
  pos = FromFen(fen);
  SetGameStage(TestEval, pos);
  return Evaluate(TestEval, pos, -Wide, Wide);
}

TEST(EvalSymmetry, MirroredAndSideToMove) {
  PrepareEvaluation();
  int stages[4] = {};
  int otherSideChecked = 0;
  for (const std::string& fen : GamePositions()) {
    Position pos;
    const int value = EvaluateFen(fen, pos);
    ++stages[TestEval.gameStage];

    Position mirrored;
    EXPECT_EQ(EvaluateFen(MirrorFen(fen), mirrored), value) << fen << "\n" << MirrorFen(fen);

    // The trace comes from the same code and adds up to the value.
    SetGameStage(TestEval, pos);
    EvalTrace trace;
    EXPECT_EQ(EvaluateTraced(TestEval, pos, -Wide, Wide, trace), value) << fen;
    int sum = 0;
    for (int term = 0; term < EvalTermCount; ++term)
      sum += trace.bySide[term][WHITE] - trace.bySide[term][BLACK];
    EXPECT_EQ(pos.sideToMove == WHITE ? sum : -sum, value) << fen;

    // The side to move only decides the sign (skipped where the other side
    // would be giving check with the move).
    Position other;
    if (ParseFen(OtherSideToMove(fen), other).empty()) {
      SetGameStage(TestEval, other);
      EXPECT_EQ(Evaluate(TestEval, other, -Wide, Wide), -value) << fen;
      ++otherSideChecked;
    }
  }
  // The games reach every stage.
  for (int stage = 0; stage < 4; ++stage) EXPECT_GT(stages[stage], 10) << "stage " << stage;
  EXPECT_GT(otherSideChecked, WantedPositions / 2);
}

} // namespace
