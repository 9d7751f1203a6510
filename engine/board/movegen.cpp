#include "board/movegen.h"

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/rays.h"
#include "board/static_exchange.h"

namespace {

constexpr int HashMoveBonus = 50000000;
constexpr int QueenPromotionScore = 20000000;
constexpr int RookPromotionScore = 10000050;
constexpr int BishopPromotionScore = 10000040;
constexpr int KnightPromotionScore = 10000030;
constexpr int GoodCaptureScore = 10000000;
constexpr int KillerScores[3] = {6000000, 4000000, 2000000};

// In check: the board's men as a bit set, the side to move's king and the
// squares a man other than the king must move to: the checker's and, for a
// checking slider, those between it and the king; none in a double check.
// Read once per generation.
struct CheckBoard {
  uint64_t men;
  int king;
  uint64_t blocks;
};

// Whether the first man on ray d from `target`, on the board `men` after the
// move, is an attacker of side o; `to` holds the mover, not a man of o.
inline bool RayAttacker(const Position& pos, uint64_t men, int target, int to, int d, int o) {
  const int t = FirstOccupied(men, target, d);
  if (t < 0 || t == to) return false;
  return FirstManAttacks(pos.board[t], d, t == target + RayDelta[d], o);
}

CheckBoard ReadCheck(const Position& pos, int side) {
  const int o = side ^ 1;
  CheckBoard check = {pos.men, KingSquare(pos, side), 0};
  int checkers = 0;
  for (int d = RAY_UP_RIGHT; d <= RAY_NORTH; ++d) {
    const int t = FirstOccupied(pos.men, check.king, d);
    if (t >= 0 && FirstManAttacks(pos.board[t], d, t == check.king + RayDelta[d], o)) {
      checkers += 1;
      check.blocks = RayMasks.masks[check.king][d] ^ RayMasks.masks[t][d];
    }
  }
  const int8_t* jumps = Steps.knightTargets[check.king];
  for (int i = 1; i <= jumps[0]; ++i) {
    const BoardSquare b = pos.board[jumps[i]];
    if (b.kind == KNIGHT && b.side == o) {
      checkers += 1;
      check.blocks = uint64_t{1} << jumps[i];
    }
  }
  if (checkers > 1) check.blocks = 0;
  return check;
}

// In check: whether the move gets the king out of it. A man other than the
// king, which the caller has seen land on one of `blocks`, must not open the
// one line through its own square to the king. For the king and en passant,
// the attacks on the king's square of the board after the move, with the
// moved man and the captured ones' squares changed in the bit set.
[[gnu::noinline]] bool Evades(const Position& pos, const CheckBoard& check, int from, int to,
                              int flags) {
  const int s = pos.sideToMove;
  const int o = s ^ 1;
  const int king = check.king;
  const int moverKind = pos.board[from].kind;
  uint64_t men = (check.men & ~(uint64_t{1} << from)) | (uint64_t{1} << to);
  if (moverKind != KING && !(flags & MOVE_EP))
    return !SameLine[from][king] ||
           !RayAttacker(pos, men, king, to, Steps.rayTowards[king][from], o);
  if (flags & MOVE_EP) men &= ~(uint64_t{1} << (s == WHITE ? to - 8 : to + 8));
  const int target = moverKind == KING ? to : king;
  for (int d = RAY_UP_RIGHT; d <= RAY_NORTH; ++d)
    if (RayAttacker(pos, men, target, to, d, o)) return false;
  const int8_t* jumps = Steps.knightTargets[target];
  for (int i = 1; i <= jumps[0]; ++i) {
    const BoardSquare b = pos.board[jumps[i]];
    if (b.kind == KNIGHT && b.side == o && jumps[i] != to) return false;
  }
  return true;
}

// The search's ordering inputs for the side to move and the record's check
// flag, read once per call of GenerateMoves: the list's words have the same
// types, so reading them per move would reload them after every store.
struct Ordering {
  const int (*history)[64];
  Move killers[3];
  Move hashMove;
  bool anyKiller; // no move word is 0, so empty slots never match
  bool inCheck;
  CheckBoard check; // read only in check
};

// Scores the move as it is written and, in check, keeps only evasions;
// promotions become four entries, the queen first. Kind is the mover's, known
// to each generator; inlined, as it runs once per generated move.
template <int Kind, int S>
[[gnu::always_inline]] inline void AddMove(const Position& pos, int from, int to, MoveEntry*& out,
                                           int flags, const Ordering& order) {
  MoveEntry& entry = *out;
  const Move move = MakeMoveWord(from, to, flags);
  entry.move = move;
  if (order.inCheck) [[unlikely]] {
    // A man other than the king must land on one of `blocks`: most moves
    // fail that test here, without the call.
    const bool mayEvade = Kind == KING || (flags & MOVE_EP) || ((order.check.blocks >> to) & 1);
    if (!mayEvade || !Evades(pos, order.check, from, to, flags)) {
      entry.score = 0;
      return;
    }
  }

  int score = 0;
  if (flags & MOVE_CAPTURE) {
    const int v = PieceValue[pos.board[to].kind];
    constexpr int a = PieceValue[Kind];
    if (v >= a || StaticExchangeNonNegative(to, pos, S, from))
      score = v - (a >> 3) + GoodCaptureScore;
  }
  if (score == 0) {
    if (!order.anyKiller)
      score = order.history[from][to];
    else if (move == order.killers[0])
      score = KillerScores[0];
    else if (move == order.killers[1])
      score = KillerScores[1];
    else if (move == order.killers[2])
      score = KillerScores[2];
    else
      score = order.history[from][to];
  }
  if (move == order.hashMove) score += HashMoveBonus;
  entry.score = score;
  ++out;

  if constexpr (Kind == PAWN) {
    if (to > 55 || to < 8) {
      const Move promotion = move | (static_cast<Move>(MOVE_PROMOTION) << 16);
      entry.move = promotion | (static_cast<Move>(QUEEN) << 24);
      entry.score = QueenPromotionScore;
      *out++ = {promotion | (static_cast<Move>(ROOK) << 24), RookPromotionScore};
      *out++ = {promotion | (static_cast<Move>(BISHOP) << 24), BishopPromotionScore};
      *out++ = {promotion | (static_cast<Move>(KNIGHT) << 24), KnightPromotionScore};
    }
  }
}

template <int S>
void GeneratePawnMoves(const Position& pos, MoveEntry*& out, int sq, const Ordering& order) {
  constexpr int s = S;
  constexpr int o = S ^ 1;
  constexpr int forward = s == WHITE ? 8 : -8;
  const bool onStartRank = s == WHITE ? (sq >= 8 && sq <= 15) : (sq >= 48 && sq <= 55);
  if (pos.board[sq + forward].kind == EMPTY) {
    AddMove<PAWN, S>(pos, sq, sq + forward, out, MOVE_PAWN, order);
    if (onStartRank && pos.board[sq + 2 * forward].kind == EMPTY)
      AddMove<PAWN, S>(pos, sq, sq + 2 * forward, out, MOVE_PAWN | MOVE_DOUBLE_PUSH, order);
  }
  // Towards the a-file first, then towards the h-file.
  const int targets[2] = {sq + forward - 1, sq + forward + 1};
  const bool allowed[2] = {FileOf(sq) > 0, FileOf(sq) < 7};
  for (int i = 0; i < 2; ++i) {
    if (!allowed[i]) continue;
    const int t = targets[i];
    if (pos.board[t].kind != EMPTY && pos.board[t].side == o)
      AddMove<PAWN, S>(pos, sq, t, out, MOVE_PAWN | MOVE_CAPTURE, order);
    else if (pos.epSquare != 0 && t == pos.epSquare)
      AddMove<PAWN, S>(pos, sq, t, out, MOVE_PAWN | MOVE_CAPTURE | MOVE_EP, order);
  }
}

template <int S>
void GenerateKnightMoves(const Position& pos, MoveEntry*& out, int sq, const Ordering& order) {
  constexpr int s = S;
  const int8_t* targets = Steps.knightTargets[sq];
  for (int i = 1; i <= targets[0]; ++i) {
    const int t = targets[i];
    if (pos.board[t].side != s)
      AddMove<KNIGHT, S>(pos, sq, t, out, pos.board[t].kind != EMPTY ? MOVE_CAPTURE : 0, order);
  }
}

template <int Kind, int S>
inline void GenerateRay(const Position& pos, MoveEntry*& out, int sq, int ray,
                        const Ordering& order) {
  constexpr int s = S;
  const int delta = RayDelta[ray];
  int t = sq;
  for (int k = Steps.rayLength[sq][ray]; k > 0; --k) {
    t += delta;
    const int side = pos.board[t].side;
    if (side == NO_SIDE) {
      AddMove<Kind, S>(pos, sq, t, out, 0, order);
      continue;
    }
    if (side != s) AddMove<Kind, S>(pos, sq, t, out, MOVE_CAPTURE, order);
    return;
  }
}

template <int Kind, int S>
void GenerateDiagonalMoves(const Position& pos, MoveEntry*& out, int sq, const Ordering& order) {
  GenerateRay<Kind, S>(pos, out, sq, RAY_UP_RIGHT, order);
  GenerateRay<Kind, S>(pos, out, sq, RAY_UP_LEFT, order);
  GenerateRay<Kind, S>(pos, out, sq, RAY_DOWN_RIGHT, order);
  GenerateRay<Kind, S>(pos, out, sq, RAY_DOWN_LEFT, order);
}

template <int Kind, int S>
void GenerateOrthogonalMoves(const Position& pos, MoveEntry*& out, int sq, const Ordering& order) {
  GenerateRay<Kind, S>(pos, out, sq, RAY_EAST, order);
  GenerateRay<Kind, S>(pos, out, sq, RAY_WEST, order);
  GenerateRay<Kind, S>(pos, out, sq, RAY_SOUTH, order);
  GenerateRay<Kind, S>(pos, out, sq, RAY_NORTH, order);
}

template <int S>
void GenerateKingMoves(const Position& pos, MoveEntry*& out, int sq, const Ordering& order) {
  constexpr int s = S;
  const int8_t* targets = Steps.kingTargets[sq];
  for (int i = 1; i <= targets[0]; ++i) {
    const int t = targets[i];
    if (pos.board[t].side != s)
      AddMove<KING, S>(pos, sq, t, out, pos.board[t].kind != EMPTY ? MOVE_CAPTURE : 0, order);
  }
  // By the rights alone: MakeMove tests the squares between and the attacks.
  if (s == WHITE) {
    if (pos.castling & CASTLE_WK) AddMove<KING, S>(pos, 4, 6, out, MOVE_CASTLE, order);
    if (pos.castling & CASTLE_WQ) AddMove<KING, S>(pos, 4, 2, out, MOVE_CASTLE, order);
  } else {
    if (pos.castling & CASTLE_BK) AddMove<KING, S>(pos, 60, 62, out, MOVE_CASTLE, order);
    if (pos.castling & CASTLE_BQ) AddMove<KING, S>(pos, 60, 58, out, MOVE_CASTLE, order);
  }
}

// S is the side to move: its lists and its pawns' direction are then fixed
// at compile time.
template <int S>
void Generate(const Position& pos, MoveList& list, const OrderingTables& tables, Move hashMove) {
  // The end of the list in a local: a count kept in the list would be read
  // again after every entry written, which may alias it.
  MoveEntry* out = list.entries;
  const Move* killers = tables.killerSlots[S];
  Ordering order = {tables.historyTable,
                    {killers[0], killers[1], killers[2]},
                    hashMove,
                    (killers[0] | killers[1] | killers[2]) != 0,
                    pos.inCheck != 0,
                    {}};
  if (order.inCheck) order.check = ReadCheck(pos, S);
  const PieceList* lists = pos.pieceLists[S];
  for (int i = 1; i <= lists[PAWN].count; ++i)
    GeneratePawnMoves<S>(pos, out, lists[PAWN].squares[i], order);
  for (int i = 1; i <= lists[KNIGHT].count; ++i)
    GenerateKnightMoves<S>(pos, out, lists[KNIGHT].squares[i], order);
  for (int i = 1; i <= lists[BISHOP].count; ++i)
    GenerateDiagonalMoves<BISHOP, S>(pos, out, lists[BISHOP].squares[i], order);
  for (int i = 1; i <= lists[ROOK].count; ++i)
    GenerateOrthogonalMoves<ROOK, S>(pos, out, lists[ROOK].squares[i], order);
  for (int i = 1; i <= lists[QUEEN].count; ++i) {
    GenerateDiagonalMoves<QUEEN, S>(pos, out, lists[QUEEN].squares[i], order);
    GenerateOrthogonalMoves<QUEEN, S>(pos, out, lists[QUEEN].squares[i], order);
  }
  for (int i = 1; i <= lists[KING].count; ++i)
    GenerateKingMoves<S>(pos, out, lists[KING].squares[i], order);
  list.count = static_cast<int32_t>(out - list.entries);
}

} // namespace

void GenerateMoves(const Position& pos, MoveList& list, const OrderingTables& tables,
                   Move hashMove) {
  if (pos.sideToMove == WHITE)
    Generate<WHITE>(pos, list, tables, hashMove);
  else
    Generate<BLACK>(pos, list, tables, hashMove);
}

void GenerateMoves(const Position& pos, MoveList& list) {
  static constexpr OrderingTables Untaught{};
  GenerateMoves(pos, list, Untaught, 0);
}

bool SideFitsMoveList(const Position& pos, int side) {
  int men[KING + 1] = {};
  for (int kind = PAWN; kind <= KING; ++kind) men[kind] = pos.pieceLists[side][kind].count;
  return MenFitMoveList(men);
}
