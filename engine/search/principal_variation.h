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
