// Mate lines for the tools' reports: a variation that scores a mate, led on
// to the mate where the search cut it short.
#pragma once

#include "board/position.h"
#include "search/search_state.h"
#include "search/transposition.h"

// A variation that scores a mate (a searched one or the tablebases'), led on
// to the mate where the search cut it short (its nodes answered from the
// table or the tablebases): the table's moves, or the tablebases' where they
// know the position, each checked for legality. `root` carries the key the
// search uses. Into `line` (MaxPly + 1 moves, ended by 0); the variation as it
// stands (its legal part) when the score is no mate or no completion reaches
// the mate. Returns the length.
int CompleteMateLine(const TranspositionTable& tt, const Position& root, const Move* pv, int score,
                     Move* line);
