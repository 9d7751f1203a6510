// The search driver: iterative deepening with aspiration windows. Its state
// is shared with the main search and the time control; the values marked
// "kept" carry over from one search to the next.
#pragma once

#include "board/position.h"

extern int IterationDepth;
extern int StartDepth;
extern int LastCompletedDepth; // kept
extern int PrevIterationScore; // kept
extern int RootAlpha;
extern int RootBeta;
extern int NodeCount;
extern int SearchGeneration; // kept; age stamp of table entries
extern int RootTbScore;

constexpr int MaxIterationDepth = 58;
constexpr int AspirationWindow = 25;
constexpr int RootDepthOffset = 48;

// Searches root (a copy) and returns the first move of the principal variation,
// 0 if none. budget in centiseconds; gameLength indexes the root in GameKeys.
int Think(Position root, int budget, int gameLength);
