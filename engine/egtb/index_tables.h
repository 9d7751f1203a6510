// The tables behind tablebase position indexing: where a man of each
// placement type may stand given the other king, the two numberings of king
// pairs, the board's symmetry masks and, for every group of men a table can
// need, the first index of each king pair. The constant tables are fixed data;
// the placement tables and group offsets are built once by TbBuildIndexTables
// and freed by TbFreeIndexTables.
#pragma once

#include <array>
#include <cstdint>

#include "egtb/tables.h"

// Placement types (TbPlacementTypes, egtb/tables.h): 0 a pawn of the side
// not to move, 1 a pawn of the side to move, 2 to 5 a knight, bishop, rook
// or queen of the side to move.
constexpr uint8_t TbNotPlaced = 255; // a placement-table entry for a forbidden square
constexpr int16_t TbNoKingPair = 4000;
constexpr int TbPawnKingPairs = 1806;
constexpr int TbPawnlessKingPairs = 462;

// Variants of king-pair numbering and group offsets.
constexpr int TbPawnless = 0;
constexpr int TbPawnVariant = 1;

constexpr bool TbBelowDiagonal(int x) {
  return (x & 7) >= (x >> 3);
}
constexpr bool TbOnDiagonal(int x) {
  return (x & 7) == (x >> 3);
}
// a1, b1, c1, d1, b2, c2, d2, c3, d3, d4.
constexpr bool TbInTriangle(int x) {
  return (x & 7) < 4 && (x >> 3) < 4 && TbBelowDiagonal(x);
}

namespace tb_detail {
constexpr bool KingsApart(int i, int j) {
  int df = (i & 7) - (j & 7), dr = (i >> 3) - (j >> 3);
  return df * df > 1 || dr * dr > 1;
}
constexpr std::array<int16_t, 4096> NumberKingPairs(bool pawns) {
  std::array<int16_t, 4096> pairs{};
  int16_t next = 0;
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) {
      bool numbered =
          KingsApart(i, j) &&
          (pawns ? (i & 7) <= 3 : TbInTriangle(i) && (!TbOnDiagonal(i) || TbBelowDiagonal(j)));
      pairs[i * 64 + j] = numbered ? next++ : TbNoKingPair;
    }
  return pairs;
}
constexpr std::array<int, 64> MakeMask(int fileMask, int rankMask) {
  std::array<int, 64> mask{};
  for (int x = 0; x < 64; ++x)
    mask[x] = ((x & 7) >= 4 ? fileMask : 0) + ((x >> 3) >= 4 ? rankMask : 0);
  return mask;
}
constexpr std::array<int, 64> MakeTranspose() {
  std::array<int, 64> t{};
  for (int x = 0; x < 64; ++x) t[x] = 8 * (x & 7) + (x >> 3);
  return t;
}
} // namespace tb_detail

// [i * 64 + j]: i the king of the side to move, j the other king.
inline constexpr std::array<int16_t, 4096> KingPairPawn = tb_detail::NumberKingPairs(true);
inline constexpr std::array<int16_t, 4096> KingPairPawnless = tb_detail::NumberKingPairs(false);
// x ^ FileMirrorMask[x] lies on files a to d; x ^ QuadrantMask[x] in a1-d4.
inline constexpr std::array<int, 64> FileMirrorMask = tb_detail::MakeMask(7, 0);
inline constexpr std::array<int, 64> QuadrantMask = tb_detail::MakeMask(7, 56);
// The square reflected in the a1-h8 diagonal.
inline constexpr std::array<int, 64> TransposeTable = tb_detail::MakeTranspose();

// A group is one to three men described by their placement types in
// decreasing order; its key (below TbGroupKeys) selects its offsets and total.
constexpr int TbGroupKey(int count, int t1, int t2 = 0, int t3 = 0) {
  return count == 1 ? t1 : count == 2 ? 6 + t1 * 6 + t2 : 42 + t1 * 36 + t2 * 6 + t3;
}

// Builds the placement tables and the 72 group-offset arrays unless they are
// built already; false (and nothing built) when memory runs out.
bool TbBuildIndexTables();
bool TbIndexTablesBuilt();
void TbFreeIndexTables();
