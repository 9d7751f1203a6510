// The network's first layer per ply of a search: each ply holds both sides'
// accumulators (the feature biases plus the rows of every man's input, as
// that side sees the board) and the move's changes that lead to it from the
// ply before. A move only records its changes; the accumulator is brought up
// to date when the ply is evaluated, from the nearest ply above it that is,
// so nodes that are never evaluated cost nothing. With these plain
// piece-square inputs every move changes at most four rows, so even a king
// move is cheaper to update than to refresh: only the root is refreshed.
#pragma once

#include "board/position.h"
#include "eval/network.h"
#include "eval/network_features.h"

// As many plies as a search reaches, root included.
constexpr int NetworkPlies = 64;

struct NetworkPly {
  NetworkChanges changes; // from the ply before
  bool current;           // the accumulator below is this ply's
};

struct NetworkStack {
  int hidden = 0;
  // Per ply, the accumulators of Black then White, `hidden` values each.
  AlignedValues values;
  NetworkPly plies[NetworkPlies];
};

// Sizes the stack for `network` (allocating only when its size changed);
// false when memory is short. Every ply is out of date afterwards.
bool PrepareNetworkStack(NetworkStack& stack, const Network& network);

// Computes the accumulators of `ply` from all of pos's men.
void RefreshAccumulator(const Network& network, NetworkStack& stack, int ply, const Position& pos);
// `move`, made from `parent` (the position of ply - 1), leads to `ply`.
void PushMove(NetworkStack& stack, int ply, const Position& parent, Move move);
// A null move leads to `ply`: the same men, the other side to move.
void PushNullMove(NetworkStack& stack, int ply);

// Brings the accumulators of `ply` up to date: from the nearest ply at or
// above it that is, through the changes of each ply after that one. Some ply
// at or above it must have been refreshed.
void UpdateAccumulators(const Network& network, NetworkStack& stack, int ply);
// The network's value of the position at `ply`, in centipawns from the view
// of `sideToMove`, after UpdateAccumulators.
int EvaluateNetwork(const Network& network, NetworkStack& stack, int ply, int sideToMove);

// One side's accumulator at `ply`, as it stands.
inline const int16_t* AccumulatorOf(const NetworkStack& stack, int ply, int side) {
  return stack.values.get() + (static_cast<size_t>(2 * ply) + side) * stack.hidden;
}
