// Square-pair tables built once by InitGeometry and read-only afterwards.
#pragma once

#include <cstdint>

extern int8_t SameRankOrFile[64][64];
extern int8_t SameDiagonal[64][64];
extern int8_t SameLine[64][64];
extern int8_t KnightMove[64][64];
extern int8_t Distance[64][64];

void InitGeometry();
