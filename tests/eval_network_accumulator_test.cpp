// The accumulators a search keeps per ply: updated from each move's changes
// (lazily, several plies at once, after null moves and after going back up
// the line) they equal a full refresh of the position, over random lines
// rich in castling, en passant, promotions, captures and checks; and the
// network values a position as it values its colour-mirrored twin.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "common/default_network.h"
#include "eval/network.h"
#include "eval/network_accumulator.h"
#include "eval_support.h"
#include "platform/byte_order.h"

namespace {

// Start positions with castling both ways, en passant at once and pawns
// about to promote, beside the initial position.
constexpr const char* StartFens[] = {
    StartFen,
    "r3k2r/pPppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPpP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1",
};

Network DefaultNetwork(int activation) {
  const std::span<const uint8_t> bytes = DefaultNetworkFile();
  std::vector<uint8_t> file(bytes.begin(), bytes.end());
  // The activation is not covered by the checksum.
  WriteU32(file.data(), NetworkActivationAt, static_cast<uint32_t>(activation));
  Network network;
  EXPECT_TRUE(LoadNetwork(network, file).loaded);
  return network;
}

struct MoveKinds {
  int castles = 0, enPassants = 0, promotions = 0, captures = 0, checks = 0, nulls = 0;
};

// A random walk through lines as a search makes them: forward by a random
// move (or now and then a null move), back up by a few plies now and then,
// evaluating some plies on the way; `visit` sees every evaluated ply.
template <typename Visit>
MoveKinds WalkLines(const Network& network, NetworkStack& stack, int steps, Visit visit) {
  std::mt19937 random(2718);
  MoveKinds kinds;
  // Not on the heap: 32-bit Windows' malloc would not align the records.
  static Position line[NetworkPlies];
  int ply = 0;
  for (int step = 0; step < steps; ++step) {
    if (step % 400 == 0) {
      line[0] = FromFen(StartFens[(step / 400) % std::size(StartFens)]);
      RefreshAccumulator(network, stack, 0, line[0]);
      ply = 0;
    }
    if (random() % 3 == 0) visit(ply, line[ply]);
    if (ply > 0 && (ply + 1 == NetworkPlies || random() % 6 == 0)) {
      ply -= 1 + static_cast<int>(random() % ply);
      continue;
    }
    const Position& pos = line[ply];
    Position& child = line[ply + 1];
    if (!pos.inCheck && random() % 12 == 0) {
      MakeNullMove(pos, child);
      PushNullMove(stack, ply + 1);
      ++kinds.nulls;
      ++ply;
      continue;
    }
    MoveList list;
    GenerateMoves(pos, list);
    // Special moves are taken whenever they come up.
    int chosen = -1;
    for (int i = 0; i < list.count; ++i)
      if (MoveFlags(list.entries[i].move) & (MOVE_CASTLE | MOVE_EP | MOVE_PROMOTION)) chosen = i;
    if (chosen < 0 || random() % 2)
      chosen = list.count ? static_cast<int>(random() % list.count) : -1;
    CopyPosition(child, pos);
    // Lines of many promotions stop where a side's moves might no longer
    // fit a move list.
    if (chosen < 0 || pos.halfmoveClock > 60 || !MakeMove(child, list.entries[chosen].move) ||
        !SideFitsMoveList(child, WHITE) || !SideFitsMoveList(child, BLACK)) {
      if (ply > 0) --ply;
      continue;
    }
    const Move move = list.entries[chosen].move;
    PushMove(stack, ply + 1, pos, move);
    const int flags = MoveFlags(move);
    kinds.castles += (flags & MOVE_CASTLE) != 0;
    kinds.enPassants += (flags & MOVE_EP) != 0;
    kinds.promotions += (flags & MOVE_PROMOTION) != 0;
    kinds.captures += (flags & MOVE_CAPTURE) != 0;
    kinds.checks += child.inCheck != 0;
    ++ply;
  }
  return kinds;
}

TEST(NetworkAccumulator, UpdatesEqualAFullRefresh) {
  const Network network = DefaultNetwork(SquaredClippedRelu);
  NetworkStack stack, fresh;
  ASSERT_TRUE(PrepareNetworkStack(stack, network));
  ASSERT_TRUE(PrepareNetworkStack(fresh, network));
  const size_t bytes = sizeof(int16_t) * network.hidden;
  int compared = 0, mismatches = 0;
  const MoveKinds kinds = WalkLines(network, stack, 100000, [&](int ply, const Position& pos) {
    const int value = EvaluateNetwork(network, stack, ply, pos.sideToMove);
    RefreshAccumulator(network, fresh, 0, pos);
    bool same = EvaluateNetwork(network, fresh, 0, pos.sideToMove) == value;
    for (int side = BLACK; side <= WHITE; ++side)
      same = same && std::memcmp(AccumulatorOf(stack, ply, side), AccumulatorOf(fresh, 0, side),
                                 bytes) == 0;
    if (!same && ++mismatches <= 5) ADD_FAILURE() << "ply " << ply << ": " << PositionToFen(pos);
    ++compared;
  });
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(compared, 20000);
  // The lines met every kind of change.
  EXPECT_GT(kinds.castles, 500);
  EXPECT_GT(kinds.enPassants, 100);
  EXPECT_GT(kinds.promotions, 1000);
  EXPECT_GT(kinds.captures, 2000);
  EXPECT_GT(kinds.checks, 1000);
  EXPECT_GT(kinds.nulls, 1000);
}

TEST(NetworkAccumulator, MirroredTwinHasTheSameValue) {
  for (const int activation : {SquaredClippedRelu, ClippedRelu}) {
    const Network network = DefaultNetwork(activation);
    NetworkStack stack, twin;
    ASSERT_TRUE(PrepareNetworkStack(stack, network));
    ASSERT_TRUE(PrepareNetworkStack(twin, network));
    int compared = 0, differing = 0;
    WalkLines(network, stack, 3000, [&](int ply, const Position& pos) {
      const std::string fen = PositionToFen(pos);
      Position mirrored;
      if (!ParseFen(MirrorFen(fen), mirrored).empty()) return;
      RefreshAccumulator(network, twin, 0, mirrored);
      const int value = EvaluateNetwork(network, stack, ply, pos.sideToMove);
      EXPECT_EQ(EvaluateNetwork(network, twin, 0, mirrored.sideToMove), value) << fen;
      differing += value != 0;
      ++compared;
    });
    EXPECT_GT(compared, 500);
    // The values are not all alike: the test would pass on a constant.
    EXPECT_GT(differing, compared / 2);
  }
}

} // namespace
