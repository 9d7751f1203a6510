// Full pseudo-legal move generation with built-in ordering scores. In check
// only evasions are kept (castling aside, which MakeMove refuses).
#pragma once

#include "board/position.h"

// What the search has learnt about quiet moves, read while scoring them: the
// killers per side to move (first, second, third) and the history counts by
// from and to square.
struct OrderingTables {
  Move killerSlots[2][3];
  int historyTable[64][64];
};

// Scores with the search's tables and its hash move (0 for none).
void GenerateMoves(const Position& pos, MoveList& list, const OrderingTables& tables,
                   Move hashMove);
// The same moves for callers that only need them: no killers, no history.
void GenerateMoves(const Position& pos, MoveList& list);

// Most list entries the generators may write for one man of each kind: a
// pawn three targets times four promotions plus a double step, a queen 27
// targets, a king eight steps and two castlings.
constexpr int MaxMovesOfKind[KING + 1] = {0, 13, 8, 13, 14, 27, 10};

// The generators do not test the list's bound. A side whose men (men[kind]
// of each kind) sum to MaxMoves entries or more is refused by the FEN reader
// and the game-record import alike, so that no position reached from theirs
// without promotions can overflow a list.
constexpr bool MenFitMoveList(const int (&men)[KING + 1]) {
  int entries = 0;
  for (int kind = PAWN; kind <= KING; ++kind) entries += men[kind] * MaxMovesOfKind[kind];
  return entries < MaxMoves;
}
// The same for the men of `side` in pos, counted from its piece lists.
bool SideFitsMoveList(const Position& pos, int side);
