// Zobrist key tables, the fixed-seed generator that fills them, and the key
// computed from scratch.
#pragma once

#include <cstdint>

#include "board/position.h"

extern HashKey PieceKeys[13][64];
extern HashKey WhiteToMoveKey;
extern HashKey BlackToMoveKey;
extern HashKey CastleKeys[16];
extern HashKey EpKeys[64];
extern HashKey StageKeys[4];

void InitHashKeys();

// Also rebuilds pieceLists, pieceCount and material; the caller stores the key.
HashKey ComputeHashKey(Position& pos);

double RandomUniform(int32_t& seed);
int RandomBit(int32_t& seed);
