// Bishops, outposts and rooks; knights and queens by their squares alone.
#include "eval/pieces.h"

#include <initializer_list>

#include "eval/eval_params.h"
#include "eval/game_stage.h"

namespace {

// The kind is tested along with the side, so whatever side value a square without a pawn holds
// cannot cause a match.
bool PawnOn(const Position& pos, int square, int side) {
  return pos.board[square].kind == PAWN && pos.board[square].side == side;
}

// Whether a pawn of `enemy` attacks `square`: from a neighbouring file, one
// rank above it for a Black pawn, one rank below for a White pawn.
bool AttackedByPawn(const Position& pos, int square, int enemy) {
  const int r = RankOf(square) + (enemy == BLACK ? 1 : -1);
  // The attacking pawn would have to stand off the board: no Black pawn attacks the top rank and
  // no White pawn the bottom one.
  if (r < 0 || r > 7) return false;
  const int f = FileOf(square);
  return (f > 0 && PawnOn(pos, r * 8 + f - 1, enemy)) ||
         (f < 7 && PawnOn(pos, r * 8 + f + 1, enemy));
}

// Contribution of one side from its own view, added with the side's sign.
template <bool Traced> void Add(int& sum, EvalTrace* trace, EvalTerm term, int side, int value) {
  sum += side == WHITE ? value : -value;
  // With Traced false this call is compiled out, so the trace pointer is never used and may be
  // null.
  if constexpr (Traced) TraceAdd(trace, term, side, value);
}

// A bishop shut in by two enemy pawns. Squares are rank * 8 + file, so a7 is 6 * 8 + 0 = 48.
struct TrapPattern {
  int side; // the bishop's
  int bishop;
  int pawn1;
  int pawn2;
};
constexpr TrapPattern TrapPatterns[4] = {
    {WHITE, 48, 41, 50}, // a7, b6 c7
    {WHITE, 55, 46, 53}, // h7, g6 f7
    {BLACK, 8, 17, 10},  // a2, b3 c2
    {BLACK, 15, 22, 13}, // h2, g3 f2
};

} // namespace

// Walks the four diagonals, leaving out the bishop's own square. A pawn of either side ends a
// walk, and an enemy pawn's square counts only if no other enemy pawn guards it. Elsewhere a
// square attacked by an enemy pawn is not counted but the walk goes on behind it; on the first and
// last rank squares without a pawn always count.
int BishopMobility(const Position& pos, int square) {
  constexpr int StepFile[4] = {1, -1, -1, 1};
  constexpr int StepRank[4] = {1, 1, -1, -1};
  const int side = pos.board[square].side;
  const int enemy = side ^ 1;
  int count = 0;
  for (int d = 0; d < 4; ++d) {
    int f = FileOf(square) + StepFile[d];
    int r = RankOf(square) + StepRank[d];
    for (; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += StepFile[d], r += StepRank[d]) {
      const int t = r * 8 + f;
      const BoardSquare& b = pos.board[t];
      if (b.kind == PAWN) {
        if (b.side == enemy && !AttackedByPawn(pos, t, enemy)) ++count;
        break;
      }
      // Men other than pawns do not stop the walk.
      if (r == 0 || r == 7 || !AttackedByPawn(pos, t, enemy)) ++count;
    }
  }
  return count;
}

// The penalty is passed as a negative value in the owner's view, so a trapped White bishop lowers
// the sum and a trapped Black one raises it.
template <bool Traced> int TrappedBishops(const Position& pos, EvalTrace* trace) {
  int sum = 0;
  for (const TrapPattern& p : TrapPatterns) {
    const int enemy = p.side ^ 1;
    const BoardSquare& b = pos.board[p.bishop];
    if (b.kind == BISHOP && b.side == p.side && PawnOn(pos, p.pawn1, enemy) &&
        PawnOn(pos, p.pawn2, enemy))
      Add<Traced>(sum, trace, TermTrappedBishops, p.side, -TrappedBishopPenalty);
  }
  return sum;
}

template <bool Traced> int Bishops(const Position& pos, EvalTrace* trace) {
  int sum = 0;
  for (int side : {WHITE, BLACK}) {
    const int(&pst)[7][64] = side == WHITE ? WhitePst : BlackPst;
    const PieceList& list = pos.pieceLists[side][BISHOP];
    // Piece lists are filled from index 1, so the last man is at squares[count].
    for (int i = 1; i <= list.count; ++i) {
      const int sq = list.squares[i];
      // Integer division: 7 reachable squares add 3, and a single one adds nothing.
      int value = pst[BISHOP][sq] + BishopMobility(pos, sq) / 2;
      // Tied to the second list entry, the pair bonus comes once per side, even with three
      // bishops. The colours of their squares are not compared.
      if (i == 2) value += BishopPairBonus;
      Add<Traced>(sum, trace, TermBishops, side, value);
    }
  }
  return sum;
}

template <bool Traced>
int Outposts(const Position& pos, const PawnHashEntry& entry, EvalTrace* trace) {
  int sum = 0;
  for (int side : {WHITE, BLACK}) {
    // Bit k of the mask, squares[k] and OutpostWeight[k] all describe the same outpost, so the
    // tables must keep one order. The mask comes from the cached pawn entry; which piece stands on
    // the square has to be read from the board.
    const int mask = side == WHITE ? entry.whiteOutposts : entry.blackOutposts;
    const int(&squares)[8] = side == WHITE ? OutpostSquaresWhite : OutpostSquaresBlack;
    for (int k = 0; k < 8; ++k) {
      if (!(mask & (1 << k))) continue;
      const BoardSquare& b = pos.board[squares[k]];
      if (b.side != side) continue;
      if (b.kind == KNIGHT)
        Add<Traced>(sum, trace, TermOutposts, side, OutpostWeight[k] * KnightOutpostFactor);
      else if (b.kind == BISHOP)
        Add<Traced>(sum, trace, TermOutposts, side, OutpostWeight[k] * BishopOutpostFactor);
    }
  }
  return sum;
}

template <bool Traced>
int Rooks(const Position& pos, const PawnHashEntry& entry, EvalTrace* trace) {
  int sum = 0;
  for (int side : {WHITE, BLACK}) {
    const int(&pst)[7][64] = side == WHITE ? WhitePst : BlackPst;
    const int halfOpen = side == WHITE ? entry.whiteHalfOpen : entry.blackHalfOpen;
    const PieceList& list = pos.pieceLists[side][ROOK];
    const int n = list.count;
    const int king = KingSquare(pos, side);
    const int firstRank = side == WHITE ? 0 : 7;
    const bool kingOnFirstRank = RankOf(king) == firstRank;
    const int kf = FileOf(king);
    for (int i = 1; i <= n; ++i) {
      const int sq = list.squares[i];
      const int f = FileOf(sq);
      // True only for the first rook, so the doubling bonus is given once per pair. The test of n
      // comes first, so squares[2] is read only when there is a second rook; a third is not
      // compared.
      const bool doubled = i == 1 && n >= 2 && FileOf(list.squares[2]) == f;
      int value = pst[ROOK][sq];
      // The open-file test comes first, so a file earns one of the two bonuses and never both.
      if (entry.openFiles & (1 << f)) {
        value += RookOpenFileBonus;
        if (doubled) value += RooksDoubledOpenBonus;
      } else if (halfOpen & (1 << f)) {
        value += RookHalfOpenFileBonus;
        if (doubled) value += RooksDoubledHalfOpenBonus;
      }
      // A rook on its first two ranks with its own king between it and the centre.
      const int relRank = side == WHITE ? RankOf(sq) : 7 - RankOf(sq);
      // With the king on g1 (file 6), a rook on h1 (file 7) is penalised; with the king on b1
      // (file 1), a rook on a1 (file 0) is. A king on the d or e file never triggers it.
      if (GameStage < 3 && relRank < 2 && kingOnFirstRank &&
          ((f > 4 && kf > 4 && kf < f) || (f < 3 && kf < 3 && kf > f)))
        value -= TrappedRookPenalty;
      Add<Traced>(sum, trace, TermRooks, side, value);
    }
  }
  return sum;
}

template <bool Traced>
int PieceSquares(const Position& pos, int kind, EvalTerm term, EvalTrace* trace) {
  int sum = 0;
  for (int side : {WHITE, BLACK}) {
    const int(&pst)[7][64] = side == WHITE ? WhitePst : BlackPst;
    const PieceList& list = pos.pieceLists[side][kind];
    // Summed before Add, so the trace gets one entry per side here, not one per piece.
    int value = 0;
    for (int i = 1; i <= list.count; ++i) value += pst[kind][list.squares[i]];
    Add<Traced>(sum, trace, term, side, value);
  }
  return sum;
}

// The template bodies are in this file alone, so other files can link only to the instantiations
// listed here. A new template needs both its plain and its traced form added.
template int TrappedBishops<false>(const Position&, EvalTrace*);
template int TrappedBishops<true>(const Position&, EvalTrace*);
template int Bishops<false>(const Position&, EvalTrace*);
template int Bishops<true>(const Position&, EvalTrace*);
template int Outposts<false>(const Position&, const PawnHashEntry&, EvalTrace*);
template int Outposts<true>(const Position&, const PawnHashEntry&, EvalTrace*);
template int Rooks<false>(const Position&, const PawnHashEntry&, EvalTrace*);
template int Rooks<true>(const Position&, const PawnHashEntry&, EvalTrace*);
template int PieceSquares<false>(const Position&, int, EvalTerm, EvalTrace*);
template int PieceSquares<true>(const Position&, int, EvalTerm, EvalTrace*);
