/*
 * Walks the piece lists of the side to move, looks for enemy men each piece can take, and passes
 * every candidate to AddCapture, which scores it and decides whether it stays. The pawn, jump and
 * ray generators differ only in how they find target squares. They share one Occupancy taken at
 * the start, so the board must not change during a call. The moves are pseudo-legal: whether the
 * own king is left attacked is not examined here.
 */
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
void AddCapture(const Position& pos, const Occupancy& occupancy, int from, int to, MoveList& list,
                int flags, int threshold) {
  // The entry is written before it is judged, so the array needs a free slot at index count even
  // when the move is then rejected.
  MoveEntry& entry = list.entries[list.count];
  entry.move = MakeMoveWord(from, to, flags);
  int score = UnscoredCapture;
  // Taking a man worth less than the threshold cannot gain enough by itself, so the costly
  // exchange is skipped and the score stays at -100.
  if (PieceValue[pos.board[to].kind] >= threshold)
    score = StaticExchange(to, pos, pos.sideToMove, from, occupancy);
  // A pawn never moves back to its own first rank, so testing both end ranks serves either colour.
  // The bonus also lifts unscored promotions: -100 + 1000 = 900, which passes any threshold below
  // 900.
  if ((to > 55 || to < 8) && pos.board[from].kind == PAWN) {
    entry.move = MakeMoveWord(from, to, flags | MOVE_PROMOTION, QUEEN);
    score += PromotionBonus;
  }
  entry.score = score;
  if (score > threshold) list.count += 1;
}

void GeneratePawnCaptures(const Position& pos, const Occupancy& occupancy, MoveList& list, int sq,
                          int threshold) {
  const bool white = pos.sideToMove == WHITE;
  const int forward = white ? 8 : -8;
  // The file tests stop wrap-around: a white pawn on 15 (h2) plus 9 would land on 24 (a4). An
  // en-passant target square is empty, so IsEnemy turns it down.
  if (FileOf(sq) > 0 && IsEnemy(pos, sq + forward - 1))
    AddCapture(pos, occupancy, sq, sq + forward - 1, list, MOVE_PAWN | MOVE_CAPTURE, threshold);
  if (FileOf(sq) < 7 && IsEnemy(pos, sq + forward + 1))
    AddCapture(pos, occupancy, sq, sq + forward + 1, list, MOVE_PAWN | MOVE_CAPTURE, threshold);
  // A promotion by a plain step needs an empty square ahead, such as white 52 to 60; AddCapture
  // adds the queen.
  const bool beforePromotion = white ? (sq >= 48 && sq <= 55) : (sq >= 8 && sq <= 15);
  if (beforePromotion && pos.board[sq + forward].kind == EMPTY)
    AddCapture(pos, occupancy, sq, sq + forward, list, MOVE_PAWN | MOVE_PROMOTION, threshold);
}

void GenerateJumpCaptures(const Position& pos, const Occupancy& occupancy, MoveList& list, int sq,
                          const int8_t* targets, int threshold) {
  // Element 0 of a target row holds the number of squares that follow it.
  for (int i = 1; i <= targets[0]; ++i)
    if (IsEnemy(pos, targets[i]))
      AddCapture(pos, occupancy, sq, targets[i], list, MOVE_CAPTURE, threshold);
}

void GenerateKnightCaptures(const Position& pos, const Occupancy& occupancy, MoveList& list, int sq,
                            int threshold) {
  GenerateJumpCaptures(pos, occupancy, list, sq, Steps.knightTargets[sq], threshold);
}

void GenerateKingCaptures(const Position& pos, const Occupancy& occupancy, MoveList& list, int sq,
                          int threshold) {
  GenerateJumpCaptures(pos, occupancy, list, sq, Steps.kingTargets[sq], threshold);
}

// The first man along the ray, if it is the opponent's.
inline void GenerateRayCapture(const Position& pos, const Occupancy& occupancy, MoveList& list,
                               int sq, int ray, int threshold) {
  const int t = FirstOccupied(occupancy.men, sq, ray);
  // A negative t means the ray leaves the board without meeting a man, so it must be tested before
  // indexing.
  if (t >= 0 && pos.board[t].side != pos.sideToMove)
    AddCapture(pos, occupancy, sq, t, list, MOVE_CAPTURE, threshold);
}

void GenerateDiagonalCaptures(const Position& pos, const Occupancy& occupancy, MoveList& list,
                              int sq, int threshold) {
  GenerateRayCapture(pos, occupancy, list, sq, RAY_UP_RIGHT, threshold);
  GenerateRayCapture(pos, occupancy, list, sq, RAY_UP_LEFT, threshold);
  GenerateRayCapture(pos, occupancy, list, sq, RAY_DOWN_RIGHT, threshold);
  GenerateRayCapture(pos, occupancy, list, sq, RAY_DOWN_LEFT, threshold);
}

void GenerateOrthogonalCaptures(const Position& pos, const Occupancy& occupancy, MoveList& list,
                                int sq, int threshold) {
  GenerateRayCapture(pos, occupancy, list, sq, RAY_EAST, threshold);
  GenerateRayCapture(pos, occupancy, list, sq, RAY_WEST, threshold);
  GenerateRayCapture(pos, occupancy, list, sq, RAY_SOUTH, threshold);
  GenerateRayCapture(pos, occupancy, list, sq, RAY_NORTH, threshold);
}

} // namespace

// MakeMove refuses moves that expose the king, but skips that test when pos.inCheck is set, and no
// evasion filter is applied here. Entries come out grouped by piece type, not sorted by score.
void GenerateCaptures(const Position& pos, MoveList& list, int threshold) {
  list.count = 0;
  // One reading of the board serves the rays and every exchange.
  const Occupancy occupancy = ReadOccupancy(pos);
  const PieceList* lists = pos.pieceLists[pos.sideToMove];
  for (int i = 1; i <= lists[PAWN].count; ++i)
    GeneratePawnCaptures(pos, occupancy, list, lists[PAWN].squares[i], threshold);
  for (int i = 1; i <= lists[KNIGHT].count; ++i)
    GenerateKnightCaptures(pos, occupancy, list, lists[KNIGHT].squares[i], threshold);
  for (int i = 1; i <= lists[BISHOP].count; ++i)
    GenerateDiagonalCaptures(pos, occupancy, list, lists[BISHOP].squares[i], threshold);
  for (int i = 1; i <= lists[ROOK].count; ++i)
    GenerateOrthogonalCaptures(pos, occupancy, list, lists[ROOK].squares[i], threshold);
  for (int i = 1; i <= lists[QUEEN].count; ++i) {
    GenerateDiagonalCaptures(pos, occupancy, list, lists[QUEEN].squares[i], threshold);
    GenerateOrthogonalCaptures(pos, occupancy, list, lists[QUEEN].squares[i], threshold);
  }
  for (int i = 1; i <= lists[KING].count; ++i)
    GenerateKingCaptures(pos, occupancy, list, lists[KING].squares[i], threshold);
}
