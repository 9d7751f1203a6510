#include "board/make_move.h"

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/hash_keys.h"
#include "board/rays.h"

namespace {

// Rights kept when a move leaves or reaches a square: the king and rook
// squares remove theirs.
constexpr int CastleMask[64] = {
    13, 15, 15, 15, 12, 15, 15, 14, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    15, 15, 15, 15, 15, 15, 15, 15, //
    7,  15, 15, 15, 3,  15, 15, 11,
};

struct CastleRow {
  int kingTo, rookFrom, rookTo;
  int empty[3];
  int emptyCount;
  int safe; // the square the king passes, which must not be attacked
  int side;
  int rookCode;
};

constexpr CastleRow CastleRows[4] = {
    {6, 7, 5, {5, 6, 0}, 2, 5, WHITE, 10},
    {2, 0, 3, {1, 2, 3}, 3, 3, WHITE, 10},
    {62, 63, 61, {61, 62, 0}, 2, 61, BLACK, 4},
    {58, 56, 59, {57, 58, 59}, 3, 59, BLACK, 4},
};

// The index of the first entry equal to a, or 0. Byte by byte: the record
// was usually just copied in 16-byte stores, and a wider load that straddles
// two of them would wait for both.
inline int Slot(const PieceList& list, int a) {
  for (int i = 1; i <= list.count; ++i)
    if (list.squares[i] == a) return i;
  return 0;
}

inline void Replace(PieceList& list, int a, int b) {
  if (const int i = Slot(list, a)) list.squares[i] = static_cast<int8_t>(b);
}

inline void Remove(PieceList& list, int a) {
  if (const int i = Slot(list, a)) {
    list.squares[i] = list.squares[list.count];
    --list.count;
  }
}

inline void Append(PieceList& list, int a) {
  list.squares[++list.count] = static_cast<int8_t>(a);
}

inline int Code(const BoardSquare& b) {
  return PieceCode(b.kind, b.side);
}

constexpr BoardSquare EmptySquare = {EMPTY, NO_SIDE};

// Whether the squares strictly between a and b, which share a line, are
// empty: b is then the first man from a towards it.
inline bool ClearBetween(const Position& pos, int a, int b) {
  return FirstOccupied(pos.men, a, Steps.rayTowards[a][b]) == b;
}

// Attacks(sq, pos, side, 1) for a record whose piece lists agree with its
// board, as they do inside MakeMove: a few table lookups per man of `side`
// instead of walking all eight rays from sq.
inline bool Attacked(int sq, const Position& pos, int side) {
  const PieceList* lists = pos.pieceLists[side];
  // Pawns capture towards the other side: a white attacker stands below sq.
  const int behind = side == WHITE ? -8 : 8;
  if (RankOf(sq) != (side == WHITE ? 0 : 7)) {
    const int left = sq + behind - 1;
    const int right = sq + behind + 1;
    if (FileOf(sq) > 0 && pos.board[left].kind == PAWN && pos.board[left].side == side) return true;
    if (FileOf(sq) < 7 && pos.board[right].kind == PAWN && pos.board[right].side == side)
      return true;
  }
  for (int i = 1; i <= lists[KNIGHT].count; ++i)
    if (KnightMove[sq][lists[KNIGHT].squares[i]]) return true;
  if (Distance[sq][lists[KING].squares[1]] == 1) return true;
  for (int i = 1; i <= lists[BISHOP].count; ++i) {
    const int b = lists[BISHOP].squares[i];
    if (SameDiagonal[sq][b] && ClearBetween(pos, sq, b)) return true;
  }
  for (int i = 1; i <= lists[ROOK].count; ++i) {
    const int r = lists[ROOK].squares[i];
    if (SameRankOrFile[sq][r] && r != sq && ClearBetween(pos, sq, r)) return true;
  }
  for (int i = 1; i <= lists[QUEEN].count; ++i) {
    const int q = lists[QUEEN].squares[i];
    if (SameLine[sq][q] && q != sq && ClearBetween(pos, sq, q)) return true;
  }
  return false;
}

// The rarer parts of a move live out of line, so that the common path keeps
// its values in registers.

// The rook's part of castling, or false when the king may not castle that
// way: a square between is occupied or the one the king passes is attacked.
[[gnu::noinline]] bool MoveCastlingRook(Position& pos, int kingTo) {
  const int s = pos.sideToMove;
  for (const CastleRow& row : CastleRows) {
    if (row.kingTo != kingTo) continue;
    for (int i = 0; i < row.emptyCount; ++i)
      if (pos.board[row.empty[i]].kind != EMPTY) return false;
    if (Attacked(row.safe, pos, s ^ 1)) return false;
    pos.board[row.rookTo] = pos.board[row.rookFrom];
    pos.board[row.rookFrom] = EmptySquare;
    MoveOccupancy(pos, row.side, row.rookFrom, row.rookTo);
    pos.key ^= PieceKeys[row.rookCode][row.rookFrom] ^ PieceKeys[row.rookCode][row.rookTo];
    pos.hasCastled[row.side] = 1;
    Replace(pos.pieceLists[s][ROOK], row.rookFrom, row.rookTo);
    break;
  }
  return true;
}

// Lifts the pawn taken en passant by the side to move's pawn now on `to`;
// returns the change of the key.
[[gnu::noinline]] HashKey RemoveEnPassantVictim(Position& pos, int to) {
  const int o = pos.sideToMove ^ 1;
  const int victimSquare = o == BLACK ? to - 8 : to + 8;
  pos.board[victimSquare] = EmptySquare;
  pos.men &= ~(uint64_t{1} << victimSquare);
  pos.whiteMen &= ~(uint64_t{1} << victimSquare);
  pos.pawns &= ~(uint64_t{1} << victimSquare);
  Remove(pos.pieceLists[o][PAWN], victimSquare);
  pos.material += PieceValue[PAWN];
  return PieceKeys[PieceCode(PAWN, o)][victimSquare];
}

// Turns the pawn on `to` into a man of kind p; returns the change of the key.
[[gnu::noinline]] HashKey Promote(Position& pos, int to, int p) {
  const int s = pos.sideToMove;
  HashKey change = PieceKeys[Code(pos.board[to])][to];
  pos.board[to].kind = static_cast<int8_t>(p);
  pos.pawns &= ~(uint64_t{1} << to);
  Append(pos.pieceLists[s][p], to);
  Remove(pos.pieceLists[s][PAWN], to);
  pos.material += PieceValue[p] - PieceValue[PAWN];
  change ^= PieceKeys[Code(pos.board[to])][to];
  pos.pieceCount[s] += 1;
  return change;
}

// Whether the first man from square towards target, which share a line,
// attacks square for `side`.
inline bool RayAttack(int square, int target, const Position& pos, int side) {
  return AttacksAlongRay(square, Steps.rayTowards[square][target], pos, side);
}

// Whether a pawn of `side` on `from` attacks `target`.
inline bool PawnAttacks(int side, int from, int target) {
  const int ahead = side == WHITE ? target - from : from - target;
  return (ahead == 7 || ahead == 9) && Distance[from][target] == 1;
}

// Whether the man of the side that just moved, now on `to` after coming from
// `from`, gives check to the king on `king`. Before the move that side was
// not giving check, so a new check runs along a line through `to` or through
// `from`: one ray each. An en-passant capture also opens the victim's square,
// so it looks at every line; castling adds the rook's line.
template <bool Special, int S>
inline bool GivesCheck(const Position& pos, int from, int to, int king, int flags) {
  constexpr int s = S;
  const int piece = pos.board[to].kind;
  switch (piece) {
  case PAWN:
    if (PawnAttacks(s, to, king)) return true;
    break;
  case KNIGHT:
    if (KnightMove[to][king]) return true;
    break;
  case BISHOP:
    if (SameDiagonal[to][king] && RayAttack(king, to, pos, s)) return true;
    break;
  case ROOK:
    if (SameRankOrFile[to][king] && RayAttack(king, to, pos, s)) return true;
    break;
  case QUEEN:
    if (SameLine[to][king] && RayAttack(king, to, pos, s)) return true;
    break;
  default:
    break;
  }
  if (SameLine[from][king] && RayAttack(king, from, pos, s)) return true;
  if constexpr (Special) {
    if ((flags & MOVE_EP) && Attacks(king, pos, s, 1)) return true;
    // Castling: the rook, now beside the king's square, on its new square.
    if (flags & MOVE_CASTLE) {
      const int rook = (from + to) / 2;
      if (SameRankOrFile[rook][king] && RayAttack(king, rook, pos, s)) return true;
    }
  }
  return false;
}

// Special: the move may castle, capture en passant or promote. The common
// moves take the version without those parts, which keeps its values in
// registers. S is the side to move: every list and direction it picks is
// then fixed at compile time.
template <bool Special, int S> inline int Make(Position& pos, Move move) {
  constexpr int s = S;
  constexpr int o = S ^ 1;
  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  const int flags = MoveFlags(move);
  if constexpr (Special) {
    if (flags & MOVE_CASTLE) {
      if (pos.inCheck || !MoveCastlingRook(pos, to)) return 0;
    }
    // A tenth man of one kind would have no slot in its piece list.
    if ((flags & MOVE_PROMOTION) && pos.pieceLists[s][MovePromotion(move)].count >= MaxMenOfKind)
      return 0;
  }

  // Kept in a local: the key tables and the record's key have the same type,
  // so updates in place would be reloaded and stored at every step.
  HashKey key = pos.key;
  HashKey pawnKey = pos.pawnKey;

  const BoardSquare mover = pos.board[from];
  Replace(pos.pieceLists[s][mover.kind], from, to);

  // The capture is decided by the board, not by the flags.
  const int victim = pos.board[to].kind;
  if (victim != EMPTY) {
    key ^= PieceKeys[Code(pos.board[to])][to];
    if (victim == PAWN) {
      pawnKey ^= PieceKeys[Code(pos.board[to])][to];
      pos.pawns &= ~(uint64_t{1} << to);
    }
    Remove(pos.pieceLists[o][victim], to);
    pos.material += PieceValue[victim];
    if (victim > PAWN) pos.pieceCount[o] -= 1;
  }

  const int moverCode = Code(mover);
  pos.board[to] = mover;
  MoveOccupancy(pos, s, from, to);
  key ^= PieceKeys[moverCode][from] ^ PieceKeys[moverCode][to];
  if (mover.kind == PAWN) {
    pawnKey ^= PieceKeys[moverCode][from] ^ PieceKeys[moverCode][to];
    pos.pawns ^= (uint64_t{1} << from) | (uint64_t{1} << to);
  }
  pos.board[from] = EmptySquare;

  if constexpr (Special) {
    if (flags & MOVE_EP) {
      const HashKey victimKey = RemoveEnPassantVictim(pos, to);
      key ^= victimKey;
      pawnKey ^= victimKey;
    }
  }

  // Legality: only king moves, en-passant captures and men leaving a line
  // through their own king can expose it. In check, generation has already
  // kept only evasions.
  if (!pos.inCheck) {
    const int king = KingSquare(pos, s);
    if (mover.kind == KING || (Special && (flags & MOVE_EP))) {
      if (Attacked(king, pos, o)) return 0;
    } else if (SameLine[from][king] && RayAttack(king, from, pos, o)) {
      // Only the line from the king through `from` can have opened.
      return 0;
    }
  }

  if constexpr (Special) {
    if (flags & MOVE_PROMOTION) {
      pawnKey ^= PieceKeys[moverCode][to];
      key ^= Promote(pos, to, MovePromotion(move));
    }
  }

  pos.sideToMove = o;
  pos.material = -pos.material;
  key ^= BlackToMoveKey ^ WhiteToMoveKey;

  const int oldEpSquare = pos.epSquare;
  int epSquare = 0;
  if (flags & MOVE_DOUBLE_PUSH) {
    const bool right =
        FileOf(to) < 7 && pos.board[to + 1].kind == PAWN && pos.board[to + 1].side == o;
    const bool left =
        FileOf(to) > 0 && pos.board[to - 1].kind == PAWN && pos.board[to - 1].side == o;
    if (right || left) epSquare = (from + to) / 2;
  }
  pos.epSquare = epSquare;
  // The old e.p. and castling keys out, the new ones in; most moves change
  // neither, and then the two cancel.
  if (epSquare != oldEpSquare) key ^= EpKeys[oldEpSquare] ^ EpKeys[epSquare];

  if (flags & (MOVE_CAPTURE | MOVE_DOUBLE_PUSH | MOVE_PAWN))
    pos.halfmoveClock = 0;
  else
    pos.halfmoveClock += 1;

  if (const int oldCastling = pos.castling) {
    const int castling = oldCastling & CastleMask[from] & CastleMask[to];
    if (castling != oldCastling) {
      pos.castling = castling;
      key ^= CastleKeys[oldCastling] ^ CastleKeys[castling];
    }
  }
  pos.lastMove = move;
  pos.key = key;
  pos.pawnKey = pawnKey;

  pos.inCheck = GivesCheck<Special, S>(pos, from, to, KingSquare(pos, o), flags) ? 1 : 0;
  return 1;
}

template <int S> [[gnu::noinline]] int MakeSpecialMove(Position& pos, Move move) {
  return Make<true, S>(pos, move);
}

} // namespace

int MakeMove(Position& pos, Move move) {
  const bool white = pos.sideToMove == WHITE;
  if (MoveFlags(move) & (MOVE_CASTLE | MOVE_EP | MOVE_PROMOTION)) [[unlikely]]
    return white ? MakeSpecialMove<WHITE>(pos, move) : MakeSpecialMove<BLACK>(pos, move);
  return white ? Make<false, WHITE>(pos, move) : Make<false, BLACK>(pos, move);
}
