#include "board/captures.h"

#include <bit>

#include "board/rays.h"
#include "board/static_exchange.h"

namespace {

constexpr int UnscoredCapture = -100;
constexpr int PromotionBonus = 1000;
constexpr uint64_t Rank2 = 0xFF00ULL;
constexpr uint64_t Rank7 = Rank2 << 40;

// The squares a pawn of each side captures on from each square, as bit sets.
struct PawnCaptureTable {
  uint64_t masks[2][64];
};

constexpr PawnCaptureTable BuildPawnCaptures() {
  PawnCaptureTable t{};
  for (int side = BLACK; side <= WHITE; ++side)
    for (int sq = 0; sq < 64; ++sq) {
      const int ahead = sq + (side == WHITE ? 8 : -8);
      if (ahead < 0 || ahead > 63) continue;
      if (FileOf(sq) > 0) t.masks[side][sq] |= uint64_t{1} << (ahead - 1);
      if (FileOf(sq) < 7) t.masks[side][sq] |= uint64_t{1} << (ahead + 1);
    }
  return t;
}

constexpr PawnCaptureTable PawnCaptures = BuildPawnCaptures();

// What the generators read of the board: its occupancy and the opponent's men.
struct CaptureBoard {
  Occupancy occupancy;
  uint64_t enemies;
};

// Writes the capture and counts it only if its exchange value beats the
// threshold; a rejected entry stays just past the end of the list.
void AddCapture(const Position& pos, const Occupancy& occupancy, int from, int to, MoveList& list,
                int flags, int threshold) {
  MoveEntry& entry = list.entries[list.count];
  entry.move = MakeMoveWord(from, to, flags);
  int score = UnscoredCapture;
  if (PieceValue[pos.board[to].kind] >= threshold)
    score = StaticExchange(to, pos, pos.sideToMove, from, occupancy);
  if ((to > 55 || to < 8) && pos.board[from].kind == PAWN) {
    entry.move = MakeMoveWord(from, to, flags | MOVE_PROMOTION, QUEEN);
    score += PromotionBonus;
  }
  entry.score = score;
  if (score > threshold) list.count += 1;
}

// Towards the a-file first, then towards the h-file: the lower square first
// for either side. Then the push onto the last rank, as a capture of nothing.
void GeneratePawnCaptures(const Position& pos, const CaptureBoard& board, MoveList& list, int sq,
                          int threshold) {
  const bool white = pos.sideToMove == WHITE;
  for (uint64_t hits = PawnCaptures.masks[pos.sideToMove][sq] & board.enemies; hits != 0;
       hits &= hits - 1)
    AddCapture(pos, board.occupancy, sq, std::countr_zero(hits), list, MOVE_PAWN | MOVE_CAPTURE,
               threshold);
  const int ahead = sq + (white ? 8 : -8);
  const bool beforePromotion = white ? (sq >= 48 && sq <= 55) : (sq >= 8 && sq <= 15);
  if (beforePromotion && pos.board[ahead].kind == EMPTY)
    AddCapture(pos, board.occupancy, sq, ahead, list, MOVE_PAWN | MOVE_PROMOTION, threshold);
}

// The targets in the order of the step table; most men have none, and most
// of the rest one.
void GenerateJumpCaptures(const Position& pos, const CaptureBoard& board, MoveList& list, int sq,
                          const int8_t* targets, uint64_t reach, int threshold) {
  const uint64_t hits = reach & board.enemies;
  if (hits == 0) return;
  if ((hits & (hits - 1)) == 0) {
    AddCapture(pos, board.occupancy, sq, std::countr_zero(hits), list, MOVE_CAPTURE, threshold);
    return;
  }
  for (int i = 1; i <= targets[0]; ++i)
    if ((hits >> targets[i]) & 1)
      AddCapture(pos, board.occupancy, sq, targets[i], list, MOVE_CAPTURE, threshold);
}

// The nearest man along ray d from sq, as a one-bit set, or 0.
template <int d> inline uint64_t FirstMan(uint64_t men, int sq) {
  const uint64_t blockers = men & RayMasks.masks[sq][d];
  if constexpr (RayDelta[d] > 0)
    return blockers & (0 - blockers);
  else
    return blockers & (uint64_t{1} << (63 - std::countl_zero(blockers | 1)));
}

// The captures of the men in `first`, the first man along each of the four
// rays from First on, in ray order, where it is the opponent's. Out of line:
// most sliders capture nothing, and the test below then costs them no call.
template <int First>
[[gnu::noinline]] void AddSliderCaptures(const Position& pos, const CaptureBoard& board,
                                         MoveList& list, int sq, const uint64_t (&first)[4],
                                         int threshold) {
  for (const uint64_t man : first)
    if (man & board.enemies)
      AddCapture(pos, board.occupancy, sq, std::countr_zero(man), list, MOVE_CAPTURE, threshold);
}

template <int First>
inline void GenerateSliderCaptures(const Position& pos, const CaptureBoard& board, MoveList& list,
                                   int sq, int threshold) {
  const uint64_t men = board.occupancy.men;
  const uint64_t first[4] = {FirstMan<First>(men, sq), FirstMan<First + 1>(men, sq),
                             FirstMan<First + 2>(men, sq), FirstMan<First + 3>(men, sq)};
  if (((first[0] | first[1] | first[2] | first[3]) & board.enemies) == 0) return;
  AddSliderCaptures<First>(pos, board, list, sq, first, threshold);
}

} // namespace

void GenerateCaptures(const Position& pos, MoveList& list, int threshold) {
  list.count = 0;
  // One reading of the board serves the rays and every exchange.
  CaptureBoard board;
  board.occupancy = ReadOccupancy(pos);
  board.enemies = pos.sideToMove == WHITE ? board.occupancy.men & ~board.occupancy.white
                                          : board.occupancy.white;
  const PieceList* lists = pos.pieceLists[pos.sideToMove];
  // Most often no pawn can capture and none stands before promotion: the
  // pawns are then passed over at once.
  const uint64_t pawns = PawnSet(pos, pos.sideToMove);
  const uint64_t beforePromotion = pos.sideToMove == WHITE ? Rank7 : Rank2;
  if ((PawnAttacks(pawns, pos.sideToMove) & board.enemies) != 0 || (pawns & beforePromotion) != 0)
    for (int i = 1; i <= lists[PAWN].count; ++i)
      GeneratePawnCaptures(pos, board, list, lists[PAWN].squares[i], threshold);
  for (int i = 1; i <= lists[KNIGHT].count; ++i) {
    const int sq = lists[KNIGHT].squares[i];
    GenerateJumpCaptures(pos, board, list, sq, Steps.knightTargets[sq], JumpMasks.knight[sq],
                         threshold);
  }
  for (int i = 1; i <= lists[BISHOP].count; ++i)
    GenerateSliderCaptures<RAY_UP_RIGHT>(pos, board, list, lists[BISHOP].squares[i], threshold);
  for (int i = 1; i <= lists[ROOK].count; ++i)
    GenerateSliderCaptures<RAY_EAST>(pos, board, list, lists[ROOK].squares[i], threshold);
  for (int i = 1; i <= lists[QUEEN].count; ++i) {
    GenerateSliderCaptures<RAY_UP_RIGHT>(pos, board, list, lists[QUEEN].squares[i], threshold);
    GenerateSliderCaptures<RAY_EAST>(pos, board, list, lists[QUEEN].squares[i], threshold);
  }
  for (int i = 1; i <= lists[KING].count; ++i) {
    const int sq = lists[KING].squares[i];
    GenerateJumpCaptures(pos, board, list, sq, Steps.kingTargets[sq], JumpMasks.king[sq],
                         threshold);
  }
}
