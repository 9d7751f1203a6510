// A breakdown of one evaluation by term and side, filled by the evaluation's own
// code when it is handed a trace record (korvane eval, tests).
#pragma once

#include "board/position.h"
#include "eval/game_stage.h"

enum EvalTerm {
  TermMaterial,
  TermPawnStructure, // pawn squares, doubled, backward, isolated, duos
  TermPassedPawns,   // passed pawns on their own
  TermPassedKings,   // passed pawns against the kings
  TermTrappedBishops,
  TermKingSafety,
  TermKnights,
  TermBishops,
  TermOutposts,
  TermRooks,
  TermQueens,
  TermClamps,
  EvalTermCount
};

struct EvalTrace {
  // Each side's share of a term from that side's own view: the term adds
  // bySide[t][WHITE] - bySide[t][BLACK] to the sum from White's view.
  int bySide[EvalTermCount][2];
  int lazyExit; // 1 when the lazy exit was taken; later terms are then 0
  int value;    // what Evaluate returned, side to move's view
};

inline void TraceAdd(EvalTrace* trace, EvalTerm term, int side, int value) {
  trace->bySide[term][side] += value;
}

// Evaluate with the same window, filling `trace` (cleared first).
int EvaluateTraced(const EvalContext& eval, const Position& pos, int alpha, int beta,
                   EvalTrace& trace);
// The same for EvaluateModern.
int EvaluateTracedModern(const EvalContext& eval, const Position& pos, int alpha, int beta,
                         EvalTrace& trace);
