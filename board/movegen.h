// Full pseudo-legal move generation with built-in ordering scores. In check
// only evasions are kept (castling aside, which MakeMove refuses).
#pragma once

#include "board/position.h"

// Ordering inputs written by the search and read while scoring moves.
extern Move KillerSlots[2][3]; // per side to move: first, second, third
extern int HistoryTable[64][64];
extern Move CurrentHashMove;

void GenerateMoves(const Position& pos, MoveList& list);

// An upper bound on the entries GenerateMoves and GenerateCaptures may write
// for pos (every pseudo-legal move, each pawn target counted as possible).
// The generators do not test the list's bound: ParseFen refuses a position
// whose bound reaches MaxMoves.
int MoveEntryBound(const Position& pos);
