// Mate lines for the tools' reports: a variation that scores a mate, led on
// to the mate where the search cut it short.
#pragma once

#include "board/position.h"
#include "search/search_state.h"
#include "search/transposition.h"

// The moves a completion may make in its own mate search: a few milliseconds
// at most, spent only when a report with a mate score is made.
constexpr int MateLineNodeBudget = 100000;

// A variation that scores a mate (a searched one or the tablebases'), led on
// to the mate where the search cut it short (its nodes answered from the
// table or the tablebases): the tablebases' moves where they know the
// position, else the table's, else those of a small exact mate search (the
// mating side's move after which every reply is mated in time, the defence
// that puts the mate off longest), each checked for legality. `root` carries
// the key the search uses. Into `line` (MaxPly + 1 moves, ended by 0); the
// variation as it stands (its legal part) when the score is no mate, when no
// completion reaches the mate at the ply the score claims, or when the mate
// search would make more than `nodeBudget` moves. Returns the length.
int CompleteMateLine(const TranspositionTable& tt, const Position& root, const Move* pv, int score,
                     Move* line, int nodeBudget = MateLineNodeBudget);
