// The published perft counts at full depth (hundreds of millions of nodes).
#include <gtest/gtest.h>

#include <cstdint>

#include "board/fen.h"
#include "board/perft.h"

namespace {

// Feeds each position, depth and node count to one parameterised test, which parses the FEN and
// compares what Perft returns with the expected count.
struct PerftCase {
  const char* fen;
  int depth;
  uint64_t nodes;
};

class PerftFull : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftFull, MatchesPublishedCount) {
  Position pos;
  // A FEN that does not parse ends the case here, since a count from a half-read position would
  // say nothing about move generation.
  ASSERT_EQ(ParseFen(GetParam().fen, pos), "");
  EXPECT_EQ(Perft(pos, GetParam().depth), GetParam().nodes) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(
    Published, PerftFull,
    ::testing::Values(
        PerftCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
        PerftCase{"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5, 193690690},
        PerftCase{"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 6, 11030083},
        PerftCase{"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 5, 15833292},
        PerftCase{"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 5, 89941194}));

} // namespace
