/*
 * Rebuilds the derived fields of a position on a copy and compares them with the stored ones,
 * returning at the first mismatch. Board, side to move, castling rights and en-passant square are
 * the inputs of that rebuild, so they are taken as given.
 */
#include "board/invariants.h"

#include "board/attacks.h"
#include "board/hash_keys.h"

std::string CheckInvariants(const Position& pos) {
  Position copy = pos;
  const HashKey key = ComputeHashKey(copy);
  if (!(key == pos.key)) return "key differs from a recomputation";
  if (!(copy.pawnKey == pos.pawnKey)) return "pawn key differs from a recomputation";
  if (copy.men != pos.men || copy.whiteMen != pos.whiteMen || copy.pawns != pos.pawns)
    return "occupied squares differ from the board";
  if (pos.inCheck != InCheck(pos, pos.sideToMove))
    return "inCheck is " + std::to_string(pos.inCheck);
  if (copy.material != pos.material)
    return "material " + std::to_string(pos.material) + ", board says " +
           std::to_string(copy.material);
  for (int side : {BLACK, WHITE}) {
    if (copy.pieceCount[side] != pos.pieceCount[side])
      return "pieceCount[" + std::to_string(side) + "] is " + std::to_string(pos.pieceCount[side]);
    if (pos.pieceLists[side][EMPTY].count != 0) return "a list of kind 0 is not empty";
    for (int kind = PAWN; kind <= KING; ++kind) {
      const PieceList& list = pos.pieceLists[side][kind];
      const std::string name = "list[" + std::to_string(side) + "][" + std::to_string(kind) + "]";
      // Order is not compared, because a removal in MakeMove fills the gap with the last entry: 8,
      // 9, 10 without 8 becomes 10, 9. Equal counts, matching men and no repeats together prove
      // the same set.
      if (list.count != copy.pieceLists[side][kind].count) return name + " has the wrong count";
      for (int i = 1; i <= list.count; ++i) {
        const int sq = list.squares[i];
        // The range test comes first so that a bad entry never indexes the board.
        if (sq < 0 || sq > 63 || pos.board[sq].kind != kind || pos.board[sq].side != side)
          return name + " names square " + std::to_string(sq) + " that holds another man";
        for (int j = 1; j < i; ++j)
          if (list.squares[j] == sq) return name + " names square " + std::to_string(sq) + " twice";
      }
    }
    // MakeMove's attack test reads the king from slot 1 without looking at the count.
    if (pos.pieceLists[side][KING].count != 1)
      return "side " + std::to_string(side) + " has no single king";
  }
  for (int sq = 0; sq < 64; ++sq) {
    const BoardSquare b = pos.board[sq];
    if ((b.kind == EMPTY) != (b.side == NO_SIDE))
      return "square " + std::to_string(sq) + " is half empty";
  }
  return "";
}
