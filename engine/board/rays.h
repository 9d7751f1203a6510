// Compile-time step tables shared by the board code and the exchange
// evaluator: ray lengths to the board edge and the knight and king targets in
// the order the generators visit them.
#pragma once

#include <bit>
#include <cstdint>

// Ray directions and their square deltas.
enum RayDirection {
  RAY_UP_RIGHT,
  RAY_UP_LEFT,
  RAY_DOWN_RIGHT,
  RAY_DOWN_LEFT,
  RAY_EAST,
  RAY_WEST,
  RAY_SOUTH,
  RAY_NORTH
};
constexpr int RayDelta[8] = {9, 7, -7, -9, 1, -1, -8, 8};

struct StepTables {
  int8_t rayLength[64][8];     // squares from a square to the edge along each ray
  int8_t rayTowards[64][64];   // the ray from a square that reaches another, or -1
  int8_t knightTargets[64][9]; // count, then targets: +10 -6 +6 -10 +17 +15 -15 -17
  int8_t kingTargets[64][9];   // count, then targets: +7 +8 +9 -1 +1 -7 -8 -9
};

constexpr StepTables BuildStepTables() {
  StepTables t{};
  constexpr int fileStep[8] = {1, -1, 1, -1, 1, -1, 0, 0};
  constexpr int rankStep[8] = {1, 1, -1, -1, 0, 0, -1, 1};
  constexpr int knightFile[8] = {2, 2, -2, -2, 1, -1, 1, -1};
  constexpr int knightRank[8] = {1, -1, 1, -1, 2, 2, -2, -2};
  constexpr int kingFile[8] = {-1, 0, 1, -1, 1, 1, 0, -1};
  constexpr int kingRank[8] = {1, 1, 1, 0, 0, -1, -1, -1};
  for (int sq = 0; sq < 64; ++sq) {
    const int file = sq & 7, rank = sq >> 3;
    for (int d = 0; d < 8; ++d) {
      int n = 0, f = file + fileStep[d], r = rank + rankStep[d];
      while (f >= 0 && f < 8 && r >= 0 && r < 8) {
        ++n;
        f += fileStep[d];
        r += rankStep[d];
      }
      t.rayLength[sq][d] = static_cast<int8_t>(n);
    }
    for (int other = 0; other < 64; ++other) t.rayTowards[sq][other] = -1;
    for (int d = 0; d < 8; ++d) {
      int f = file + fileStep[d], r = rank + rankStep[d];
      while (f >= 0 && f < 8 && r >= 0 && r < 8) {
        t.rayTowards[sq][r * 8 + f] = static_cast<int8_t>(d);
        f += fileStep[d];
        r += rankStep[d];
      }
    }
    int nk = 0, ng = 0;
    for (int i = 0; i < 8; ++i) {
      int f = file + knightFile[i], r = rank + knightRank[i];
      if (f >= 0 && f < 8 && r >= 0 && r < 8)
        t.knightTargets[sq][++nk] = static_cast<int8_t>(r * 8 + f);
      f = file + kingFile[i];
      r = rank + kingRank[i];
      if (f >= 0 && f < 8 && r >= 0 && r < 8)
        t.kingTargets[sq][++ng] = static_cast<int8_t>(r * 8 + f);
    }
    t.knightTargets[sq][0] = static_cast<int8_t>(nk);
    t.kingTargets[sq][0] = static_cast<int8_t>(ng);
  }
  return t;
}

inline constexpr StepTables Steps = BuildStepTables();

// The squares of each ray from each square, as a bit set.
struct RayMaskTable {
  uint64_t masks[64][8];
};

constexpr RayMaskTable BuildRayMasks() {
  RayMaskTable t{};
  for (int sq = 0; sq < 64; ++sq)
    for (int d = 0; d < 8; ++d)
      for (int k = 1; k <= Steps.rayLength[sq][d]; ++k)
        t.masks[sq][d] |= uint64_t{1} << (sq + k * RayDelta[d]);
  return t;
}

inline constexpr RayMaskTable RayMasks = BuildRayMasks();

// The knight's and the king's targets from each square, as bit sets.
struct JumpMaskTable {
  uint64_t knight[64];
  uint64_t king[64];
};

constexpr JumpMaskTable BuildJumpMasks() {
  JumpMaskTable t{};
  for (int sq = 0; sq < 64; ++sq) {
    for (int i = 1; i <= Steps.knightTargets[sq][0]; ++i)
      t.knight[sq] |= uint64_t{1} << Steps.knightTargets[sq][i];
    for (int i = 1; i <= Steps.kingTargets[sq][0]; ++i)
      t.king[sq] |= uint64_t{1} << Steps.kingTargets[sq][i];
  }
  return t;
}

inline constexpr JumpMaskTable JumpMasks = BuildJumpMasks();

// The nearest occupied square along ray d from `start` (not included), or -1.
inline int FirstOccupied(uint64_t men, int start, int d) {
  const uint64_t blockers = men & RayMasks.masks[start][d];
  if (blockers == 0) return -1;
  return RayDelta[d] > 0 ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
}
