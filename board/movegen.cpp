/*
 * Writes the side to move's pseudo-legal moves into the caller's list and scores each one as it is
 * stored. GenerateMoves copies the search's ordering globals into one Ordering, then walks the
 * piece lists from pawns to king. The generator for each kind finds target squares and hands them
 * to AddMove, which drops moves that fail Evades when the position is in check. MoveEntryBound
 * walks the same tables without writing moves, and its result must stay at or above what the
 * generators can write, as they do not test the list's size.
 */
#include "board/movegen.h"

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/rays.h"
#include "search/static_exchange.h"

namespace {

// Added to the score the move already has: a first killer that is also the hash move gets
// 56000000, above the 20000000 of a queen promotion.
constexpr int HashMoveBonus = 50000000;
constexpr int QueenPromotionScore = 20000000;
constexpr int RookPromotionScore = 10000050;
constexpr int BishopPromotionScore = 10000040;
constexpr int KnightPromotionScore = 10000030;
// Base of the captures that do not lose material. The three lesser promotions lie 30 to 50 above
// it, so a capture whose v - a / 8 exceeds 50 sorts before them.
constexpr int GoodCaptureScore = 10000000;
constexpr int KillerScores[3] = {6000000, 4000000, 2000000};

// In check: whether the move may get the king out of it. The geometric test
// first, then the board of a scratch copy with the move made on it.
[[gnu::noinline]] bool Evades(const Position& pos, int from, int to, int flags) {
  const int s = pos.sideToMove;
  const int o = s ^ 1;
  const int king = KingSquare(pos, s);
  const int moverKind = pos.board[from].kind;
  // A man other than the king helps only by landing on a line with the king, where it blocks or
  // captures, or by taking the checking knight. En passant passes because the pawn it removes is
  // not on the target square, and a king move because the king itself leaves.
  const bool mayHelp = SameLine[to][king] ||
                       (KnightMove[to][king] && pos.board[to].kind == KNIGHT) ||
                       (flags & MOVE_EP) || moverKind == KING;
  if (!mayHelp) return false;
  Position scratch;
  CopyPosition(scratch, pos);
  // Only board squares change in the copy. Its piece lists still describe the position before the
  // move, so the scratch serves this attack test and is no successor position.
  scratch.board[to] = scratch.board[from];
  scratch.board[from] = {EMPTY, NO_SIDE};
  // The pawn taken en passant stands behind the target: a white capture to 44 empties 36, a black
  // one to 20 empties 28.
  if (flags & MOVE_EP) scratch.board[s == WHITE ? to - 8 : to + 8] = {EMPTY, NO_SIDE};
  // `king` is the square before the move, so a king move has to be tested on its target instead.
  return !Attacks(moverKind == KING ? to : king, scratch, o, 1);
}

// The search's ordering inputs for the side to move and the record's check
// flag, read once per call of GenerateMoves: the list's words have the same
// types, so reading them per move would reload them after every store.
struct Ordering {
  Move killers[3];
  Move hashMove;
  bool anyKiller; // no move word is 0, so empty slots never match
  bool inCheck;
  int side;
};

// Scores the move as it is written and, in check, keeps only evasions;
// promotions become four entries, the queen first. Kind is the mover's, known
// to each generator; inlined, as it runs once per generated move.
template <int Kind>
[[gnu::always_inline]] inline void AddMove(const Position& pos, int from, int to, MoveList& list,
                                           int flags, const Ordering& order) {
  MoveEntry& entry = list.entries[list.count];
  const Move move = MakeMoveWord(from, to, flags);
  entry.move = move;
  // The entry is already written but count has not moved, so a rejected move's slot is simply
  // reused by the next one.
  if (order.inCheck && !Evades(pos, from, to, flags)) [[unlikely]] {
    entry.score = 0;
    return;
  }

  int score = 0;
  if (flags & MOVE_CAPTURE) {
    const int v = PieceValue[pos.board[to].kind];
    constexpr int a = PieceValue[Kind];
    // Taking a man worth at least as much needs no exchange search, which saves the costlier call.
    // Among captures of the same man the cheaper attacker scores higher: with v 500 and a 320 the
    // result would be 500 - 40 + 10000000 = 10000460.
    if (v >= a || StaticExchangeNonNegative(to, pos, order.side, from))
      score = v - (a >> 3) + GoodCaptureScore;
  }
  // Still 0 for quiet moves and for captures that lose material, so both are ranked by killer slot
  // or history.
  if (score == 0) {
    if (!order.anyKiller)
      score = HistoryTable[from][to];
    else if (move == order.killers[0])
      score = KillerScores[0];
    else if (move == order.killers[1])
      score = KillerScores[1];
    else if (move == order.killers[2])
      score = KillerScores[2];
    else
      score = HistoryTable[from][to];
  }
  if (move == order.hashMove) score += HashMoveBonus;
  entry.score = score;
  // The entry is now kept. `entry` still refers to the same slot, which lets the promotion code
  // below overwrite the plain pawn move with the queen and append the other three.
  list.count += 1;

  if constexpr (Kind == PAWN) {
    // Pawns only move forward, so either end rank means promotion and the side need not be asked.
    if (to > 55 || to < 8) {
      // Flags sit in the move word from bit 16 and the promotion kind from bit 24. The evasion
      // test above was made once and holds for all four, as the new man's kind does not change
      // what is blocked.
      const Move promotion = move | (static_cast<Move>(MOVE_PROMOTION) << 16);
      entry.move = promotion | (static_cast<Move>(QUEEN) << 24);
      entry.score = QueenPromotionScore;
      list.entries[list.count++] = {promotion | (static_cast<Move>(ROOK) << 24),
                                    RookPromotionScore};
      list.entries[list.count++] = {promotion | (static_cast<Move>(BISHOP) << 24),
                                    BishopPromotionScore};
      list.entries[list.count++] = {promotion | (static_cast<Move>(KNIGHT) << 24),
                                    KnightPromotionScore};
    }
  }
}

// The pawn must not stand on its last rank, or sq + forward would index outside the board.
void GeneratePawnMoves(const Position& pos, MoveList& list, int sq, const Ordering& order) {
  const int s = order.side;
  const int o = s ^ 1;
  const int forward = s == WHITE ? 8 : -8;
  const bool onStartRank = s == WHITE ? (sq >= 8 && sq <= 15) : (sq >= 48 && sq <= 55);
  if (pos.board[sq + forward].kind == EMPTY) {
    AddMove<PAWN>(pos, sq, sq + forward, list, MOVE_PAWN, order);
    // Nested in the single step's test, so a man directly in front stops both: from 12, square 20
    // must be empty before 28 is looked at.
    if (onStartRank && pos.board[sq + 2 * forward].kind == EMPTY)
      AddMove<PAWN>(pos, sq, sq + 2 * forward, list, MOVE_PAWN | MOVE_DOUBLE_PUSH, order);
  }
  // Towards the a-file first, then towards the h-file.
  const int targets[2] = {sq + forward - 1, sq + forward + 1};
  // Without the file tests a capture would wrap round the board's edge: for a white pawn on 8, 8 +
  // 8 - 1 is 15, at the far end of its own rank.
  const bool allowed[2] = {FileOf(sq) > 0, FileOf(sq) < 7};
  for (int i = 0; i < 2; ++i) {
    if (!allowed[i]) continue;
    const int t = targets[i];
    // En passant is tried only when no enemy man stands on the target. An epSquare of 0 means
    // none, which costs nothing because no pawn can capture en passant on the first rank.
    if (pos.board[t].kind != EMPTY && pos.board[t].side == o)
      AddMove<PAWN>(pos, sq, t, list, MOVE_PAWN | MOVE_CAPTURE, order);
    else if (pos.epSquare != 0 && t == pos.epSquare)
      AddMove<PAWN>(pos, sq, t, list, MOVE_PAWN | MOVE_CAPTURE | MOVE_EP, order);
  }
}

void GenerateKnightMoves(const Position& pos, MoveList& list, int sq, const Ordering& order) {
  const int s = order.side;
  const int8_t* targets = Steps.knightTargets[sq];
  // Element 0 holds the number of targets and the squares follow from index 1; the king's table
  // has the same layout.
  for (int i = 1; i <= targets[0]; ++i) {
    const int t = targets[i];
    if (pos.board[t].side != s)
      AddMove<KNIGHT>(pos, sq, t, list, pos.board[t].kind != EMPTY ? MOVE_CAPTURE : 0, order);
  }
}

template <int Kind>
inline void GenerateRay(const Position& pos, MoveList& list, int sq, int ray,
                        const Ordering& order) {
  const int s = order.side;
  const int delta = RayDelta[ray];
  int t = sq;
  // The ray length from this square ends the walk at the board's edge, so no step needs a bounds
  // test.
  for (int k = Steps.rayLength[sq][ray]; k > 0; --k) {
    t += delta;
    const int side = pos.board[t].side;
    if (side == NO_SIDE) {
      AddMove<Kind>(pos, sq, t, list, 0, order);
      continue;
    }
    // The first man met ends the ray, and its square is a target only if it is an enemy.
    if (side != s) AddMove<Kind>(pos, sq, t, list, MOVE_CAPTURE, order);
    return;
  }
}

template <int Kind>
void GenerateDiagonalMoves(const Position& pos, MoveList& list, int sq, const Ordering& order) {
  GenerateRay<Kind>(pos, list, sq, RAY_UP_RIGHT, order);
  GenerateRay<Kind>(pos, list, sq, RAY_UP_LEFT, order);
  GenerateRay<Kind>(pos, list, sq, RAY_DOWN_RIGHT, order);
  GenerateRay<Kind>(pos, list, sq, RAY_DOWN_LEFT, order);
}

template <int Kind>
void GenerateOrthogonalMoves(const Position& pos, MoveList& list, int sq, const Ordering& order) {
  GenerateRay<Kind>(pos, list, sq, RAY_EAST, order);
  GenerateRay<Kind>(pos, list, sq, RAY_WEST, order);
  GenerateRay<Kind>(pos, list, sq, RAY_SOUTH, order);
  GenerateRay<Kind>(pos, list, sq, RAY_NORTH, order);
}

void GenerateKingMoves(const Position& pos, MoveList& list, int sq, const Ordering& order) {
  const int s = order.side;
  const int8_t* targets = Steps.kingTargets[sq];
  for (int i = 1; i <= targets[0]; ++i) {
    const int t = targets[i];
    if (pos.board[t].side != s)
      AddMove<KING>(pos, sq, t, list, pos.board[t].kind != EMPTY ? MOVE_CAPTURE : 0, order);
  }
  // By the rights alone: MakeMove tests the squares between and the attacks.
  if (s == WHITE) {
    // The king's square is a constant here and not sq, so a castling right must imply a king on 4
    // for White or 60 for Black.
    if (pos.castling & CASTLE_WK) AddMove<KING>(pos, 4, 6, list, MOVE_CASTLE, order);
    if (pos.castling & CASTLE_WQ) AddMove<KING>(pos, 4, 2, list, MOVE_CASTLE, order);
  } else {
    if (pos.castling & CASTLE_BK) AddMove<KING>(pos, 60, 62, list, MOVE_CASTLE, order);
    if (pos.castling & CASTLE_BQ) AddMove<KING>(pos, 60, 58, list, MOVE_CASTLE, order);
  }
}

} // namespace

void GenerateMoves(const Position& pos, MoveList& list) {
  list.count = 0;
  const Move* killers = KillerSlots[pos.sideToMove];
  const Ordering order = {{killers[0], killers[1], killers[2]},
                          CurrentHashMove,
                          (killers[0] | killers[1] | killers[2]) != 0,
                          pos.inCheck != 0,
                          pos.sideToMove};
  const PieceList* lists = pos.pieceLists[pos.sideToMove];
  // Piece lists are filled from index 1, hence the loops from 1 to count inclusive.
  for (int i = 1; i <= lists[PAWN].count; ++i)
    GeneratePawnMoves(pos, list, lists[PAWN].squares[i], order);
  for (int i = 1; i <= lists[KNIGHT].count; ++i)
    GenerateKnightMoves(pos, list, lists[KNIGHT].squares[i], order);
  for (int i = 1; i <= lists[BISHOP].count; ++i)
    GenerateDiagonalMoves<BISHOP>(pos, list, lists[BISHOP].squares[i], order);
  for (int i = 1; i <= lists[ROOK].count; ++i)
    GenerateOrthogonalMoves<ROOK>(pos, list, lists[ROOK].squares[i], order);
  for (int i = 1; i <= lists[QUEEN].count; ++i) {
    GenerateDiagonalMoves<QUEEN>(pos, list, lists[QUEEN].squares[i], order);
    GenerateOrthogonalMoves<QUEEN>(pos, list, lists[QUEEN].squares[i], order);
  }
  for (int i = 1; i <= lists[KING].count; ++i)
    GenerateKingMoves(pos, list, lists[KING].squares[i], order);
}

int MoveEntryBound(const Position& pos) {
  const int s = pos.sideToMove;
  const PieceList* lists = pos.pieceLists[s];
  auto free = [&](int t) { return pos.board[t].side != s; };
  // Counts like GenerateRay: three empty squares and then an enemy give 4, with a friendly man at
  // the end 3.
  auto rays = [&](int sq, int first, int last) {
    int n = 0;
    for (int ray = first; ray <= last; ++ray) {
      int t = sq;
      for (int k = Steps.rayLength[sq][ray]; k > 0; --k) {
        t += RayDelta[ray];
        if (free(t)) ++n;
        if (pos.board[t].kind != EMPTY) break;
      }
    }
    return n;
  };
  int n = 0;
  for (int i = 1; i <= lists[PAWN].count; ++i) {
    const int sq = lists[PAWN].squares[i];
    const int forward = s == WHITE ? 8 : -8;
    const int to = sq + forward;
    // A pawn one step from promotion writes four entries per target. A white pawn on 48 counts 4 *
    // (1 + 0 + 1) + 1 = 9, one on 12 counts 4. The double step is added on any rank, which only
    // raises the bound.
    const int perTarget = (to > 55 || to < 8) ? 4 : 1;
    // Steps, both captures (en passant included) and the double step.
    n += perTarget * (1 + (FileOf(sq) > 0) + (FileOf(sq) < 7)) + 1;
  }
  for (int i = 1; i <= lists[KNIGHT].count; ++i) {
    const int8_t* targets = Steps.knightTargets[lists[KNIGHT].squares[i]];
    for (int j = 1; j <= targets[0]; ++j) n += free(targets[j]);
  }
  // The ranges rely on the ray numbering: four diagonals in a row, then the four orthogonals, with
  // the queen spanning both. Renumbering the rays would break the counts.
  for (int i = 1; i <= lists[BISHOP].count; ++i)
    n += rays(lists[BISHOP].squares[i], RAY_UP_RIGHT, RAY_DOWN_LEFT);
  for (int i = 1; i <= lists[ROOK].count; ++i)
    n += rays(lists[ROOK].squares[i], RAY_EAST, RAY_NORTH);
  for (int i = 1; i <= lists[QUEEN].count; ++i)
    n += rays(lists[QUEEN].squares[i], RAY_UP_RIGHT, RAY_NORTH);
  for (int i = 1; i <= lists[KING].count; ++i) {
    const int8_t* targets = Steps.kingTargets[lists[KING].squares[i]];
    for (int j = 1; j <= targets[0]; ++j) n += free(targets[j]);
    n += 2; // castling
  }
  return n;
}
