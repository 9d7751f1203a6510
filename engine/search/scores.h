// The score scale shared by the search, its callers and the tablebase
// results: centipawns from the side to move's view, mates near ±MateScore.
#pragma once

constexpr int MateScore = 10000000;    // mating at ply p scores MateScore - p
constexpr int DecisiveScore = 5000000; // beyond ±this: mates and tablebase results
constexpr int TimeoutScore = -123456;  // a sentinel, never a score
