// The evaluation's weight sets: Classic's keeps its scores through the shared
// term code, Modern's differs from it but is as colour-blind, and the two
// never read each other's pawn entries.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <string>

#include "eval/evaluate.h"
#include "eval/modern_weights.h"
#include "eval/tunable_eval.h"
#include "eval_support.h"

namespace {

constexpr int Wide = 100000000;

// Middlegames with castled and uncastled kings, a bishop ending and a pawn
// ending, with the values Classic gives them for the side to move.
struct Scored {
  const char* fen;
  int classic;
};
constexpr Scored Positions[] = {
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 1", -260},
    {"r2q1rk1/1b2bppp/p3pn2/1p6/3N4/P1N1P3/1P2BPPP/R2Q1RK1 b - - 0 1", 25},
    {"8/5pk1/6p1/1P5p/5P2/6PK/8/2b5 w - - 0 1", -194},
    {"2r2rk1/1b3ppp/p3p3/1p2P3/3N1P2/P1q5/1P4PP/R2Q1R1K w - - 0 1", -15},
    {"r3k2r/ppp2ppp/2nqbn2/3pp3/3PP3/2NQBN2/PPP2PPP/R3K2R w KQkq - 0 1", 0},
};

// Ranks reversed and colours exchanged (no e.p. square in these positions).
std::string MirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, rest;
  in >> placement >> side >> castling;
  std::getline(in, rest);
  std::string mirrored;
  std::istringstream ranks(placement);
  for (std::string rank; std::getline(ranks, rank, '/');) {
    for (char& c : rank)
      c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c))
                                                      : char(std::toupper(c));
    mirrored = mirrored.empty() ? rank : rank + '/' + mirrored;
  }
  std::string rights;
  for (char c : std::string("KQkq"))
    if (castling.find(std::isupper(static_cast<unsigned char>(c))
                          ? std::tolower(c)
                          : std::toupper(c)) != std::string::npos)
      rights += c;
  return mirrored + (side == "w" ? " b " : " w ") + (rights.empty() ? "-" : rights) + rest;
}

class EvalModernWeights : public testing::Test {
protected:
  void SetUp() override { PrepareEvaluation(); }
};

// The shared term code with Classic's weights held in a mutable record (so
// nothing folds, material is counted and pawns are scored afresh) gives what
// the compiled Classic gives, and that is Classic's score of old.
TEST_F(EvalModernWeights, ClassicScoresKept) {
  TunableWeights = ClassicWeights;
  for (const Scored& p : Positions) {
    for (const std::string& fen : {std::string(p.fen), MirrorFen(p.fen)}) {
      const Position pos = FromFen(fen);
      SetGameStage(TestEval, pos);
      EXPECT_EQ(Evaluate(TestEval, pos, -Wide, Wide), p.classic) << fen;
      LoadOtherTables(TestEval, TunableWeights);
      EXPECT_EQ(EvaluateTunable(TestEval, pos), p.classic) << fen;
    }
  }
}

// Modern's weights are a set of their own, colour-blind like Classic's: the
// mirrored position scores the same for its side to move.
TEST_F(EvalModernWeights, ModernDiffersAndIsSymmetric) {
  EXPECT_NE(std::memcmp(&ModernWeights, &ClassicWeights, sizeof(EvalWeights)), 0);
  int differing = 0;
  for (const Scored& p : Positions) {
    const Position pos = FromFen(p.fen);
    const Position mirror = FromFen(MirrorFen(p.fen));
    SetGameStage(TestEval, pos);
    const int modern = EvaluateModern(TestEval, pos, -Wide, Wide);
    SetGameStage(TestEval, mirror);
    EXPECT_EQ(EvaluateModern(TestEval, mirror, -Wide, Wide), modern) << p.fen;
    differing += modern != p.classic;
  }
  EXPECT_GE(differing, 3);
}

// Classic and Modern entries of one pawn structure sit in the same slot: each
// style's lookup after the other's must still see its own score.
TEST_F(EvalModernWeights, StylesKeepTheirOwnPawnEntries) {
  for (const Scored& p : Positions) {
    const Position pos = FromFen(p.fen);
    SetGameStage(TestEval, pos);
    TunableWeights = ModernWeights;
    LoadOtherTables(TestEval, TunableWeights);
    const int modern = EvaluateTunable(TestEval, pos); // no table involved
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(Evaluate(TestEval, pos, -Wide, Wide), p.classic) << p.fen;
      EXPECT_EQ(EvaluateModern(TestEval, pos, -Wide, Wide), modern) << p.fen;
    }
  }
}

} // namespace
