// The strength limit (UCI_LimitStrength with UCI_Elo): a weaker engine that
// still plays chess. It searches a node budget that shrinks as the rating
// falls, for several lines, and now and then plays one of the lesser lines,
// more often and further from the best as the rating falls. Up to Classic's
// full strength it plays Classic; above, Modern, up to Modern's own full
// strength.
#pragma once

#include <cstdint>

#include "search/search_options.h"

constexpr int MinStrengthElo = 1000;
constexpr int FullClassicElo = 1900;
constexpr int MaxStrengthElo = 2200;
constexpr int DefaultStrengthElo = 1800;

struct StrengthPlan {
  SearchStyle style = SearchStyle::Classic;
  int64_t nodes = 0;     // the search's node budget
  int lines = 1;         // the MultiPV lines searched to choose from
  int errorPerMille = 0; // how often a lesser line is played, per 1000 moves
  int maxLoss = 0;       // the most centipawns such a line may lose to the best
};

// The plan for a rating from MinStrengthElo to MaxStrengthElo.
StrengthPlan PlanStrength(int elo);

// The line to play, 0 the best, given the scores in centipawns (from the side
// to move's view) of the last completed iteration's lines, best first;
// `random` is the caller's generator state, advanced here.
int ChooseLine(int elo, const int* scores, int count, uint64_t& random);
