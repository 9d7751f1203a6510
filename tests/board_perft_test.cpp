// Perft counts through GenerateMoves and MakeMove against published figures,
// with the record's invariants checked after every accepted move of a walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/fen.h"
#include "board/invariants.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/perft.h"

namespace {

class BoardPerft : public ::testing::Test {};

struct PerftCase {
  const char* fen;
  int depth;
  uint64_t nodes;
};

// Published counts, each small enough for the default suite.
constexpr PerftCase PerftCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 4, 422333},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
};

TEST_F(BoardPerft, MatchesPublishedCounts) {
  for (const PerftCase& c : PerftCases) {
    Position pos;
    ASSERT_EQ(ParseFen(c.fen, pos), "") << c.fen;
    EXPECT_EQ(Perft(pos, c.depth), c.nodes) << c.fen;
  }
}

// A perft walk that checks the record after every accepted move; the first
// fault found stops the walk with the line that led to it.
uint64_t CheckedWalk(const Position& pos, int depth, std::string& fault) {
  if (depth == 0) return 1;
  MoveList list;
  GenerateMoves(pos, list);
  uint64_t nodes = 0;
  for (int i = 0; i < list.count && fault.empty(); ++i) {
    Position next = pos;
    if (!MakeMove(next, list.entries[i].move)) continue;
    if (std::string problem = CheckInvariants(next); !problem.empty()) {
      fault = PositionToFen(pos) + " move " + std::to_string(list.entries[i].move) + ": " + problem;
      break;
    }
    nodes += CheckedWalk(next, depth - 1, fault);
  }
  return nodes;
}

TEST_F(BoardPerft, InvariantsHoldAfterEveryAcceptedMove) {
  for (const PerftCase& c : PerftCases) {
    Position pos;
    ASSERT_EQ(ParseFen(c.fen, pos), "") << c.fen;
    ASSERT_EQ(CheckInvariants(pos), "") << c.fen;
    std::string fault;
    const uint64_t nodes = CheckedWalk(pos, c.depth > 3 ? c.depth - 1 : c.depth, fault);
    EXPECT_EQ(fault, "");
    EXPECT_GT(nodes, 0u);
  }
}

} // namespace
