// Position indexing: every table half stores one byte per index value, and
// its index function maps a position of the table's material, with that
// half's side to move, to the index of its byte. All 290 functions follow one
// scheme whose parameters come from the table's name and the side to move:
// reduce the position by the board's symmetries, number the two kings
// together, number the side to move's men so that squares on which they would
// attack the other king take no room, then place the remaining men on the
// squares left over.
//
// The index tables (egtb/index_tables.h) must be built before any index
// function is called: TbBuildIndexTables().
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"
#include "egtb/table_names.h"

// One side's men as the index functions read them: slot 0 the king, slots
// 1..3 the other men (pawns, knights, bishops, rooks, queens); free slots 0.
struct TbSideRecord {
  int kinds[4];
  int squares[4];
};

using TbIndexFunction = uint32_t (*)(const TbSideRecord& first, const TbSideRecord& second,
                                     int epSquare, int mirror);

// What an index function returns for a position it cannot number (kings side
// by side, a man on a square its placement type forbids): beyond every half.
constexpr uint32_t TbNoIndex = 0xFFFFFFFF;
// The en-passant argument when there is no en-passant square.
constexpr int TbNoEpSquare = 64;

// The parameters of one half, derived from its table's name and side.
struct TbHalfScheme {
  int8_t side;                   // 0: the first-named side moves
  bool pawns;                    // a pawn on either side: the pawn variant of king pairs and groups
  int8_t moverCount, otherCount; // men besides the king
  int8_t moverKinds[3], otherKinds[3]; // in name order
  // The group: the mover's men, or when it has none the other side's pawns.
  bool groupIsMover;
  bool groupTurned; // numbered on the board turned so that the mover's pawns go up
  int8_t groupCount;
  int8_t groupTypes[3];     // placement types in name order (decreasing)
  int8_t runStart, runSize; // the group's run of two or three equal men; size 0 when none
  int16_t groupKey;
  // The other side's men outside the group, as runs of equal men in name order;
  // each run's men are otherMen[first .. first + length).
  int8_t runCount;
  int8_t runKind[3], runFirst[3], runLength[3];
  uint32_t runRadix[3];
  int8_t placementOrder[3]; // single pieces in name order, then runs of several
  uint32_t freeRadix;       // product of the run radices
  int8_t epKind;            // 0 none; 1 "kpkp"; 2 "kppkp"; 3 a piece and a pawn against a pawn
};

extern const std::array<std::array<TbHalfScheme, 2>, TbTableCount + 1> TbHalfSchemes;

uint32_t TbComputeIndex(const TbHalfScheme& half, const TbSideRecord& first,
                        const TbSideRecord& second, int epSquare, int mirror);

// The index function of half (T, S), as the catalogue stores it.
template <int T, int S>
uint32_t TbIndexHalf(const TbSideRecord& first, const TbSideRecord& second, int epSquare,
                     int mirror) {
  return TbComputeIndex(TbHalfSchemes[T][S], first, second, epSquare, mirror);
}

// The index values of half (t, s) without en passant; the en-passant indexes
// of the tables with pawns on both sides follow them.
uint32_t TbPlainIndexCount(int t, int s);

// Fills both sides' records and the material signature (White's pawns,
// knights, bishops, rooks, queens, then Black's) of a position; false when a
// side has more than three men besides its king.
bool TbFillSideRecords(const Position& pos, TbSideRecord& white, TbSideRecord& black,
                       int signature[10]);
