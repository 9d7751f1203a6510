// What the Modern search keeps per worker beside the shared records: its
// history tables, its per-ply values, the root's moves and the network's
// accumulators. Fixed arrays (the accumulators' storage taken before the
// search, when the network's size changed), so that a search allocates
// nothing.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "eval/network_accumulator.h"

// More than the worker's plies (search/search_state.h checks it).
constexpr int ModernPlies = 64;
// A moved man and its target: piece code (1..12) times 64 plus the square; 0
// for none (a null move, or a move played before the root).
constexpr int PieceToCount = 13 * 64;

// One root move with the score of the last search that settled it, the one
// before, and its variation.
struct ModernRootMove {
  Move move;
  int score;
  int previousScore;
  Move pv[ModernPlies + 1];
};

struct ModernTables {
  // Quiet moves' history by side, from and to, and by the previous move (one
  // and two plies back) and this move, each kept within +-HistoryLimit.
  int16_t history[2][64][64];
  int16_t continuation[PieceToCount][PieceToCount];
  Move counterMoves[PieceToCount];
  Move killers[ModernPlies][2];
  // Per ply: the static evaluation (NoEval in check), the moved man's
  // PieceTo, the move left out by a singular test.
  int staticEval[ModernPlies];
  int pieceTo[ModernPlies];
  Move excluded[ModernPlies];
  // Double extensions on the line to each ply.
  int doubleExtensions[ModernPlies];
  // Raised once the time is up or a stop is seen: every node then returns.
  bool aborted;

  int rootCount;
  ModernRootMove root[MaxMoves];

  // The network this worker evaluates with, handed in before each search
  // (null: the terms), and its accumulators per ply, which follow every move
  // the search makes.
  const Network* network;
  NetworkStack networkStack;
};
