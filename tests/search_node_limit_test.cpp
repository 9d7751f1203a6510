// A node limit stops the search itself: on one thread at exactly the limit,
// the same move and count on every run from the same position and table; on
// several threads near the limit, summed over them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "board/fen.h"
#include "board/notation.h"
#include "search/hash_tables.h"
#include "search/run_search.h"
#include "support/test_engine.h"

namespace {

void NoDepth(void*, int) {}
void NoMove(void*, Move, int, int) {}
void NoPv(void*, const Move*, int, int) {}
const SearchReports Quiet{nullptr, NoDepth, NoMove, NoPv, nullptr};

struct Outcome {
  Move move;
  uint64_t nodes;
};

// A search with fresh tables, so that every run starts from the same state.
Outcome SearchNodes(const char* fen, const SearchOptions& options, uint64_t nodeLimit) {
  auto worker = std::make_unique<SearchWorker>();
  HashTables tables{};
  HelperWorkers helpers;
  SizeHashTables(tables, 8);
  Game game{};
  EXPECT_EQ(ParseFen(fen, game.rootPosition), "");
  game.gameKeys[1] = game.rootPosition.key;
  const std::atomic<int> stop{0};
  SearchLimits limits;
  limits.nodeLimit = nodeLimit;
  limits.stop = &stop;
  Outcome out;
  out.move = static_cast<Move>(RunSearch(*worker, helpers, tables, game, limits, Quiet, options));
  out.nodes = ReadStatistics(*worker, helpers, tables).nodes;
  FreeHelpers(helpers);
  FreeModernTables(helpers);
  FreeHashTables(tables);
  return out;
}

SearchOptions Options(SearchStyle style, int threads) {
  SearchOptions options;
  options.style = style;
  options.threads = threads;
  return options;
}

constexpr const char* Middlegame =
    "r1bq1rk1/ppp2ppp/2n1pn2/3p4/1bPP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 2 7";

TEST(SearchNodeLimit, OneThreadStopsAtTheLimitTheSameWayEachTime) {
  TestEngine engine; // the hash keys and the geometry
  const struct {
    const char* name;
    SearchOptions options;
    uint64_t limit;
  } cases[] = {
      // Inside the first iteration, which neither the clock nor the limit
      // cuts, and later.
      {"classic, first iteration", Options(SearchStyle::Classic, 1), 5},
      {"classic", Options(SearchStyle::Classic, 1), 54321},
      {"modern", Options(SearchStyle::Modern, 1), 54321},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome first = SearchNodes(Middlegame, c.options, c.limit);
    const Outcome again = SearchNodes(Middlegame, c.options, c.limit);
    // A limit inside the first iteration lets that iteration complete.
    if (c.limit > 1000) {
      EXPECT_EQ(first.nodes, c.limit);
    } else {
      EXPECT_GT(first.nodes, c.limit);
    }
    EXPECT_EQ(again.nodes, first.nodes);
    EXPECT_EQ(again.move, first.move) << MoveToUci(first.move) << " " << MoveToUci(again.move);
    EXPECT_NE(first.move, 0u);
  }
}

TEST(SearchNodeLimitThreads, StopNearTheLimitSummedOverThem) {
  TestEngine engine;
  constexpr uint64_t Limit = 400000;
  for (SearchStyle style : {SearchStyle::Classic, SearchStyle::Modern}) {
    SCOPED_TRACE(style == SearchStyle::Classic ? "classic" : "modern");
    const Outcome out = SearchNodes(Middlegame, Options(style, 4), Limit);
    EXPECT_GE(out.nodes, Limit * 95 / 100);
    EXPECT_LE(out.nodes, Limit * 105 / 100);
    EXPECT_NE(out.move, 0u);
  }
}

} // namespace
