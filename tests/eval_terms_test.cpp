// The evaluation's terms on small positions whose values are worked out by
// hand below, the stage rule and tables, the lazy exit and the clamps.
#include <gtest/gtest.h>

#include <string>

#include "eval/eval_trace.h"
#include "eval/evaluate.h"
#include "eval/pieces.h"
#include "eval/stage_tables.h"
#include "eval_support.h"

namespace {

constexpr int Wide = 100000000;

// White's view of the full evaluation, stage from the position.
int WhiteValue(const std::string& fen) {
  Position pos = FromFen(fen);
  SetGameStage(TestEval, pos);
  const int value = Evaluate(TestEval, pos, -Wide, Wide);
  return pos.sideToMove == WHITE ? value : -value;
}

class EvalTerms : public testing::Test {
protected:
  void SetUp() override { PrepareEvaluation(); }
};

TEST_F(EvalTerms, StageFromPawnsAndMen) {
  struct Case {
    int whitePawns, blackPawns, whiteMen, blackMen, stage;
  };
  const Case cases[] = {
      {8, 8, 8, 8, 0}, // the initial position
      {7, 7, 7, 7, 0}, // 14 pawns, 14 men
      {7, 7, 7, 6, 1}, // 14 pawns, 13 men
      {5, 4, 5, 4, 1}, // 9 and 9
      {4, 4, 8, 8, 2}, // 8 pawns, 16 men
      {4, 3, 4, 3, 2}, // 7 and 7
      {3, 3, 8, 8, 3}, // 6 pawns, 16 men
      {0, 0, 1, 1, 3}, // bare kings
  };
  for (const Case& c : cases) {
    Position pos{};
    pos.pieceLists[WHITE][PAWN].count = static_cast<int8_t>(c.whitePawns);
    pos.pieceLists[BLACK][PAWN].count = static_cast<int8_t>(c.blackPawns);
    pos.pieceCount[WHITE] = c.whiteMen;
    pos.pieceCount[BLACK] = c.blackMen;
    SetGameStage(TestEval, pos);
    EXPECT_EQ(TestEval.gameStage, c.stage)
        << c.whitePawns + c.blackPawns << " pawns, " << c.whiteMen + c.blackMen << " men";
  }
}

// Index of a cell named from the owner's side ("d4": file d, owner's 4th rank).
int Cell(const char* name) {
  return 8 * (8 - (name[1] - '0')) + (name[0] - 'a');
}

TEST_F(EvalTerms, StageTablesMatchThePrintedGrids) {
  struct Case {
    int stage, kind;
    const char* cell;
    int value;
  };
  const Case cases[] = {
      {0, PAWN, "d4", 25},    {0, PAWN, "f3", -10},   {0, PAWN, "e2", -10},  {0, PAWN, "a7", 0},
      {1, PAWN, "d5", 25},    {1, PAWN, "f3", -15},   {1, PAWN, "g3", -5},   {1, PAWN, "h4", -15},
      {2, PAWN, "a7", 50},    {2, PAWN, "h6", 25},    {2, PAWN, "h4", 10},   {2, PAWN, "e2", -5},
      {3, PAWN, "b7", 100},   {3, PAWN, "c6", 55},    {3, PAWN, "e4", 15},   {3, PAWN, "f3", 0},
      {0, KNIGHT, "a8", -8},  {0, KNIGHT, "b1", -10}, {0, KNIGHT, "c3", 8},  {0, KNIGHT, "d2", 5},
      {1, KNIGHT, "g8", -5},  {1, KNIGHT, "b1", -10}, {1, KNIGHT, "c2", 3},  {1, KNIGHT, "b3", 3},
      {2, KNIGHT, "h7", -7},  {2, KNIGHT, "e5", 8},   {3, KNIGHT, "b1", -7}, {3, KNIGHT, "g1", -7},
      {3, KNIGHT, "a1", -10}, {3, KNIGHT, "b7", 2},   {0, BISHOP, "c1", -7}, {0, BISHOP, "b2", 5},
      {0, BISHOP, "c6", 7},   {1, BISHOP, "f1", -7},  {1, BISHOP, "d4", 8},  {2, BISHOP, "c1", -5},
      {2, BISHOP, "d3", 7},   {2, BISHOP, "g5", 7},   {3, BISHOP, "b7", 5},  {3, BISHOP, "d7", 7},
      {3, BISHOP, "c2", 5},   {3, BISHOP, "a1", 0},   {0, ROOK, "d1", 5},    {0, ROOK, "e1", 5},
      {0, ROOK, "a7", 0},     {1, ROOK, "h7", 10},    {1, ROOK, "e1", 5},    {2, ROOK, "c7", 10},
      {2, ROOK, "d1", 0},     {3, ROOK, "g7", 5},     {3, ROOK, "d1", 0},    {0, QUEEN, "c2", 3},
      {0, QUEEN, "d1", 3},    {1, QUEEN, "e2", 3},    {1, QUEEN, "d1", 0},   {2, QUEEN, "a7", 10},
      {2, QUEEN, "d5", 8},    {2, QUEEN, "b3", 3},    {2, QUEEN, "h6", 0},   {3, QUEEN, "a7", 0},
      {3, QUEEN, "b7", 5},    {3, QUEEN, "g3", 3},    {0, KING, "a1", 10},   {0, KING, "d1", -15},
      {0, KING, "e1", 0},     {0, KING, "g2", -5},    {0, KING, "c2", -25},  {1, KING, "h1", 10},
      {1, KING, "f1", -15},   {2, KING, "g1", 0},     {2, KING, "e8", 0},    {3, KING, "a1", -25},
      {3, KING, "d1", -5},    {3, KING, "b2", 3},     {3, KING, "d4", 7},    {3, KING, "a5", -5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StageTables[c.stage][c.kind][Cell(c.cell)], c.value)
        << "stage " << c.stage << " kind " << c.kind << " " << c.cell;
  for (int stage = 0; stage < 4; ++stage)
    for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(StageTables[stage][EMPTY][sq], 0);
}

TEST_F(EvalTerms, WorkingTablesMapBothColoursToBoardSquares) {
  constexpr int a2 = 8, a3 = 16, e4 = 28, e5 = 36, g1 = 6, g8 = 62, a7 = 48;
  LoadStage(0, Position{});
  EXPECT_EQ(TestEval.whitePst[PAWN][e4], 25);
  EXPECT_EQ(TestEval.blackPst[PAWN][e5], 25);
  EXPECT_EQ(TestEval.whitePst[KING][g1], 10);
  EXPECT_EQ(TestEval.blackPst[KING][g8], 10);
  LoadStage(3, Position{});
  EXPECT_EQ(TestEval.whitePst[PAWN][a7], 100);
  EXPECT_EQ(TestEval.blackPst[PAWN][a2], 100);
  EXPECT_EQ(TestEval.whitePst[PAWN][a3], 0);
}

// Full values, White's view, in the stage of the position itself.
TEST_F(EvalTerms, MaterialAndCannotWinClamps) {
  struct Case {
    const char* fen;
    int value;
  };
  const Case cases[] = {
      // Bare kings: 0 wherever they stand (here the kings' squares alone say +10).
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"k7/8/8/8/8/8/8/6K1 b - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 0},   // K+B v K
      {"1n2k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 0}, // K+N v K+N
      // K+N+N v K: 660 material, knights on b1 and g1 at -7 each.
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 646},
      // K+N v K+P: 230 of material, +18 for Black's weak pawn, -7 for the
      // knight on b1: +241, which White cannot win.
      {"4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", 0},
      // K+P v K+N: -230 material; a7 pawn 100 - 18 + passed 165; Black's king
      // seven files away +82; kings' squares -5 and -25: +20; knight h4 -5: +124.
      {"7k/P7/8/8/7n/8/8/4K3 w - - 0 1", 124},
  };
  for (const Case& c : cases) EXPECT_EQ(WhiteValue(c.fen), c.value) << c.fen;
}

TEST_F(EvalTerms, LazyExitBoundaryAndInvertedWindow) {
  // Steps 1-6 give 660 (material; kings e1 and e8 cancel); the knights' squares
  // then take 14.
  const Position white = FromFen("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1");
  const Position black = FromFen("4k3/8/8/8/8/8/8/1N2K1N1 b - - 0 1");
  SetGameStage(TestEval, white);
  EXPECT_EQ(Evaluate(TestEval, white, -Wide, 510), 646); // beta == v - 150
  EXPECT_EQ(Evaluate(TestEval, white, -Wide, 509), 660);
  EXPECT_EQ(Evaluate(TestEval, white, 810, Wide), 646); // alpha == v + 150
  EXPECT_EQ(Evaluate(TestEval, white, 811, Wide), 660);
  EXPECT_EQ(Evaluate(TestEval, white, 10000000, -10000000), 660);
  // From Black's view the lazy value is negated like the full one.
  EXPECT_EQ(Evaluate(TestEval, black, -Wide, -810), -646);
  EXPECT_EQ(Evaluate(TestEval, black, -Wide, -811), -660);
  EXPECT_EQ(Evaluate(TestEval, black, 10000000, -10000000), -660);

  // The lazy value is clamped: K+B v K is 0, not the bishop's 330.
  const Position bishop = FromFen("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
  SetGameStage(TestEval, bishop);
  EXPECT_EQ(Evaluate(TestEval, bishop, 10000000, -10000000), 0);

  EvalTrace trace;
  EXPECT_EQ(EvaluateTraced(TestEval, white, 10000000, -10000000, trace), 660);
  EXPECT_EQ(trace.lazyExit, 1);
  EXPECT_EQ(trace.bySide[TermKnights][WHITE], 0);
}

// One term on a small position, each side's share from its own view.
struct TermCase {
  const char* fen;
  int stage; // -1: the position's own
  EvalTerm term;
  int white, black;
  int whiteCastled = 0;
};

const TermCase TermCases[] = {
    // Three pawns on one file: squares 0+0+15, three doubled pairs -9, each
    // backward -8 and isolated -10.
    {"4k3/8/8/8/3P4/3P4/3P4/4K3 w - - 0 1", 3, TermPawnStructure, -48, 0},
    // d3 is backward (c4 and e4 stand ahead of it) and watched from c5: -8 -4;
    // c4 and e4 are supported and score 15 each. Black's c5: 15 - 8 - 4 - 10.
    {"4k3/8/8/2p5/2P1P3/3P4/8/4K3 w - - 0 1", 3, TermPawnStructure, 18, -7},
    // Passers on d6 and e6: 132 each and the pair 400 once.
    {"4k3/8/3PP3/8/8/8/8/4K3 w - - 0 1", 3, TermPassedPawns, 664, 0},
    // A passer on its second rank earns nothing.
    {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", 3, TermPassedPawns, 0, 0},
    // Stage 2: d5 passed (4 - 1) x 2 x 11 = 66 and protected by c4, (3 - 2) x 3 x 11
    // = 33; c4 passed (3 - 1) x 2 x 11 = 44.
    {"4k3/8/8/3P4/2P5/8/8/4K3 w - - 0 1", 2, TermPassedPawns, 66 + 33 + 44, 0},
    // The race against a king on the promotion square: 2 x 5 x 3 x 11.
    {"3k4/3P4/8/8/8/8/8/4K3 w - - 0 1", 3, TermPassedKings, 330, 0},
    // a5 with Black's king on e8: far away 99 / 2 = 49, and the race 198.
    {"4k3/8/8/P7/8/8/8/4K3 w - - 0 1", 3, TermPassedKings, 247, 0},
    {"4k3/8/8/8/p7/8/8/4K3 w - - 0 1", 3, TermPassedKings, 0, 247},
    // With a knight beside the king there is no race.
    {"4k1n1/8/8/P7/8/8/8/4K3 w - - 0 1", 3, TermPassedKings, 49, 0},

    // Stage 3: the kings' squares alone.
    {"k7/8/8/8/8/8/8/4K3 w - - 0 1", 3, TermKingSafety, -5, -25},
    // Castled to g1 (no pawns: kingside counter 48), to c1 (queenside 42).
    // Black has not castled: -10 and both counters.
    {"4k3/8/8/8/8/8/8/6K1 w - - 0 1", 1, TermKingSafety, 10 - 48, -100, 1},
    {"4k3/8/8/8/8/8/8/2K5 w - - 0 1", 1, TermKingSafety, 10 - 42, -100, 1},
    // Not castled in stage 0: -10 with a right left, -30 without.
    {"r3k3/8/8/8/8/8/8/R3K3 w Qq - 0 1", 0, TermKingSafety, -100, -100},
    {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, TermKingSafety, -120, -120},
    {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1, TermKingSafety, -100, -100},
    // Exposure 25 (g2 and h2, h3 missing: 10 + 15): no attack term although the
    // queen is two steps away. Without e2 the f-pawn is backward: 26, and the
    // queen's attack on f2 costs 15.
    {"k7/8/8/8/8/4q1P1/4PP2/6K1 w - - 0 1", 1, TermKingSafety, 10 - 25, 10 - 10 - 90, 1},
    {"k7/8/8/8/8/4q1P1/5P2/6K1 w - - 0 1", 1, TermKingSafety, 10 - 26 - 15, 10 - 10 - 90, 1},
    // Black's first queen two steps away attacks f1, f2, g2 and h2; at three
    // steps nothing is counted though the second queen is closer.
    {"k7/8/8/8/8/8/4q3/6K1 w - - 0 1", 1, TermKingSafety, 10 - 10 - 90 - 60, -90},
    {"k7/8/8/8/8/6q1/8/3q2K1 w - - 0 1", 1, TermKingSafety, 10 - 10 - 90, -90},
    // A king in the corner has three neighbours, all attacked here.
    {"k7/8/8/8/8/1q6/8/K7 w - - 0 1", 1, TermKingSafety, 10 - 10 - 90 - 45, -90},

    {"4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", 3, TermTrappedBishops, -230, 0},
    {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", 3, TermTrappedBishops, 0, 0},
    {"4k3/8/8/8/8/1P6/b1P5/4K3 w - - 0 1", 3, TermTrappedBishops, 0, -230},
    // Three bishops, each with a scope of 7 on an empty long diagonal: 3 x 3
    // and the pair once.
    {"B3k3/8/8/8/8/8/8/B3K2B w - - 0 1", 3, TermBishops, 49, 0},

    // d6 guarded by e5 and out of reach of Black's pawns: weight 6.
    {"k7/8/3N4/4P3/8/8/8/4K3 w - - 0 1", 3, TermOutposts, 12, 0},
    {"4k3/8/3B4/4P3/8/8/8/4K3 w - - 0 1", 3, TermOutposts, 6, 0},
    {"4k3/8/3R4/4P3/8/8/8/4K3 w - - 0 1", 3, TermOutposts, 0, 0},
    // A Black pawn on c7 could drive the knight away.
    {"k7/2p5/3N4/4P3/8/8/8/4K3 w - - 0 1", 3, TermOutposts, 0, 0},

    // Doubled rooks on the open e-file; on a file whose only pawn is Black's
    // backward e6.
    {"k7/8/8/8/8/8/4R3/4R1K1 w - - 0 1", 3, TermRooks, 30, 0},
    {"4k3/8/4p3/8/8/8/4R3/4R1K1 w - - 0 1", 3, TermRooks, 17, 0},
    // Shut in by the own king (stage 1, every file open: +10 each).
    {"4k3/8/8/8/8/8/8/6KR w - - 0 1", 1, TermRooks, 10 - 40, 0},
    {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 1, TermRooks, 10, 0},
    {"4k3/8/8/8/8/8/8/RK6 w - - 0 1", 1, TermRooks, 10 - 40, 0},
    {"4k3/8/8/8/8/8/8/2KR4 w - - 0 1", 1, TermRooks, 5 + 10, 0},
    {"4k3/8/8/8/8/8/8/6KR w - - 0 1", 3, TermRooks, 10, 0},
    {"6kr/8/8/8/8/8/8/4K3 w - - 0 1", 1, TermRooks, 0, 10 - 40},
};

TEST_F(EvalTerms, TermsOnSmallPositions) {
  for (const TermCase& c : TermCases) {
    Position pos = FromFen(c.fen);
    pos.hasCastled[WHITE] = c.whiteCastled;
    LoadStage(c.stage, pos);
    EvalTrace trace;
    EvaluateTraced(TestEval, pos, -Wide, Wide, trace);
    EXPECT_EQ(trace.bySide[c.term][WHITE], c.white) << c.fen << " term " << c.term;
    EXPECT_EQ(trace.bySide[c.term][BLACK], c.black) << c.fen << " term " << c.term;
  }
}

TEST_F(EvalTerms, BishopScope) {
  struct Case {
    const char* fen;
    int square;
    int scope;
  };
  const Case cases[] = {
      // Kings do not stop the walk; the corners count.
      {"7k/8/8/8/3B4/8/8/K7 b - - 0 1", 27, 13},
      // Behind its own d2 pawn: b2 and a3.
      {"4k3/8/8/8/8/8/3P4/2B1K3 w - - 0 1", 2, 2},
      // c3, a3, a1, c1; d4 is watched by e5, and e5 is defended by d6.
      {"4k3/8/3p4/4p3/8/8/1B6/4K3 w - - 0 1", 9, 4},
      // Without d6 the pawn on e5 counts.
      {"4k3/8/8/4p3/8/8/1B6/4K3 w - - 0 1", 9, 5},
      // The same for a Black bishop on g7 facing White's d4 defended by c3.
      {"4k3/6b1/8/8/3P4/2P5/8/4K3 w - - 0 1", 54, 4},
  };
  for (const Case& c : cases) {
    const Position pos = FromFen(c.fen);
    EXPECT_EQ(BishopMobility(pos, c.square), c.scope) << c.fen;
  }
}

} // namespace
