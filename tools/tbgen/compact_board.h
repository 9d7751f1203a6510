// The generator's own compact board: squares by slot, attack tests and move
// and un-move generation for the few men of a table. The engine's Position is
// far too heavy to build for every one of the hundreds of millions of
// positions a full generation visits.
#pragma once

#include <cstdint>

#include "tbgen/table.h"

namespace tbgen {

using Bits = uint64_t;
constexpr Bits Bit(int square) {
  return Bits{1} << square;
}

struct Geometry {
  Bits king[64];
  Bits knight[64];
  Bits pawnAttack[2][64]; // [owner]: owner 0 moves up the board
  Bits between[64][64];
  uint8_t line[64][64];  // 1 same rank or file, 2 same diagonal, 0 neither
  int8_t rays[8][64][8]; // directions 0-3 orthogonal, 4-7 diagonal
  int8_t rayLength[8][64];
  int8_t symmetry[8][64];
  int8_t triangle[64]; // king slot of a pawnless table, or -1
  int8_t triangleSquare[10];
  int8_t kingSymmetries[64][2]; // symmetries taking a square into the triangle
  int8_t kingSymmetryCount[64];
};

extern const Geometry GeometryTables;
inline const Geometry& Geo() {
  return GeometryTables;
}

// Square arrays always have TbGenMaxMen entries; copying them whole lets the
// compiler use a single move.
inline void CopySquares(int8_t* to, const int8_t* from) {
  for (int i = 0; i < TbGenMaxMen; i++) to[i] = from[i];
}

// A successor of a position: the squares after the move (-1 for a captured
// man), what was captured or promoted, and for a double push that gives the
// other side an en-passant capture the square passed over.
struct TbGenChild {
  int8_t squares[TbGenMaxMen];
  int8_t captured;  // slot, or -1
  int8_t promoted;  // slot, or -1
  int8_t promoKind; // 0 when none
  int8_t epSquare;  // -1 when none
};

constexpr int TbGenMaxChildren = 160;

constexpr uint32_t PawnSquares = 48;

uint32_t Encode(const TbGenTable& t, const int8_t* squares);
void Decode(const TbGenTable& t, uint32_t index, int8_t* squares);
// Fills the radix of every slot's digit and the table's dense size from its
// men and runs.
void SetDigits(TbGenTable& t);
// Brings squares to the table's canonical frame and order; returns the index.
// `applied` (may be null) receives the symmetry applied, 0 for none.
uint32_t Canonical(const TbGenTable& t, int8_t* squares, int* applied);
// 1 when the squares are distinct and pawns stand on ranks 2 to 7.
int Placeable(const TbGenTable& t, const int8_t* squares);
// Whether side s to move may capture en passant onto e: a pawn of the other
// side has just advanced two squares past e, beside a pawn of s, from a
// position in which s was not in check.
bool EpCapturable(const TbGenTable& t, const int8_t* squares, int s, int e);
int Attacked(const TbGenTable& t, const int8_t* squares, int target, int byOwner);
int InCheck(const TbGenTable& t, const int8_t* squares, int owner);

// Legal moves of `mover`; with epSquare >= 0 only the en-passant captures onto it.
int GenerateChildren(const TbGenTable& t, const int8_t* squares, int mover, int epSquare,
                     TbGenChild* out);
// Positions (with the other side to move) from which a quiet, non-promoting
// move of the side that just moved reaches `squares`; positions a double push
// would leave with en-passant rights are not among them. Returns the count;
// the squares go to out[k * TbGenMaxMen].
int GenerateUnmoves(const TbGenTable& t, const int8_t* squares, int sideToMove, int8_t* out);

} // namespace tbgen
