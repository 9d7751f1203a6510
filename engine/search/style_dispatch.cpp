/*
 * Passes everything but the style on and returns the driver's result unchanged.
 */
#include "search/style_dispatch.h"

#include "search/classic/think.h"
#include "search/modern/think.h"

int SearchInStyle(SearchWorker& w, HashTables& tables, const Game& game, const SearchLimits& limits,
                  const SearchReports& reports, SearchStyle style, const RootPolicy& policy) {
  if (style == SearchStyle::Modern) return ThinkModern(w, tables, game, limits, reports, policy);
  // Every style value other than Modern falls through to Classic.
  return ThinkClassic(w, tables, game, limits, reports, policy);
}
