/*
 * Carries the network's hidden values along a line of search, so that a move costs a few row
 * additions instead of a full sum. PrepareNetworkStack must run first, since it provides the
 * storage. A refresh then fills one ply from a whole position, each push records what its move
 * changed and marks its ply stale, and an evaluation replays the stale plies in order before it
 * reads both halves.
 */
#include "eval/network_accumulator.h"

#include <bit>

#include "eval/network_kernels.h"

namespace {

inline int16_t* Accumulator(NetworkStack& stack, int ply, int side) {
  // The stack itself is writable here and AccumulatorOf only adds the const, so both accessors
  // share one offset formula.
  return const_cast<int16_t*>(AccumulatorOf(stack, ply, side));
}

inline const int16_t* Row(const Network& network, int perspective, const ManOnSquare& man) {
  return FeatureWeights(network, NetworkFeature(perspective, man.side, man.kind, man.square));
}

// Ply `ply` from ply - 1 and the changes between them, for both sides.
void ApplyChanges(const Network& network, NetworkStack& stack, int ply) {
  const NetworkChanges& changes = stack.plies[ply].changes;
  for (int side = BLACK; side <= WHITE; ++side) {
    const int16_t* added[2];
    const int16_t* removed[2];
    for (int i = 0; i < changes.addedCount; ++i) added[i] = Row(network, side, changes.added[i]);
    for (int i = 0; i < changes.removedCount; ++i)
      removed[i] = Row(network, side, changes.removed[i]);
    // Ply - 1 must already be current. After a null move both counts are 0, and the update just
    // copies the halves.
    network.kernels->update(Accumulator(stack, ply, side), AccumulatorOf(stack, ply - 1, side),
                            added, changes.addedCount, removed, changes.removedCount,
                            network.hidden);
  }
  stack.plies[ply].current = true;
}

} // namespace

bool PrepareNetworkStack(NetworkStack& stack, const Network& network) {
  if (stack.hidden != network.hidden || !stack.values) {
    stack.values = AllocateAligned(static_cast<size_t>(2 * NetworkPlies) * network.hidden);
    stack.hidden = stack.values ? network.hidden : 0;
  }
  // Cleared even when the block is kept: another network of the same size has other weights, so
  // old sums would be wrong.
  for (NetworkPly& ply : stack.plies) ply.current = false;
  return stack.values != nullptr;
}

void RefreshAccumulator(const Network& network, NetworkStack& stack, int ply, const Position& pos) {
  for (int side = BLACK; side <= WHITE; ++side) {
    const int16_t* rows[64];
    int count = 0;
    // Each step clears the lowest set bit: men on squares 1 and 3 (binary 1010) give square 1,
    // then 3.
    for (uint64_t men = pos.men; men; men &= men - 1) {
      const int square = std::countr_zero(men);
      const BoardSquare man = pos.board[square];
      rows[count++] = FeatureWeights(network, NetworkFeature(side, man.side, man.kind, square));
    }
    // Starting from the biases makes this ply independent of the ones before it.
    network.kernels->update(Accumulator(stack, ply, side), FeatureBiases(network), rows, count,
                            nullptr, 0, network.hidden);
  }
  stack.plies[ply].current = true;
}

void PushMove(NetworkStack& stack, int ply, const Position& parent, Move move) {
  stack.plies[ply].changes = ChangesOfMove(parent, move);
  stack.plies[ply].current = false;
}

void PushNullMove(NetworkStack& stack, int ply) {
  stack.plies[ply].changes = NetworkChanges{};
  stack.plies[ply].current = false;
}

void UpdateAccumulators(const Network& network, NetworkStack& stack, int ply) {
  // With ply 3 current and ply 6 asked for, this walks back to 3, then computes 4, 5 and 6. Each
  // stays current, so later moves tried from ply 5 start there.
  int current = ply;
  while (!stack.plies[current].current) --current;
  while (current < ply) ApplyChanges(network, stack, ++current);
}

int EvaluateNetwork(const Network& network, NetworkStack& stack, int ply, int sideToMove) {
  UpdateAccumulators(network, stack, ply);
  return NetworkValue(network, AccumulatorOf(stack, ply, sideToMove),
                      AccumulatorOf(stack, ply, sideToMove ^ 1));
}
