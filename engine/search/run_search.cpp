#include "search/run_search.h"

#include <algorithm>

#include "search/classic/think.h"
#include "search/mate_line.h"
#include "search/modern/tables.h"
#include "search/root_moves.h"
#include "search/scores.h"
#include "search/style_dispatch.h"

namespace {

// The generator's first root move of those the options allow, 0 when the
// root has no legal move.
Move FirstRootMove(const Position& root, const SearchOptions& options) {
  Move moves[MaxMoves];
  return CollectRootMoves(root, options.searchMoves, options.searchMoveCount, moves) > 0 ? moves[0]
                                                                                         : 0;
}

// A root without a legal move leaves nothing to search, in either style: one
// iteration is reported, its line empty and its score the root's own (mated,
// or a draw by stalemate), and there is no move.
int AnswerWithoutMoves(SearchWorker& w, const Position& root, const SearchReports& reports) {
  w.nodeCount = 0;
  w.selDepth = 0;
  w.tbHits = 0;
  w.pvTable[0][0] = 0;
  reports.depth(reports.context, 1);
  reports.pv(reports.context, w.pvTable[0], root.inCheck ? -MateScore : 0, 0);
  return 0;
}

// The owner's reports, with every variation that scores a mate led on to
// the mate first. On the main worker's thread only, as all reports are.
struct CompletingReports {
  SearchReports owner;
  const SearchWorker* worker;
  Move line[MaxPly + 1];
};

void CompletePvReport(void* context, const Move* pv, int score, int nodes) {
  CompletingReports& r = *static_cast<CompletingReports*>(context);
  const SearchWorker& w = *r.worker;
  CompleteMateLine(*w.transpositionTable, w.plyStack[0], pv, score, r.line);
  r.owner.pv(r.owner.context, r.line, score, nodes);
}

void CompleteLineReport(void* context, int index, int count, const Move* pv, int score, int nodes) {
  CompletingReports& r = *static_cast<CompletingReports*>(context);
  const SearchWorker& w = *r.worker;
  CompleteMateLine(*w.transpositionTable, w.plyStack[0], pv, score, r.line);
  r.owner.line(r.owner.context, index, count, r.line, score, nodes);
}

void ForwardDepth(void* context, int depth) {
  const SearchReports& owner = static_cast<CompletingReports*>(context)->owner;
  owner.depth(owner.context, depth);
}

void ForwardCurrentMove(void* context, Move move, int number, int nodes) {
  const SearchReports& owner = static_cast<CompletingReports*>(context)->owner;
  owner.currentMove(owner.context, move, number, nodes);
}

// Every Modern worker of the search evaluates with the options' network, or
// with the terms when there is none.
void HandNetwork(HelperWorkers& helpers, SearchWorker& main, const Network* network) {
  main.modern->network = network;
  for (int i = 0; i < helpers.count; ++i) helpers.helpers[i].worker.modern->network = network;
}

int SearchOnMainWorker(SearchWorker& main, HelperWorkers& helpers, HashTables& tables,
                       const Game& game, const SearchLimits& limits, const SearchReports& reports,
                       const SearchOptions& options) {
  const bool hostSearch = IsHostSearch(options);
  main.searchNodes = nullptr;
  const Move firstMove = hostSearch ? 0 : FirstRootMove(game.rootPosition, options);
  if (hostSearch || firstMove == 0) {
    // No helper stays allocated, nor reports counts of an earlier search.
    PrepareHelpers(helpers, 0, tables);
    if (!hostSearch) return AnswerWithoutMoves(main, game.rootPosition, reports);
    return Think(main, tables, game, limits, reports);
  }
  PrepareHelpers(helpers, options.threads - 1, tables);
  // Without the memory for Modern's tables, the search is Classic's.
  SearchOptions chosen = options;
  if (chosen.style == SearchStyle::Modern && !PrepareModernTables(helpers, main))
    chosen.style = SearchStyle::Classic;
  if (chosen.style == SearchStyle::Modern) HandNetwork(helpers, main, chosen.network);
  // The helpers take the table's generation before the main worker moves it on.
  if (helpers.count > 0) {
    StartHelpers(helpers, tables, game, limits, chosen);
    main.searchNodes = &helpers.nodes;
  }
  const int move =
      SearchInStyle(main, tables, game, limits, reports, chosen.style, MainRootPolicy(chosen));
  if (helpers.count > 0) StopHelpers(helpers);
  // Stopped before any root move was scored (on a crowded machine the main
  // worker may not have had its turn yet), the search still answers a move.
  return move != 0 ? move : static_cast<int>(firstMove);
}

} // namespace

int RunSearch(SearchWorker& main, HelperWorkers& helpers, HashTables& tables, const Game& game,
              const SearchLimits& limits, const SearchReports& reports,
              const SearchOptions& options) {
  if (!options.completeMateLines)
    return SearchOnMainWorker(main, helpers, tables, game, limits, reports, options);
  CompletingReports completing{reports, &main, {}};
  const SearchReports wrapped{&completing, ForwardDepth, ForwardCurrentMove, CompletePvReport,
                              reports.line != nullptr ? CompleteLineReport : nullptr};
  return SearchOnMainWorker(main, helpers, tables, game, limits, wrapped, options);
}

SearchStatistics ReadStatistics(const SearchWorker& main, const HelperWorkers& helpers,
                                const HashTables& tables) {
  SearchStatistics s;
  s.nodes = static_cast<uint64_t>(main.nodeCount) + HelperNodes(helpers);
  s.selDepth = std::max(main.selDepth, HelperSelDepth(helpers));
  s.tbHits = static_cast<uint64_t>(main.tbHits) + HelperTbHits(helpers);
  s.hashFull = TtHashFull(tables.transpositionTable);
  return s;
}
