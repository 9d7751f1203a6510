// Bishops, outposts and rooks; knights and queens by their squares alone.
#include "eval/pieces.h"

#include <bit>
#include <cstdint>
#include <initializer_list>

#include "eval/game_stage.h"
#include "eval/weight_sets.h"

namespace {

bool PawnOn(const Position& pos, int square, int side) {
  return pos.board[square].kind == PAWN && pos.board[square].side == side;
}

// Contribution of one side from its own view, added with the side's sign.
template <bool Traced> void Add(int& sum, EvalTrace* trace, EvalTerm term, int side, int value) {
  sum += side == WHITE ? value : -value;
  if constexpr (Traced) TraceAdd(trace, term, side, value);
}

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

// The pawns of both sides and the squares each side's pawns attack, as
// bitmasks built once per evaluation of the bishops from the pawn lists.
struct PawnMasks {
  uint64_t pawns;         // both sides
  uint64_t ofSide[2];     // indexed by side
  uint64_t attackedBy[2]; // squares the pawns of a side attack
};

constexpr uint64_t BackRanks = 0xFF000000000000FFULL;

PawnMasks PawnMasksOf(const Position& pos) {
  PawnMasks m{};
  for (int side : {WHITE, BLACK}) {
    m.ofSide[side] = PawnSet(pos, side);
    m.attackedBy[side] = PawnAttacks(m.ofSide[side], side);
  }
  m.pawns = pos.pawns;
  return m;
}

// The squares of each diagonal ray from a square, the square itself excluded.
// The two rays going up have their nearest square lowest, the two going down
// highest.
struct DiagonalRays {
  uint64_t ray[4][64];
};

constexpr DiagonalRays MakeDiagonalRays() {
  constexpr int StepFile[4] = {1, -1, -1, 1};
  constexpr int StepRank[4] = {1, 1, -1, -1};
  DiagonalRays rays{};
  for (int sq = 0; sq < 64; ++sq)
    for (int d = 0; d < 4; ++d) {
      int f = FileOf(sq) + StepFile[d];
      int r = RankOf(sq) + StepRank[d];
      for (; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += StepFile[d], r += StepRank[d])
        rays.ray[d][sq] |= uint64_t{1} << (r * 8 + f);
    }
  return rays;
}

constexpr DiagonalRays Rays = MakeDiagonalRays();

// The squares in a set: a few shifts and one multiply, with no branch to
// mispredict, as the baseline instruction set has no population count.
constexpr int CountSquares(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// The scope of a bishop of `side` on `square`: along each ray, every square
// up to the first pawn counts unless an enemy pawn watches it (the back ranks
// count always); an enemy pawn that ends the ray counts unless defended.
int BishopMobility(const PawnMasks& m, int side, int square) {
  const int enemy = side ^ 1;
  const uint64_t watched = m.attackedBy[enemy];
  uint64_t reach = 0, ends = 0;
  // Rays going up: the nearest pawn is the lowest bit, and the squares before
  // it are the ray's bits below it (the whole ray when there is none).
  for (int d = 0; d < 2; ++d) {
    const uint64_t ray = Rays.ray[d][square];
    const uint64_t blockers = ray & m.pawns;
    const uint64_t first = blockers & (0 - blockers);
    reach |= ray & (first - 1);
    ends |= first;
  }
  // Rays going down: the nearest pawn is the highest bit, and the squares
  // beyond it are its own ray. With no pawn, b is 0, whose downward rays are
  // empty.
  for (int d = 2; d < 4; ++d) {
    const uint64_t ray = Rays.ray[d][square];
    const uint64_t blockers = ray & m.pawns;
    const int b = 63 - std::countl_zero(blockers | 1);
    const uint64_t first = blockers & (uint64_t{1} << b);
    reach |= ray & ~(Rays.ray[d][b] | first);
    ends |= first;
  }
  // The squares reached and the pawns that end the rays are apart: one count.
  return CountSquares((reach & ~(watched & ~BackRanks)) | (ends & m.ofSide[enemy] & ~watched));
}

} // namespace

int BishopMobility(const Position& pos, int square) {
  const int side = pos.board[square].side;
  return BishopMobility(PawnMasksOf(pos), side, square);
}

template <const EvalWeights& W, bool Traced>
int TrappedBishops(const Position& pos, EvalTrace* trace) {
  int sum = 0;
  for (const TrapPattern& p : TrapPatterns) {
    const int enemy = p.side ^ 1;
    const BoardSquare& b = pos.board[p.bishop];
    if (b.kind == BISHOP && b.side == p.side && PawnOn(pos, p.pawn1, enemy) &&
        PawnOn(pos, p.pawn2, enemy))
      Add<Traced>(sum, trace, TermTrappedBishops, p.side, -W.trappedBishopPenalty);
  }
  return sum;
}

template <const EvalWeights& W, bool Traced>
int Bishops(const EvalContext& eval, const Position& pos, EvalTrace* trace) {
  int sum = 0;
  if (pos.pieceLists[WHITE][BISHOP].count + pos.pieceLists[BLACK][BISHOP].count == 0) return 0;
  const PawnMasks masks = PawnMasksOf(pos);
  for (int side : {WHITE, BLACK}) {
    const int(&pst)[7][64] = SidePst<W>(eval, side);
    const PieceList& list = pos.pieceLists[side][BISHOP];
    for (int i = 1; i <= list.count; ++i) {
      const int sq = list.squares[i];
      int value = pst[BISHOP][sq] + BishopMobility(masks, side, sq) / 2;
      if (i == 2) value += W.bishopPairBonus;
      Add<Traced>(sum, trace, TermBishops, side, value);
    }
  }
  return sum;
}

template <const EvalWeights& W, bool Traced>
int Outposts(const Position& pos, const PawnHashEntry& entry, EvalTrace* trace) {
  int sum = 0;
  for (int side : {WHITE, BLACK}) {
    const int mask = side == WHITE ? entry.whiteOutposts : entry.blackOutposts;
    const int(&squares)[8] = side == WHITE ? OutpostSquaresWhite : OutpostSquaresBlack;
    // Only the outposts the pawns leave are visited; most positions have none.
    for (unsigned left = unsigned(mask); left; left &= left - 1) {
      const int k = std::countr_zero(left);
      const BoardSquare& b = pos.board[squares[k]];
      if (b.side != side) continue;
      if (b.kind == KNIGHT)
        Add<Traced>(sum, trace, TermOutposts, side, W.outpostWeight[k] * W.knightOutpostFactor);
      else if (b.kind == BISHOP)
        Add<Traced>(sum, trace, TermOutposts, side, W.outpostWeight[k] * W.bishopOutpostFactor);
    }
  }
  return sum;
}

template <const EvalWeights& W, bool Traced>
int Rooks(const EvalContext& eval, const Position& pos, const PawnHashEntry& entry,
          EvalTrace* trace) {
  int sum = 0;
  for (int side : {WHITE, BLACK}) {
    const int(&pst)[7][64] = SidePst<W>(eval, side);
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
      const bool doubled = i == 1 && n >= 2 && FileOf(list.squares[2]) == f;
      int value = pst[ROOK][sq];
      if (entry.openFiles & (1 << f)) {
        value += W.rookOpenFileBonus;
        if (doubled) value += W.rooksDoubledOpenBonus;
      } else if (halfOpen & (1 << f)) {
        value += W.rookHalfOpenFileBonus;
        if (doubled) value += W.rooksDoubledHalfOpenBonus;
      }
      // A rook on its first two ranks with its own king between it and the centre.
      const int relRank = side == WHITE ? RankOf(sq) : 7 - RankOf(sq);
      if (eval.gameStage < 3 && relRank < 2 && kingOnFirstRank &&
          ((f > 4 && kf > 4 && kf < f) || (f < 3 && kf < 3 && kf > f)))
        value -= W.trappedRookPenalty;
      Add<Traced>(sum, trace, TermRooks, side, value);
    }
  }
  return sum;
}

template <const EvalWeights& W, bool Traced>
int PieceSquares(const EvalContext& eval, const Position& pos, int kind, EvalTerm term,
                 EvalTrace* trace) {
  int sum = 0;
  for (int side : {WHITE, BLACK}) {
    const int(&pst)[7][64] = SidePst<W>(eval, side);
    const PieceList& list = pos.pieceLists[side][kind];
    int value = 0;
    for (int i = 1; i <= list.count; ++i) value += pst[kind][list.squares[i]];
    Add<Traced>(sum, trace, term, side, value);
  }
  return sum;
}

#define KORVANE_PIECE_TERMS(W, Traced)                                                             \
  template int TrappedBishops<W, Traced>(const Position&, EvalTrace*);                             \
  template int Bishops<W, Traced>(const EvalContext&, const Position&, EvalTrace*);                \
  template int Outposts<W, Traced>(const Position&, const PawnHashEntry&, EvalTrace*);             \
  template int Rooks<W, Traced>(const EvalContext&, const Position&, const PawnHashEntry&,         \
                                EvalTrace*);                                                       \
  template int PieceSquares<W, Traced>(const EvalContext&, const Position&, int, EvalTerm,         \
                                       EvalTrace*);
KORVANE_EVAL_INSTANCES(KORVANE_PIECE_TERMS)
