// How a self-play game ends: by the rules (mate, stalemate, the fifty-move
// rule, threefold repetition, too little material to mate), by the tables
// where they hold the position, or by adjudication on the search's scores:
// one side's decisive score held for some plies, or a score near zero held
// late in the game.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/position.h"

struct AdjudicationSettings {
  int winScore = 1000;   // centipawns, from White's view either way
  int winPlies = 8;      // consecutive plies at winScore or beyond; 0: never
  int drawScore = 10;    // centipawns either way
  int drawPlies = 12;    // consecutive plies within drawScore; 0: never
  int drawFromMove = 40; // counted from the game's first position
};

// The scores seen so far, for adjudication.
struct ScoreRun {
  int whiteWinning = 0; // consecutive plies so far with White's score at winScore or beyond
  int blackWinning = 0;
  int drawish = 0;
};

// The result (training_data.h) of the game whose positions are `line`, the
// current one last, when the rules or the tables end it there.
std::optional<uint8_t> ResultByRules(const std::vector<Position>& line);
std::optional<uint8_t> ResultByTables(const Position& pos);
// Counts the search's score of the position at `ply` (from its side to
// move's view) and returns the result when it ends the game.
std::optional<uint8_t> Adjudicate(const AdjudicationSettings& settings, const Position& pos,
                                  int score, int ply, ScoreRun& run);
