// The principal-variation table's rows: a node's variation built from its
// child's, and a variation planted in the transposition table.
#pragma once

#include "board/position.h"
#include "search/search_state.h"
#include "search/transposition.h"

// Makes pvTable[ply] the move followed by the child's row, bounded by the
// iteration depth.
void UpdatePv(SearchWorker& w, int ply, Move move);

// Plants a variation (ended by 0) from the root in the table, so that the
// next iteration tries it first; root carries the key the search uses.
void PlantPv(SearchWorker& w, const Position& root, const Move* pv);

// A variation that scores a mate (a searched one or the tablebases'), led on
// to the mate where the search cut it short (its nodes answered from the
// table or the tablebases): the table's moves, or the tablebases' where they
// know the position, each checked for legality, and for the last two plies,
// where neither knows a move, the legal moves that reach the mate. `root` carries the key the
// search uses. Into `line` (MaxPly + 1 moves, ended by 0); the variation as it
// stands (its legal part) when the score is no mate or no completion reaches
// the mate. Returns the length.
int CompleteMateLine(const TranspositionTable& tt, const Position& root, const Move* pv, int score,
                     Move* line);
