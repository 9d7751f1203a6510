// The root moves every search but the host's chooses from, the same in both
// styles: searchmoves match as UCI names a move (from, to, promotion, the
// flags aside), and a root without a legal move is answered without a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "search/hash_tables.h"
#include "search/run_search.h"
#include "search/scores.h"
#include "support/test_engine.h"

namespace {

struct Reported {
  std::vector<int> depths;
  std::vector<int> scores;
  std::vector<int> lengths;
};

const SearchReports Recording = {
    nullptr, [](void* c, int depth) { static_cast<Reported*>(c)->depths.push_back(depth); },
    [](void*, Move, int, int) {},
    [](void* c, const Move* pv, int score, int) {
      Reported& r = *static_cast<Reported*>(c);
      int length = 0;
      while (pv[length] != 0) ++length;
      r.scores.push_back(score);
      r.lengths.push_back(length);
    }};

struct Searcher {
  TestEngine engine; // the hash keys and the geometry
  std::unique_ptr<SearchWorker> worker = std::make_unique<SearchWorker>();
  HashTables tables{};
  HelperWorkers helpers;
  Reported reported;
  Searcher() { SizeHashTables(tables, 4); }
  ~Searcher() {
    FreeHelpers(helpers);
    FreeModernTables(helpers);
    FreeHashTables(tables);
  }

  Move Run(const char* fen, const SearchOptions& options, int depth, bool stopped = false) {
    Game game{};
    EXPECT_EQ(ParseFen(fen, game.rootPosition), "") << fen;
    game.gameKeys[1] = game.rootPosition.key;
    const std::atomic<int> stop{stopped ? 1 : 0};
    SearchLimits limits;
    limits.maxDepth = depth;
    limits.stop = &stop;
    SearchReports reports = Recording;
    reports.context = &reported;
    return static_cast<Move>(RunSearch(*worker, helpers, tables, game, limits, reports, options));
  }
};

SearchOptions Options(SearchStyle style, int multiPv, int threads) {
  SearchOptions options;
  options.style = style;
  options.multiPv = multiPv;
  options.threads = threads;
  return options;
}

// Every search the tools may ask for beside the host's own.
const struct {
  const char* name;
  SearchOptions options;
} Searches[] = {
    {"classic", Options(SearchStyle::Classic, 1, 1)},
    {"classic, two lines", Options(SearchStyle::Classic, 2, 1)},
    {"classic, two threads", Options(SearchStyle::Classic, 1, 2)},
    {"modern", Options(SearchStyle::Modern, 1, 1)},
    {"modern, two lines", Options(SearchStyle::Modern, 2, 1)},
    {"modern, two threads", Options(SearchStyle::Modern, 1, 2)},
};

TEST(SearchRootMoves, SearchMovesMatchAsUciNamesThem) {
  // The words carry no flags, as a front end may build them from the
  // squares: a pawn push, a double push, and a promotion to a knight, which
  // must not be taken for the queen's.
  const struct {
    const char* fen;
    std::vector<Move> named;
    std::vector<std::string> allowed;
  } cases[] = {
      {StartFen, {MakeMoveWord(8, 16, 0), MakeMoveWord(15, 31, 0)}, {"a2a3", "h2h4"}},
      {"8/P7/8/8/8/8/6k1/4K3 w - - 0 1", {MakeMoveWord(48, 56, 0, KNIGHT)}, {"a7a8n"}},
  };
  for (const auto& search : Searches) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(search.name) + ": " + c.fen);
      SearchOptions options = search.options;
      options.searchMoveCount = static_cast<int>(c.named.size());
      std::copy(c.named.begin(), c.named.end(), options.searchMoves);
      Searcher s;
      const std::string best = MoveToUci(s.Run(c.fen, options, 4));
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), best), c.allowed.end()) << best;
    }
  }
}

// Stopped before its first root move is scored (on a crowded machine the
// main worker may not have had a turn yet), a search still answers a move it
// may choose.
TEST(SearchRootMoves, AStopBeforeAnyScoreStillAnswersAnAllowedMove) {
  for (const auto& search : Searches) {
    if (IsHostSearch(search.options)) continue;
    SCOPED_TRACE(search.name);
    SearchOptions options = search.options;
    options.searchMoveCount = 1;
    options.searchMoves[0] = MakeMoveWord(15, 23, 0); // h2h3
    Searcher s;
    EXPECT_EQ(MoveToUci(s.Run(StartFen, options, 8, true)), "h2h3");
  }
}

TEST(SearchRootMoves, ARootWithoutMovesIsAnsweredWithoutASearch) {
  const struct {
    const char* fen;
    int score;
  } cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -MateScore}, // mated
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},          // stalemate
  };
  for (const auto& search : Searches) {
    // The host's own search answers as it always has.
    if (IsHostSearch(search.options)) continue;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(search.name) + ": " + c.fen);
      Searcher s;
      EXPECT_EQ(s.Run(c.fen, search.options, 5), 0u);
      EXPECT_EQ(s.reported.depths, std::vector<int>{1});
      EXPECT_EQ(s.reported.scores, std::vector<int>{c.score});
      EXPECT_EQ(s.reported.lengths, std::vector<int>{0});
      EXPECT_EQ(ReadStatistics(*s.worker, s.helpers, s.tables).nodes, 0u);
    }
  }
}

} // namespace
