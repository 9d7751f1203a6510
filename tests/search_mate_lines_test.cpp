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
#include "search/principal_variation.h"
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

// The line is legal and ends in the mate its score claims, at that ply.
void ExpectMateLine(const char* fen, const Report& r) {
  SCOPED_TRACE("score " + std::to_string(r.score));
  ASSERT_GT(r.score, DecisiveScore);
  const size_t plies = static_cast<size_t>(MateScore - r.score);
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

TEST(SearchMateLines, AMateLineLeadsToTheMate) {
  TestEngine engine;
  // Mate in three: the search's own line stops after the first move.
  const char* fen = "1Q6/2p5/4N3/6pk/8/5K2/8/5b2 w - - 0 1";
  for (SearchStyle style : {SearchStyle::Classic, SearchStyle::Modern}) {
    SCOPED_TRACE(style == SearchStyle::Classic ? "classic" : "modern");
    const Outcome out = Search(fen, Completing(style), 12);
    ASSERT_FALSE(out.reported.pvs.empty());
    ExpectMateLine(fen, out.reported.pvs.back());
  }
  // The search is the host's, only its reports are completed.
  SearchOptions host;
  const Outcome plain = Search(fen, host, 6);
  const Outcome completed = Search(fen, Completing(SearchStyle::Classic), 6);
  EXPECT_EQ(completed.nodes, plain.nodes);
  EXPECT_EQ(completed.move, plain.move);
  EXPECT_EQ(completed.reported.pvs.back().score, plain.reported.pvs.back().score);
}

// Where the table knows no move (a mate the quiescence search found, or an
// entry that did not take the node's move), the last two plies are found
// among the legal moves; a mate farther off leaves the line as it was.
TEST(SearchMateLines, TheLastTwoPliesComeFromTheLegalMoves) {
  TestEngine engine;
  HashTables tables{};
  SizeHashTables(tables, 1);
  const struct {
    const char* fen;
    const char* first; // the variation: this move alone
    int plies;         // to the mate
    size_t completed;  // the length of the line completed
  } cases[] = {
      {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "d5f6", 3, 3},
      {"1Q6/2p5/4N3/6pk/8/5K2/8/5b2 w - - 0 1", "b8g8", 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    Position root{};
    ASSERT_EQ(ParseFen(c.fen, root), "");
    const Move pv[] = {ParseUciMove(root, c.first), 0};
    Move line[MaxPly + 1];
    const int score = MateScore - c.plies;
    ASSERT_EQ(CompleteMateLine(tables.transpositionTable, root, pv, score, line),
              static_cast<int>(c.completed));
    if (c.completed == static_cast<size_t>(c.plies)) ExpectMateLine(c.fen, {score, MovesOf(line)});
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
