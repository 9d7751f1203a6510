// What the matches of the tests share: `korvane uci` of this build with 16 MB
// of hash as engine 0 against Stockfish on one thread with 16 MB, one line per
// game, the PGN in the build directory.
#pragma once

#include <string>

#include "match/match_runner.h"

inline MatchSettings KorvaneAgainstStockfish(const std::string& event, const std::string& pgnFile) {
  MatchSettings settings;
  settings.engines[0].command = std::string("'") + KORVANE_BUILD_DIR + "/korvane' uci";
  settings.engines[0].options = {{"Hash", "16"}};
  settings.engines[1].command = "/usr/games/stockfish";
  settings.engines[1].options = {{"Threads", "1"}, {"Hash", "16"}};
  settings.event = event;
  settings.pgnPath = std::string(KORVANE_BUILD_DIR) + "/" + pgnFile;
  settings.verbose = true;
  return settings;
}
