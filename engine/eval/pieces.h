// Terms of the pieces on top of their square values: trapped bishops, the
// bishop pair and scope, outposts, rooks on files and rooks shut in by their
// own king. Each returns White's view.
#pragma once

#include "board/position.h"
#include "eval/eval_trace.h"
#include "eval/pawns.h"

// The scope of the bishop on `square`: the squares of its diagonals up to the
// first own pawn that no enemy pawn watches, counting an enemy pawn it could
// take unless another enemy pawn defends it.
int BishopMobility(const Position& pos, int square);

template <const EvalWeights& W, bool Traced>
int TrappedBishops(const Position& pos, EvalTrace* trace);
template <const EvalWeights& W, bool Traced>
int Bishops(const EvalContext& eval, const Position& pos, EvalTrace* trace);
template <const EvalWeights& W, bool Traced>
int Outposts(const Position& pos, const PawnHashEntry& entry, EvalTrace* trace);
template <const EvalWeights& W, bool Traced>
int Rooks(const EvalContext& eval, const Position& pos, const PawnHashEntry& entry,
          EvalTrace* trace);
// Square values alone, for knights and queens.
template <const EvalWeights& W, bool Traced>
int PieceSquares(const EvalContext& eval, const Position& pos, int kind, EvalTerm term,
                 EvalTrace* trace);
