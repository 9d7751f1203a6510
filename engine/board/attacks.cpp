/*
 * Finds attackers by looking outward from the target square rather than from each enemy man.
 * Attacks combines the diagonal, orthogonal and knight searches, and InCheck applies it to a
 * king's square.
 */
#include "board/attacks.h"

#include "board/rays.h"

namespace {

// Walks ray d from sq and returns the first occupied square, or -1.
inline int FirstOccupied(int sq, int d, const Position& pos, int& steps) {
  const int delta = RayDelta[d];
  // The precomputed ray length keeps the walk on the board, so adding the delta cannot wrap to
  // another file. On -1, steps is left untouched.
  const int length = Steps.rayLength[sq][d];
  int t = sq;
  for (int k = 1; k <= length; ++k) {
    t += delta;
    if (pos.board[t].side != NO_SIDE) {
      steps = k;
      return t;
    }
  }
  return -1;
}

} // namespace

int AttacksDiagonal(int sq, const Position& pos, int side, int stopAtFirst) {
  // Up rays first: a black pawn attacks upwards along them, a white pawn
  // along the down rays.
  constexpr int rays[4] = {RAY_UP_RIGHT, RAY_UP_LEFT, RAY_DOWN_LEFT, RAY_DOWN_RIGHT};
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    int steps = 0;
    const int t = FirstOccupied(sq, rays[i], pos, steps);
    if (t < 0 || pos.board[t].side != side) continue;
    const int kind = pos.board[t].kind;
    // Pawns capture forwards, so the side decides which rays count: e4 is attacked by a black pawn
    // on d5 or f5, but by a white one on d3 or f3.
    const bool pawnSide = i < 2 ? side == BLACK : side == WHITE;
    if (kind == BISHOP || kind == QUEEN ||
        (steps == 1 && (kind == KING || (kind == PAWN && pawnSide)))) {
      if (stopAtFirst) return 1;
      ++count;
    }
  }
  return count;
}

int AttacksOrthogonal(int sq, const Position& pos, int side, int stopAtFirst) {
  constexpr int rays[4] = {RAY_EAST, RAY_WEST, RAY_SOUTH, RAY_NORTH};
  int count = 0;
  for (int d : rays) {
    int steps = 0;
    const int t = FirstOccupied(sq, d, pos, steps);
    if (t < 0 || pos.board[t].side != side) continue;
    const int kind = pos.board[t].kind;
    // A king reaches one step only, while rook and queen attack from any distance along the open
    // ray.
    if (kind == ROOK || kind == QUEEN || (steps == 1 && kind == KING)) {
      if (stopAtFirst) return 1;
      ++count;
    }
  }
  return count;
}

int AttacksKnight(int sq, const Position& pos, int side, int stopAtFirst) {
  const int8_t* targets = Steps.knightTargets[sq];
  int count = 0;
  // Entry 0 holds the number of targets and the squares follow from index 1. Men in between do not
  // matter to a knight.
  for (int i = 1; i <= targets[0]; ++i) {
    const BoardSquare& b = pos.board[targets[i]];
    if (b.kind == KNIGHT && b.side == side) {
      if (stopAtFirst) return 1;
      ++count;
    }
  }
  return count;
}

int Attacks(int square, const Position& pos, int side, int stopAtFirst) {
  if (stopAtFirst) {
    return (AttacksDiagonal(square, pos, side, 1) || AttacksOrthogonal(square, pos, side, 1) ||
            AttacksKnight(square, pos, side, 1))
               ? 1
               : 0;
  }
  // The sum counts no man twice, since a queen or king shares just one line with the square.
  return AttacksDiagonal(square, pos, side, 0) + AttacksOrthogonal(square, pos, side, 0) +
         AttacksKnight(square, pos, side, 0);
}

int InCheck(const Position& pos, int side) {
  return Attacks(KingSquare(pos, side), pos, side ^ 1, 1) != 0 ? 1 : 0;
}
