// The Modern search through ThinkModern and `korvane bench --search modern`:
// legal moves, a mate found with its score, the root options (root moves and
// several lines), the network's search beside the terms' and a bench total
// that is the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "common/default_network.h"
#include "eval/network.h"
#include "eval/network_accumulator.h"
#include "eval/network_kernels.h"
#include "search/hash_tables.h"
#include "search/modern/tables.h"
#include "search/modern/think.h"
#include "search/scores.h"
#include "support/run_command.h"
#include "support/test_engine.h"

namespace {

struct Line {
  int index, count, score;
  std::string first;
};

// A worker, its tables and a game on the heap, with the reports it made.
struct ModernSearcher {
  SearchWorker worker;
  ModernTables modern{};
  HashTables tables;
  Game game;
  std::vector<int> pvScores;
  std::vector<Line> lines;
  ModernSearcher() {
    SizeHashTables(tables, 1);
    worker.modern = &modern;
  }
  ~ModernSearcher() { FreeHashTables(tables); }

  int Think(const char* fen, int depth, const SearchOptions& options = {}) {
    Position root{};
    EXPECT_EQ(ParseFen(fen, root), "");
    game.rootPosition = root;
    game.gameKeys[1] = root.key;
    game.gameLength = 1;
    std::atomic<int> stop{0};
    SearchLimits limits;
    limits.maxDepth = depth;
    limits.stop = &stop;
    const SearchReports reports = {
        this, [](void*, int) {}, [](void*, Move, int, int) {},
        [](void* s, const Move*, int score, int) {
          static_cast<ModernSearcher*>(s)->pvScores.push_back(score);
        },
        [](void* s, int index, int count, const Move* pv, int score, int) {
          static_cast<ModernSearcher*>(s)->lines.push_back({index, count, score, MoveToUci(pv[0])});
        }};
    return ThinkModern(worker, tables, game, limits, reports, MainRootPolicy(options));
  }
};

bool IsLegal(const char* fen, Move move) {
  Position pos{};
  ParseFen(fen, pos);
  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i) {
    Position child = pos;
    if (list.entries[i].move == move && MakeMove(child, move)) return true;
  }
  return false;
}

constexpr const char* MateInTwo =
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";

TEST(SearchModern, PlaysLegalMovesAndFindsAMate) {
  struct {
    const char* fen;
    const char* best; // "" when any legal move will do, "0000" for none
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", ""},
      // In check: an evasion; an endgame with a promotion to come.
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1d2"},
      {"8/P7/8/8/8/8/6k1/4K3 w - - 0 1", "a7a8q"},
      {MateInTwo, "d5f6"},
      // Mated and stalemated roots have no move.
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "0000"},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "0000"},
  };
  TestEngine engine;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    auto s = std::make_unique<ModernSearcher>();
    const Move move = static_cast<Move>(s->Think(c.fen, 8));
    if (std::string(c.best) == "0000") {
      EXPECT_EQ(move, 0u);
      continue;
    }
    EXPECT_TRUE(IsLegal(c.fen, move)) << MoveToUci(move);
    if (*c.best) {
      EXPECT_EQ(MoveToUci(move), c.best);
    }
  }
  auto s = std::make_unique<ModernSearcher>();
  s->Think(MateInTwo, 8);
  ASSERT_FALSE(s->pvScores.empty());
  EXPECT_EQ(s->pvScores.back(), MateScore - 3); // mates with its third ply
}

TEST(SearchModern, KeepsToTheRootMovesAndReportsEachLine) {
  TestEngine engine;
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  Position root{};
  ParseFen(fen, root);
  // Only a rook move and a pawn move: the best of those two, never Bb5 or d4.
  SearchOptions restricted;
  restricted.searchMoves[0] = ParseUciMove(root, "h1g1");
  restricted.searchMoves[1] = ParseUciMove(root, "a2a3");
  restricted.searchMoveCount = 2;
  auto s = std::make_unique<ModernSearcher>();
  const std::string chosen = MoveToUci(static_cast<Move>(s->Think(fen, 7, restricted)));
  EXPECT_TRUE(chosen == "h1g1" || chosen == "a2a3") << chosen;

  SearchOptions three;
  three.multiPv = 3;
  s = std::make_unique<ModernSearcher>();
  const std::string best = MoveToUci(static_cast<Move>(s->Think(fen, 7, three)));
  // Three lines after each iteration, best first, with three first moves.
  ASSERT_EQ(s->lines.size(), 3u * 7);
  const Line* last = &s->lines[s->lines.size() - 3];
  EXPECT_EQ(last[0].first, best);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(last[k].index, k);
    EXPECT_EQ(last[k].count, 3);
    if (k > 0) {
      EXPECT_LE(last[k].score, last[k - 1].score);
      EXPECT_NE(last[k].first, last[k - 1].first);
    }
  }
  EXPECT_NE(last[0].first, last[2].first);
}

// The network's kernels with a check around the output: the accumulators the
// search evaluates are those of a full refresh of the ply's position.
struct AccumulatorCheck {
  const SearchWorker* worker = nullptr;
  const Network* network = nullptr;
  NetworkStack fresh;
  int evaluations = 0, mismatches = 0;
};
AccumulatorCheck Check;

int32_t CheckedSquaredSum(const int16_t* us, const int16_t* them, const int16_t* weights,
                          int hidden) {
  const NetworkStack& stack = Check.worker->modern->networkStack;
  const ptrdiff_t half = (us - stack.values.get()) / hidden;
  const int ply = static_cast<int>(half / 2);
  const Position& pos = Check.worker->plyStack[ply];
  RefreshAccumulator(*Check.network, Check.fresh, 0, pos);
  const size_t bytes = sizeof(int16_t) * static_cast<size_t>(hidden);
  Check.evaluations += 1;
  if (half % 2 != pos.sideToMove ||
      std::memcmp(us, AccumulatorOf(Check.fresh, 0, pos.sideToMove), bytes) != 0 ||
      std::memcmp(them, AccumulatorOf(Check.fresh, 0, pos.sideToMove ^ 1), bytes) != 0)
    Check.mismatches += 1;
  return FastestNetworkKernels().squaredClippedSum(us, them, weights, hidden);
}

// Given a network, the search evaluates with it: every position it
// evaluates (after castling, en passant, promotions, null moves and the
// quiescence search's moves) with the accumulators of a refresh; the same
// search twice, and not the terms' search.
TEST(SearchModern, SearchesWithTheNetworkItIsGiven) {
  TestEngine engine;
  Network network;
  ASSERT_TRUE(LoadNetwork(network, DefaultNetworkFile()).loaded);
  ASSERT_EQ(network.activation, SquaredClippedRelu);
  NetworkKernels checking = FastestNetworkKernels();
  checking.squaredClippedSum = CheckedSquaredSum;
  Network checked;
  ASSERT_TRUE(LoadNetwork(checked, DefaultNetworkFile()).loaded);
  checked.kernels = &checking;
  ASSERT_TRUE(PrepareNetworkStack(Check.fresh, network));
  Check.network = &network;
  struct Result {
    Move move;
    int nodes;
  };
  auto search = [](const char* fen, const Network* net) {
    auto s = std::make_unique<ModernSearcher>();
    s->modern.network = net;
    Check.worker = &s->worker;
    const Move move = static_cast<Move>(s->Think(fen, 7));
    return Result{move, s->worker.nodeCount};
  };
  for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
                          "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6 0 1"}) {
    SCOPED_TRACE(fen);
    Check.evaluations = Check.mismatches = 0;
    const Result first = search(fen, &checked);
    EXPECT_GT(Check.evaluations, 1000);
    EXPECT_EQ(Check.mismatches, 0);
    const Result again = search(fen, &network), terms = search(fen, nullptr);
    EXPECT_TRUE(IsLegal(fen, first.move)) << MoveToUci(first.move);
    EXPECT_EQ(again.move, first.move);
    EXPECT_EQ(again.nodes, first.nodes);
    EXPECT_NE(terms.nodes, first.nodes);
  }
}

// The bench's last line is its signature: the Modern total, the same on
// each run and not the Classic one.
TEST(SearchModern, BenchHasASignatureOfItsOwn) {
  auto total = [](const std::string& arguments) {
    const CommandResult result = RunCommand(Korvane + " bench " + arguments);
    EXPECT_EQ(result.status, 0) << result.output;
    const std::vector<std::string> lines = Lines(result.output);
    return lines.empty() ? std::string() : lines.back().substr(0, lines.back().find(" nodes"));
  };
  const std::string modern = total("5 --search modern");
  EXPECT_FALSE(modern.empty());
  EXPECT_EQ(total("5 --search modern"), modern);
  EXPECT_NE(total("5"), modern);
}

} // namespace
