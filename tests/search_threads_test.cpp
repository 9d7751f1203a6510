// The search on more than one thread: one thread is Classic's Think node for
// node; helpers share the transposition table with the main worker's
// generation, publish their counts while they search, stop with the main
// worker, and probe the tablebases safely. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "common/default_network.h"
#include "egtb/tb_adapter.h"
#include "eval/network.h"
#include "search/classic/think.h"
#include "search/hash_tables.h"
#include "search/modern/tables.h"
#include "search/run_search.h"
#include "support/tb_files.h"

namespace {

void NoDepth(void*, int) {}
void NoMove(void*, Move, int, int) {}
void NoPv(void*, const Move*, int, int) {}
const SearchReports Quiet{nullptr, NoDepth, NoMove, NoPv, nullptr};

Game GameOf(const char* fen) {
  Game game{};
  EXPECT_EQ(ParseFen(fen, game.rootPosition), "");
  game.gameKeys[1] = game.rootPosition.key;
  return game;
}

bool IsLegal(const Position& pos, int move) {
  MoveList legal;
  LegalMoves(pos, legal);
  for (int i = 0; i < legal.count; ++i)
    if (legal.entries[i].move == static_cast<Move>(move)) return true;
  return false;
}

// A worker, its tables and helpers, sized as the engine sizes them.
struct Searcher {
  std::unique_ptr<SearchWorker> worker = std::make_unique<SearchWorker>();
  HashTables tables{};
  HelperWorkers helpers;
  Searcher() { SizeHashTables(tables, 8); }
  ~Searcher() {
    FreeHelpers(helpers);
    FreeModernTables(helpers);
    FreeHashTables(tables);
  }
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  int Run(const Game& game, const SearchLimits& limits, const SearchOptions& options) {
    return RunSearch(*worker, helpers, tables, game, limits, Quiet, options);
  }
};

SearchLimits Depth(int depth) {
  SearchLimits limits;
  limits.maxDepth = depth;
  return limits;
}

SearchOptions Threads(int threads) {
  SearchOptions options;
  options.threads = threads;
  return options;
}

constexpr const char* Middlegame =
    "r1bq1rk1/ppp2ppp/2n1pn2/3p4/1bPP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 2 7";

TEST(SearchThreads, OneThreadIsThinkNodeForNode) {
  const std::atomic<int> stop{0};
  for (const char* fen : {Middlegame, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    const Game game = GameOf(fen);
    SearchLimits limits = Depth(6);
    limits.stop = &stop;
    Searcher think;
    const int expected = Think(*think.worker, think.tables, game, limits, Quiet);
    // Helpers left from a threaded search neither run nor count any more.
    Searcher threaded;
    threaded.Run(game, limits, Threads(4));
    SizeHashTables(threaded.tables, 8);
    threaded.worker = std::make_unique<SearchWorker>();
    EXPECT_EQ(threaded.Run(game, limits, Threads(1)), expected);
    EXPECT_EQ(threaded.worker->nodeCount, think.worker->nodeCount);
    EXPECT_EQ(threaded.helpers.count, 0);
    EXPECT_EQ(ReadStatistics(*threaded.worker, threaded.helpers, threaded.tables).nodes,
              static_cast<uint64_t>(think.worker->nodeCount));
  }
}

TEST(SearchThreads, HelpersShareTheTableAndEndWithTheMainWorker) {
  const Game game = GameOf(Middlegame);
  SearchOptions only = Threads(4);
  only.searchMoveCount = 2;
  only.searchMoves[0] = ParseUciMove(game.rootPosition, "a2a3");
  only.searchMoves[1] = ParseUciMove(game.rootPosition, "h2h3");
  SearchOptions modern = Threads(4);
  modern.style = SearchStyle::Modern;
  Network network;
  ASSERT_TRUE(LoadNetwork(network, DefaultNetworkFile()).loaded);
  SearchOptions withNetwork = modern;
  withNetwork.network = &network;
  const struct {
    const char* name;
    SearchOptions options;
  } cases[] = {{"classic", Threads(4)},
               {"classic, two root moves", only},
               {"modern", modern},
               {"modern with a network", withNetwork}};
  const std::atomic<int> stop{0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Searcher s;
    SearchLimits limits = Depth(7);
    limits.stop = &stop;
    const int move = s.Run(game, limits, c.options);
    EXPECT_TRUE(IsLegal(game.rootPosition, move)) << move;
    if (c.options.searchMoveCount > 0) {
      EXPECT_TRUE(static_cast<Move>(move) == only.searchMoves[0] ||
                  static_cast<Move>(move) == only.searchMoves[1]);
    }
    ASSERT_EQ(s.helpers.count, 3);
    EXPECT_EQ(s.helpers.sync->searching, 0);
    uint64_t helperNodes = 0;
    for (int i = 0; i < s.helpers.count; ++i) {
      const HelperWorker& h = s.helpers.helpers[i];
      // Stored with the main worker's generation, or the main worker would
      // take the helpers' entries for stale ones.
      EXPECT_EQ(h.tables.transpositionTable.searchGeneration,
                s.tables.transpositionTable.searchGeneration);
      EXPECT_EQ(h.tables.transpositionTable.entries, s.tables.transpositionTable.entries);
      EXPECT_NE(h.tables.pawnTable.entries, s.tables.pawnTable.entries);
      EXPECT_EQ(h.tables.pawnTable.entryCount, HelperPawnEntries);
      // With a network, each its own accumulators.
      if (c.options.network != nullptr) {
        const ModernTables& mine = *h.worker.modern;
        EXPECT_EQ(mine.network, &network);
        EXPECT_EQ(mine.networkStack.hidden, network.hidden);
        EXPECT_NE(mine.networkStack.values.get(), s.worker->modern->networkStack.values.get());
      }
      helperNodes += h.counts.nodes.load();
    }
    const SearchStatistics stats = ReadStatistics(*s.worker, s.helpers, s.tables);
    EXPECT_EQ(stats.nodes, static_cast<uint64_t>(s.worker->nodeCount) + helperNodes);
    EXPECT_GT(stats.hashFull, 0);
    // The helpers' deepest ply counts: the main worker's may end at ply 1 on
    // their table entries.
    EXPECT_GE(stats.selDepth, 7);

    // The next search wakes the same threads.
    std::vector<std::thread::id> threads;
    for (int i = 0; i < s.helpers.count; ++i)
      threads.push_back(s.helpers.helpers[i].thread.get_id());
    s.Run(game, limits, c.options);
    for (int i = 0; i < s.helpers.count; ++i)
      EXPECT_EQ(s.helpers.helpers[i].thread.get_id(), threads[i]);
    EXPECT_EQ(s.helpers.sync->searching, 0);
  }
}

// Analyses the game on four threads until `enough` holds (or the search
// ends by itself, or 20 s pass), then stops it from this thread.
template <typename Enough> int AnalyseUntil(Searcher& s, const Game& game, Enough enough) {
  std::atomic<int> stop{0};
  SearchLimits limits;
  limits.analysisMode = true;
  limits.stop = &stop;
  // Prepared first, so that the helpers' counts can be watched from here.
  PrepareHelpers(s.helpers, 3, s.tables);
  int move = 0;
  std::atomic<bool> returned{false};
  std::thread search([&] {
    move = s.Run(game, limits, Threads(4));
    returned = true;
  });
  const auto start = std::chrono::steady_clock::now();
  while (!enough() && !returned &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  stop.store(1);
  search.join();
  EXPECT_EQ(s.helpers.sync->searching, 0);
  EXPECT_TRUE(IsLegal(game.rootPosition, move)) << move;
  return move;
}

TEST(SearchThreads, StopFromAnotherThreadEndsAThreadedAnalysis) {
  Searcher s;
  // The helpers publish their nodes while they search.
  AnalyseUntil(s, GameOf(Middlegame), [&] { return HelperNodes(s.helpers) >= 100000; });
  EXPECT_GE(HelperNodes(s.helpers), 100000u);
}

TEST(SearchThreads, TablebaseProbesFromFourThreads) {
  TbTempDirectory dir;
  // King and pawn against king, compressed, every position a draw but one
  // stored win: the threads share the block cache and the decoder.
  TbWriteCompressedHalf(dir / "kpk.nbw.emd", 81664, {{1000, 5}});
  TbWriteCompressedHalf(dir / "kpk.nbb.emd", 84012, {{1000, -5}});
  TbConfigureFrom(dir.path().c_str(), "16");
  ASSERT_EQ(TbMaxMen, 3);
  // A pawn each: every capture of one leads into the table, deep in the tree.
  Searcher s;
  AnalyseUntil(s, GameOf("8/8/3k4/3p4/8/3P4/3K4/8 w - - 0 1"),
               [&] { return HelperTbHits(s.helpers) >= 2000; });
  EXPECT_GE(HelperTbHits(s.helpers), 2000u);
  TbShutdown();
}

// Two writers of one bucket may leave an entry whose key word is one write's
// and whose data word the other's: such an entry must match no key, or a
// probe would take one write's score with the other's bound or depth.
TEST(SearchThreads, TornEntryMatchesNoKey) {
  constexpr HashKey Key{0x12345678, 0x9ABC0004};
  struct Write {
    int score, alpha, beta, depth, move, threat;
  };
  const struct {
    const char* name;
    Write first, second;
  } cases[] = {
      {"another score", {15, 10, 20, 7, 1234, 0}, {16, 10, 20, 7, 1234, 0}},
      {"another bound", {15, 10, 20, 7, 1234, 0}, {25, 10, 20, 7, 1234, 0}},
      {"another depth", {15, 10, 20, 7, 1234, 0}, {15, 10, 20, 9, 1234, 0}},
      {"another move", {15, 10, 20, 7, 1234, 0}, {15, 10, 20, 7, 1235, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TtEntry entries[2][4] = {};
    TranspositionTable tables[2];
    const Write* writes[2] = {&c.first, &c.second};
    for (int i = 0; i < 2; ++i) {
      tables[i] = {entries[i], 4, 5};
      const Write& w = *writes[i];
      TtStore(tables[i], Key, w.score, w.alpha, w.beta, w.depth, w.move, w.threat);
      ASSERT_EQ(TtHashMove(tables[i], Key), w.move);
    }
    entries[0][0].dataWord = entries[1][0].dataWord;
    int threat = 0, nullAdvice = 1, move = -1;
    EXPECT_EQ(TtProbe(tables[0], Key, -100, 100, 0, &threat, &nullAdvice, &move), TtMiss);
    EXPECT_EQ(move, 0);
  }
}

} // namespace
