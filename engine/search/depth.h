// Depth in the two styles' units. Classic counts 1/64 ply, so that its
// extensions and reductions can be fractions of a ply; Modern counts whole
// plies. The transposition table keeps either as half plies plus one.
#pragma once

#include <algorithm>

using DepthUnits = int; // 1/64 ply (Classic)
using DepthPlies = int; // whole plies (Modern)

constexpr DepthUnits UnitsPerPly = 64;

// The table's depth of a Classic node: 0 is left for the leaf entries.
constexpr int TtDepthOfUnits(DepthUnits depth) {
  return (depth >> 5) + 1;
}

// The table's depth of a Modern node, on the same scale, within its byte.
constexpr int TtDepthOfPlies(DepthPlies depth) {
  return std::min(2 * depth + 1, 255);
}
