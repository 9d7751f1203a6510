// How a driver searches the root, the same record for both styles: how many
// lines, which root moves, which worker (the main one, or a helper that
// leaves some depths out) and whether it reports.
#pragma once

#include "board/move.h"
#include "search/search_options.h"

struct RootPolicy {
  int lines = 1;
  // The root moves as the options name them; none: every legal move.
  const Move* searchMoves = nullptr;
  int searchMoveCount = 0;
  // 0 for the main worker; helper n (from 1) searches beside it.
  int helper = 0;
  // The main worker reports its iterations; a helper reports nothing.
  bool reports = true;
};

inline RootPolicy MainRootPolicy(const SearchOptions& options) {
  return {options.multiPv, options.searchMoves, options.searchMoveCount, 0, true};
}

// A helper searches one line over the same root moves, silently.
inline RootPolicy HelperRootPolicy(const SearchOptions& options, int helper) {
  return {1, options.searchMoves, options.searchMoveCount, helper, false};
}

// True for the search the host plays: one line over every root move.
inline bool IsWholeRoot(const RootPolicy& policy) {
  return policy.lines <= 1 && policy.searchMoveCount == 0;
}
