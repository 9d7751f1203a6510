// Mate lines for the tools: with completeMateLines every variation reported
// with a mate score leads to that mate, where the search's own stopped at a
// table hit; the search itself stays the same, node for node.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "egtb/tb_adapter.h"
#include "search/hash_tables.h"
#include "search/mate_line.h"
#include "search/run_search.h"
#include "search/scores.h"
#include "support/tb_files.h"
#include "support/test_engine.h"
#include "tbgen/run_plan.h"

namespace {

struct Report {
  int score;
  std::vector<Move> pv;
};

std::vector<Move> MovesOf(const Move* pv) {
  std::vector<Move> moves;
  for (int i = 0; pv[i] != 0; ++i) moves.push_back(pv[i]);
  return moves;
}

struct Reported {
  std::vector<Report> pvs, lines;
};

const SearchReports Recording = {nullptr, [](void*, int) {}, [](void*, Move, int, int) {},
                                 [](void* c, const Move* pv, int score, int) {
                                   static_cast<Reported*>(c)->pvs.push_back({score, MovesOf(pv)});
                                 },
                                 [](void* c, int, int, const Move* pv, int score, int) {
                                   static_cast<Reported*>(c)->lines.push_back({score, MovesOf(pv)});
                                 }};

struct Outcome {
  Move move;
  int nodes;
  Reported reported;
};

Outcome Search(const char* fen, const SearchOptions& options, int depth) {
  auto worker = std::make_unique<SearchWorker>();
  HashTables tables{};
  HelperWorkers helpers;
  SizeHashTables(tables, 4);
  Game game{};
  EXPECT_EQ(ParseFen(fen, game.rootPosition), "");
  game.gameKeys[1] = game.rootPosition.key;
  const std::atomic<int> stop{0};
  SearchLimits limits;
  limits.maxDepth = depth;
  limits.stop = &stop;
  Outcome out;
  SearchReports reports = Recording;
  reports.context = &out.reported;
  out.move = static_cast<Move>(RunSearch(*worker, helpers, tables, game, limits, reports, options));
  out.nodes = worker->nodeCount;
  FreeHelpers(helpers);
  FreeModernTables(helpers);
  FreeHashTables(tables);
  return out;
}

// The line is legal and ends in the mate its score claims, at that ply: the
// mated side is the one to move after 2k - 1 plies for mate in k, after 2k
// for mated in k.
void ExpectMateLine(const char* fen, const Report& r) {
  SCOPED_TRACE("score " + std::to_string(r.score));
  ASSERT_TRUE(r.score > DecisiveScore || r.score < -DecisiveScore);
  const size_t plies = static_cast<size_t>(MateScore - (r.score > 0 ? r.score : -r.score));
  ASSERT_EQ(r.pv.size(), plies);
  Position pos{};
  ParseFen(fen, pos);
  for (Move m : r.pv) {
    ASSERT_EQ(ParseUciMove(pos, MoveToUci(m)), m);
    MakeMove(pos, m);
  }
  MoveList replies;
  EXPECT_TRUE(pos.inCheck && LegalMoves(pos, replies) == 0);
}

SearchOptions Completing(SearchStyle style, int multiPv = 1) {
  SearchOptions options;
  options.style = style;
  options.multiPv = multiPv;
  options.completeMateLines = true;
  return options;
}

// Mates in 1 to 4 for either side, and two to be mated in, each with the
// distance a best defence gives. Most of them Classic's own line leaves after
// its first move or two, where its nodes ended at a table hit.
struct MateCase {
  const char* fen;
  int mateIn; // moves of the side to move; negative when it is mated
};
constexpr MateCase MateCases[] = {
    {"1k6/6Q1/8/P2R4/8/2N5/8/2K5 w - - 5 77", 1},
    {"2k5/8/p7/8/2p5/K7/3q4/4q3 b - - 3 70", 1},
    {"4k3/6Q1/P7/8/3P4/8/8/1K6 w - - 1 69", 2},
    {"2k2r2/p1P1b2p/6p1/8/3P1P2/1P5b/r7/2B1K3 b - - 0 31", 2},
    {"1Q6/2p5/4N3/6pk/8/5K2/8/5b2 w - - 0 1", 3},
    {"6k1/5p1p/8/3K4/8/2q5/7p/8 b - - 1 64", 3},
    {"1n5R/1p3k2/2p2B1R/p7/2NP4/3P2P1/PP2PP2/4K3 w - - 1 36", 4},
    {"8/7n/8/5pb1/8/3n1k1p/8/6K1 b - - 3 73", 4},
    {"3k4/6Q1/P7/8/3P4/8/8/1K6 b - - 0 68", -2},
    {"1n5R/1p3k2/2p2B1R/p3N3/3P4/3P2P1/PP2PP2/4K3 b - - 2 36", -3},
};

int MateScoreOf(int mateIn) {
  return mateIn > 0 ? MateScore - (2 * mateIn - 1) : -MateScore + 2 * -mateIn;
}

TEST(SearchMateLines, AMateLineLeadsToTheMate) {
  TestEngine engine;
  for (const MateCase& c : MateCases) {
    SCOPED_TRACE(c.fen);
    const int plies = 2 * (c.mateIn > 0 ? c.mateIn : -c.mateIn);
    for (SearchStyle style : {SearchStyle::Classic, SearchStyle::Modern}) {
      SCOPED_TRACE(style == SearchStyle::Classic ? "classic" : "modern");
      // Modern prunes harder: it sees a mate some iterations later.
      const int depth = plies + (style == SearchStyle::Classic ? 4 : 10);
      const Outcome out = Search(c.fen, Completing(style), depth);
      ASSERT_FALSE(out.reported.pvs.empty());
      ASSERT_EQ(out.reported.pvs.back().score, MateScoreOf(c.mateIn));
      // Every report of the mate's distance, from the first iteration that
      // sees it on (a longer mate found first has no line of its length).
      for (const Report& r : out.reported.pvs)
        if (r.score == MateScoreOf(c.mateIn)) ExpectMateLine(c.fen, r);
      // The search is the same, only its reports are completed.
      SearchOptions plain = Completing(style);
      plain.completeMateLines = false;
      const Outcome own = Search(c.fen, plain, depth);
      EXPECT_EQ(out.nodes, own.nodes);
      EXPECT_EQ(out.move, own.move);
    }
  }
}

// Straight from a variation of one move: the mate search alone, as the table
// is empty. A score the position does not bear, or a budget too small for
// the search, leaves the variation as it was.
TEST(SearchMateLines, TheMateSearchCompletesOnlyWhatItProves) {
  HashTables tables{};
  SizeHashTables(tables, 1);
  Position root{};
  ASSERT_EQ(ParseFen("1Q6/2p5/4N3/6pk/8/5K2/8/5b2 w - - 0 1", root), "");
  const Move pv[] = {ParseUciMove(root, "b8h8"), 0};
  const struct {
    int plies; // of the mate the score claims
    int budget;
    int length;
  } cases[] = {
      {5, MateLineNodeBudget, 5},
      {3, MateLineNodeBudget, 1}, // no mate in two after b8h8
      {7, MateLineNodeBudget, 1}, // every defence is mated sooner
      {5, 20, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("plies " + std::to_string(c.plies) + ", budget " + std::to_string(c.budget));
    Move line[MaxPly + 1];
    const int length =
        CompleteMateLine(tables.transpositionTable, root, pv, MateScore - c.plies, line, c.budget);
    ASSERT_EQ(length, c.length);
    EXPECT_EQ(line[0], pv[0]);
    EXPECT_EQ(line[length], 0u);
  }
  FreeHashTables(tables);
}

TEST(SearchMateLines, ATablebaseWinLeadsToTheMate) {
  TbTempDirectory dir;
  TbGenRunOptions generate;
  generate.names = {"kqk"};
  generate.out = dir.path();
  generate.memoryBytes = TbGenDefaultMemory();
  ASSERT_EQ(TbGenRun(generate), "");
  TestEngine engine;
  TbConfigureFrom(dir.path().c_str(), "");
  const char* fen = "3k4/8/1K6/8/6Q1/8/8/8 w - - 0 1";
  for (int multiPv : {1, 3}) {
    SCOPED_TRACE("lines " + std::to_string(multiPv));
    const Outcome out = Search(fen, Completing(SearchStyle::Classic, multiPv), 3);
    ASSERT_FALSE(out.reported.pvs.empty());
    ExpectMateLine(fen, out.reported.pvs.back());
    for (size_t i = out.reported.lines.size() - (multiPv > 1 ? multiPv : 0);
         i < out.reported.lines.size(); ++i)
      ExpectMateLine(fen, out.reported.lines[i]);
  }
  TbShutdown();
}

} // namespace
