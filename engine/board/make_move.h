// Copy-make: MakeMove turns pos into its successor in place. It returns 0 for a
// move that leaves the mover's king attacked, an impossible castling or a
// promotion to a tenth man of one kind (a piece list holds nine), and may
// then leave pos half made: callers always work on a copy.
#pragma once

#include "board/hash_keys.h"
#include "board/position.h"

int MakeMove(Position& pos, Move move);

// The successor's key for a prefetch: exact for every move but castling,
// promotions, en passant and moves that take away castling rights.
inline HashKey KeyAfterMove(const Position& pos, Move move) {
  const int from = MoveFrom(move), to = MoveTo(move);
  const BoardSquare mover = pos.board[from];
  const int code = PieceCode(mover.kind, mover.side);
  HashKey key =
      pos.key ^ PieceKeys[code][from] ^ PieceKeys[code][to] ^ BlackToMoveKey ^ WhiteToMoveKey;
  const BoardSquare victim = pos.board[to];
  if (victim.kind != EMPTY) key ^= PieceKeys[PieceCode(victim.kind, victim.side)][to];
  if (pos.epSquare) key ^= EpKeys[pos.epSquare] ^ EpKeys[0];
  return key;
}

// The successor's pawn key, for every move.
inline HashKey PawnKeyAfterMove(const Position& pos, Move move) {
  const int from = MoveFrom(move), to = MoveTo(move);
  HashKey key = pos.pawnKey;
  const BoardSquare victim = pos.board[to];
  if (victim.kind == PAWN) key ^= PieceKeys[PieceCode(PAWN, victim.side)][to];
  const BoardSquare mover = pos.board[from];
  if (mover.kind == PAWN) {
    const HashKey* pawnKeys = PieceKeys[PieceCode(PAWN, mover.side)];
    key ^= pawnKeys[from];
    // A promoted pawn leaves the pawns at once.
    if (!(MoveFlags(move) & MOVE_PROMOTION)) key ^= pawnKeys[to];
    // En passant takes the pawn beside the mover's square of departure.
    if (MoveFlags(move) & MOVE_EP)
      key ^= PieceKeys[PieceCode(PAWN, mover.side ^ 1)][mover.side == WHITE ? to - 8 : to + 8];
  }
  return key;
}

// The key after passing the move: the other side to move, no en-passant square.
inline HashKey KeyAfterNullMove(const Position& pos) {
  return pos.key ^ WhiteToMoveKey ^ BlackToMoveKey ^ EpKeys[pos.epSquare] ^ EpKeys[0];
}

// Passes the move into `child`: the other side to move, no en-passant square,
// no last move, the material seen from the new side and a fresh fifty-move count.
inline void MakeNullMove(const Position& pos, Position& child) {
  CopyPosition(child, pos);
  child.sideToMove = pos.sideToMove ^ 1;
  child.key = KeyAfterNullMove(pos);
  child.epSquare = 0;
  child.lastMove = 0;
  child.material = -pos.material;
  child.halfmoveClock = 0;
}
