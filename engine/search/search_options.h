// What a tool may choose beyond what the host can ask for: the search style,
// the number of threads, the number of principal variations, the root moves
// to consider, whether mate lines are completed and the network Modern
// evaluates with. The defaults are the host's search, node for node.
#pragma once

#include <cstdint>

#include "board/move.h"

struct Network;

enum class SearchStyle : uint8_t { Classic, Modern };

constexpr int MaxSearchThreads = 1024;
constexpr int MaxMultiPv = 256;

struct SearchOptions {
  SearchStyle style = SearchStyle::Classic;
  int threads = 1;
  int multiPv = 1;
  int searchMoveCount = 0; // 0: every legal move
  Move searchMoves[MaxMoves] = {};
  // The variations reported with a mate score led on to the mate (see
  // CompleteMateLine in search/mate_line.h); the search itself is
  // the same. Off for the host, whose variations are the search's own.
  bool completeMateLines = false;
  // The network the Modern search evaluates with, owned by the tool and left
  // as it is until the search returns; null: the hand-made terms. The host's
  // search never has one, and Classic never reads it.
  const Network* network = nullptr;
};

// True when the root is searched for more than one line or over fewer moves.
inline bool RestrictsRoot(const SearchOptions& options) {
  return options.multiPv > 1 || options.searchMoveCount > 0;
}

inline bool IsHostSearch(const SearchOptions& options) {
  return options.style == SearchStyle::Classic && options.threads <= 1 && !RestrictsRoot(options);
}

// What the info lines show beside the variation.
struct SearchStatistics {
  uint64_t nodes = 0; // every worker's
  int selDepth = 0;   // the deepest ply any worker reached in this search
  uint64_t tbHits = 0;
  int hashFull = 0; // per mille of the transposition table used by this search
};
