#include "board/captures.h"

#include "board/rays.h"
#include "board/static_exchange.h"

namespace {

constexpr int UnscoredCapture = -100;
constexpr int PromotionBonus = 1000;

inline bool IsEnemy(const Position& pos, int sq) {
  return pos.board[sq].kind != EMPTY && pos.board[sq].side != pos.sideToMove;
}

// Writes the capture and counts it only if its exchange value beats the
// threshold; a rejected entry stays just past the end of the list.
void AddCapture(const Position& pos, int from, int to, MoveList& list, int flags, int threshold) {
  MoveEntry& entry = list.entries[list.count];
  entry.move = MakeMoveWord(from, to, flags);
  int score = UnscoredCapture;
  if (PieceValue[pos.board[to].kind] >= threshold)
    score = StaticExchange(to, pos, pos.sideToMove, from);
  if ((to > 55 || to < 8) && pos.board[from].kind == PAWN) {
    entry.move = MakeMoveWord(from, to, flags | MOVE_PROMOTION, QUEEN);
    score += PromotionBonus;
  }
  entry.score = score;
  if (score > threshold) list.count += 1;
}

void GeneratePawnCaptures(const Position& pos, MoveList& list, int sq, int threshold) {
  const bool white = pos.sideToMove == WHITE;
  const int forward = white ? 8 : -8;
  if (FileOf(sq) > 0 && IsEnemy(pos, sq + forward - 1))
    AddCapture(pos, sq, sq + forward - 1, list, MOVE_PAWN | MOVE_CAPTURE, threshold);
  if (FileOf(sq) < 7 && IsEnemy(pos, sq + forward + 1))
    AddCapture(pos, sq, sq + forward + 1, list, MOVE_PAWN | MOVE_CAPTURE, threshold);
  const bool beforePromotion = white ? (sq >= 48 && sq <= 55) : (sq >= 8 && sq <= 15);
  if (beforePromotion && pos.board[sq + forward].kind == EMPTY)
    AddCapture(pos, sq, sq + forward, list, MOVE_PAWN | MOVE_PROMOTION, threshold);
}

void GenerateJumpCaptures(const Position& pos, MoveList& list, int sq, const int8_t* targets,
                          int threshold) {
  for (int i = 1; i <= targets[0]; ++i)
    if (IsEnemy(pos, targets[i])) AddCapture(pos, sq, targets[i], list, MOVE_CAPTURE, threshold);
}

void GenerateKnightCaptures(const Position& pos, MoveList& list, int sq, int threshold) {
  GenerateJumpCaptures(pos, list, sq, Steps.knightTargets[sq], threshold);
}

void GenerateKingCaptures(const Position& pos, MoveList& list, int sq, int threshold) {
  GenerateJumpCaptures(pos, list, sq, Steps.kingTargets[sq], threshold);
}

inline void GenerateRayCapture(const Position& pos, MoveList& list, int sq, int ray,
                               int threshold) {
  int t = sq;
  for (int k = Steps.rayLength[sq][ray]; k > 0; --k) {
    t += RayDelta[ray];
    if (pos.board[t].kind == EMPTY) continue;
    if (pos.board[t].side != pos.sideToMove) AddCapture(pos, sq, t, list, MOVE_CAPTURE, threshold);
    return;
  }
}

void GenerateDiagonalCaptures(const Position& pos, MoveList& list, int sq, int threshold) {
  GenerateRayCapture(pos, list, sq, RAY_UP_RIGHT, threshold);
  GenerateRayCapture(pos, list, sq, RAY_UP_LEFT, threshold);
  GenerateRayCapture(pos, list, sq, RAY_DOWN_RIGHT, threshold);
  GenerateRayCapture(pos, list, sq, RAY_DOWN_LEFT, threshold);
}

void GenerateOrthogonalCaptures(const Position& pos, MoveList& list, int sq, int threshold) {
  GenerateRayCapture(pos, list, sq, RAY_EAST, threshold);
  GenerateRayCapture(pos, list, sq, RAY_WEST, threshold);
  GenerateRayCapture(pos, list, sq, RAY_SOUTH, threshold);
  GenerateRayCapture(pos, list, sq, RAY_NORTH, threshold);
}

} // namespace

void GenerateCaptures(const Position& pos, MoveList& list, int threshold) {
  list.count = 0;
  const PieceList* lists = pos.pieceLists[pos.sideToMove];
  for (int i = 1; i <= lists[PAWN].count; ++i)
    GeneratePawnCaptures(pos, list, lists[PAWN].squares[i], threshold);
  for (int i = 1; i <= lists[KNIGHT].count; ++i)
    GenerateKnightCaptures(pos, list, lists[KNIGHT].squares[i], threshold);
  for (int i = 1; i <= lists[BISHOP].count; ++i)
    GenerateDiagonalCaptures(pos, list, lists[BISHOP].squares[i], threshold);
  for (int i = 1; i <= lists[ROOK].count; ++i)
    GenerateOrthogonalCaptures(pos, list, lists[ROOK].squares[i], threshold);
  for (int i = 1; i <= lists[QUEEN].count; ++i) {
    GenerateDiagonalCaptures(pos, list, lists[QUEEN].squares[i], threshold);
    GenerateOrthogonalCaptures(pos, list, lists[QUEEN].squares[i], threshold);
  }
  for (int i = 1; i <= lists[KING].count; ++i)
    GenerateKingCaptures(pos, list, lists[KING].squares[i], threshold);
}
