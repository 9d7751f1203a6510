// Positions of one table's material for the tablebase tests: men placed in
// table order (the first side's king, the second side's king, the first
// side's men, the second side's men, each side's men in name order), with the
// first side's pawns going up the board.
#pragma once

#include <cstdint>

#include "egtb/catalogue.h"

struct TbTestPlacement {
  int t = 0;
  int count = 0;
  int kinds[5] = {};
  int owners[5] = {}; // 0 the first side, 1 the second
  int squares[5] = {};
};

// The number of the table named `name`, 0 when there is none.
int TbTestTableNumber(const char* name);
// The men of table t, squares unset.
TbTestPlacement TbTestMaterial(int t);
// Whether the men stand on distinct squares, pawns off the first and last
// ranks, and the side not to move (1 - s) is not in check.
bool TbTestLegal(const TbTestPlacement& p, int s);
// En-passant squares open to side s: for each pawn of the other side that may
// have just advanced two squares, with a pawn of s beside it and both squares
// behind it empty. Returns how many were written to `squares`.
int TbTestEpSquares(const TbTestPlacement& p, int s, int squares[4]);
// The index of half (t, s) with the first side playing White (mirror 0) or,
// with `asBlack`, the same position with colours exchanged (board turned,
// mirror 1).
uint32_t TbTestIndex(const TbTestPlacement& p, int s, int epSquare, bool asBlack = false);

// Calls visit(p) for every placement of the men from `slot` on onto distinct
// squares (pawns on the second to seventh ranks).
template <class Visit> void TbTestForEachPlacement(TbTestPlacement& p, int slot, Visit&& visit) {
  if (slot >= p.count || slot >= 5) {
    visit(p);
    return;
  }
  bool pawn = p.kinds[slot] == 1;
  for (int x = pawn ? 8 : 0; x < (pawn ? 56 : 64); ++x) {
    bool taken = false;
    for (int i = 0; i < slot; ++i) taken |= p.squares[i] == x;
    if (taken) continue;
    p.squares[slot] = x;
    TbTestForEachPlacement(p, slot + 1, visit);
  }
}

// The largest index of the legal positions of half (t, s), with every
// en-passant square open to them; visits every placement.
struct TbTestHalfMaximum {
  uint32_t largest[2] = {};
  uint64_t legal[2] = {};
};
TbTestHalfMaximum TbTestExhaustiveMaximum(int t);

// The largest index of the legal en-passant positions of half (t, s) of a
// table with pawns on both sides, over every placement of the other men;
// 0 when the table has none.
struct TbTestEpMaximum {
  uint32_t largest = 0;
  uint64_t positions = 0;
};
TbTestEpMaximum TbTestEnPassantMaximum(int t, int s);

// The largest plain index (no en passant) of the legal positions of half
// (t, s): the kings stand on the last king pair of the numbering, the other
// men on every square.
TbTestHalfMaximum TbTestLastKingPairMaximum(int t);
