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

// Whether the squares strictly between a and b, which share a line, are empty.
inline bool ClearBetween(const Position& pos, int a, int b) {
  const int delta = RayDelta[Steps.rayTowards[a][b]];
  for (int t = a + delta; t != b; t += delta)
    if (pos.board[t].kind != EMPTY) return false;
  return true;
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
  Remove(pos.pieceLists[o][PAWN], victimSquare);
  pos.material += PieceValue[PAWN];
  return PieceKeys[PieceCode(PAWN, o)][victimSquare];
}

// Turns the pawn on `to` into a man of kind p; returns the change of the key.
[[gnu::noinline]] HashKey Promote(Position& pos, int to, int p) {
  const int s = pos.sideToMove;
  HashKey change = PieceKeys[Code(pos.board[to])][to];
  pos.board[to].kind = static_cast<int8_t>(p);
  Append(pos.pieceLists[s][p], to);
  Remove(pos.pieceLists[s][PAWN], to);
  pos.material += PieceValue[p] - PieceValue[PAWN];
  change ^= PieceKeys[Code(pos.board[to])][to];
  pos.pieceCount[s] += 1;
  return change;
}

} // namespace

int MakeMove(Position& pos, Move move) {
  const int s = pos.sideToMove;
  const int o = s ^ 1;
  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  const int flags = MoveFlags(move);
  if (flags & MOVE_CASTLE) {
    if (pos.inCheck || !MoveCastlingRook(pos, to)) return 0;
  }

  // Kept in a local: the key tables and the record's key have the same type,
  // so updates in place would be reloaded and stored at every step.
  HashKey key = pos.key;

  Replace(pos.pieceLists[s][pos.board[from].kind], from, to);

  // The capture is decided by the board, not by the flags.
  const int victim = pos.board[to].kind;
  if (victim != EMPTY) {
    key ^= PieceKeys[Code(pos.board[to])][to];
    Remove(pos.pieceLists[o][victim], to);
    pos.material += PieceValue[victim];
    if (victim > PAWN) pos.pieceCount[o] -= 1;
  }

  const int moverCode = Code(pos.board[from]);
  pos.board[to] = pos.board[from];
  key ^= PieceKeys[moverCode][from] ^ PieceKeys[moverCode][to];
  pos.board[from] = EmptySquare;

  if (flags & MOVE_EP) key ^= RemoveEnPassantVictim(pos, to);

  // Legality: only king moves, en-passant captures and men leaving a line
  // through their own king can expose it. In check, generation has already
  // kept only evasions.
  if (!pos.inCheck) {
    const int king = KingSquare(pos, s);
    if ((flags & MOVE_EP) || pos.board[to].kind == KING) {
      if (Attacked(king, pos, o)) return 0;
    } else if (SameLine[from][king]) {
      // Only the line from the king through `from` can have opened.
      if (AttacksAlongRay(king, Steps.rayTowards[king][from], pos, o)) return 0;
    }
  }

  if (flags & MOVE_PROMOTION) key ^= Promote(pos, to, MovePromotion(move));

  pos.sideToMove = o;
  pos.material = -pos.material;
  key ^= BlackToMoveKey ^ WhiteToMoveKey;
  const int oldEpSquare = pos.epSquare;
  const int oldCastling = pos.castling;

  pos.epSquare = 0;
  if (flags & MOVE_DOUBLE_PUSH) {
    const bool right =
        FileOf(to) < 7 && pos.board[to + 1].kind == PAWN && pos.board[to + 1].side == o;
    const bool left =
        FileOf(to) > 0 && pos.board[to - 1].kind == PAWN && pos.board[to - 1].side == o;
    if (right || left) pos.epSquare = (from + to) / 2;
  }

  if (flags & (MOVE_CAPTURE | MOVE_DOUBLE_PUSH | MOVE_PAWN))
    pos.halfmoveClock = 0;
  else
    pos.halfmoveClock += 1;

  pos.castling &= CastleMask[from] & CastleMask[to];
  pos.lastMove = move;
  // The old e.p. and castling keys out, the new ones in; most moves change
  // neither, and then the two cancel.
  if (pos.epSquare != oldEpSquare) key ^= EpKeys[oldEpSquare] ^ EpKeys[pos.epSquare];
  if (pos.castling != oldCastling) key ^= CastleKeys[oldCastling] ^ CastleKeys[pos.castling];
  pos.key = key;

  // Check status of the new side to move: direct checks by the man on `to`,
  // discovered checks through `from`, the lines an en-passant capture opens
  // and the rook's check after castling.
  const int king = KingSquare(pos, o);
  const int piece = pos.board[to].kind;
  pos.inCheck = 0;
  // The side to move had no check before this move, so a new check can only
  // come along the line through `to` or through `from`: one ray each.
  if ((piece == BISHOP || piece == QUEEN) && SameDiagonal[to][king]) {
    pos.inCheck = AttacksAlongRay(king, Steps.rayTowards[king][to], pos, s);
  } else if ((piece == ROOK || piece == QUEEN) && SameRankOrFile[to][king]) {
    pos.inCheck = AttacksAlongRay(king, Steps.rayTowards[king][to], pos, s);
  } else if (piece == PAWN && SameDiagonal[to][king]) {
    const bool attacks =
        o == WHITE ? (to == king + 9 || to == king + 7) : (to == king - 9 || to == king - 7);
    if (attacks) {
      pos.inCheck = 1;
      return 1;
    }
  }
  if (SameLine[from][king] && pos.inCheck != 1)
    pos.inCheck = AttacksAlongRay(king, Steps.rayTowards[king][from], pos, s);
  if ((flags & MOVE_EP) && pos.inCheck != 1) pos.inCheck = Attacks(king, pos, s, 1);
  if ((flags & MOVE_CASTLE) && pos.inCheck != 1) pos.inCheck = AttacksOrthogonal(king, pos, s, 1);
  if (piece == KNIGHT && KnightMove[to][king] && pos.inCheck != 1) pos.inCheck = 1;
  return 1;
}
