// Where the self-play games start: the bench positions or the positions of
// a file of FEN or EPD lines, each game from one of them drawn at random and
// a few random legal plies after it.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "board/position.h"

// The bench positions.
std::vector<Position> BenchOpenings();
// The positions of a file, one FEN or EPD line each (empty lines and lines
// beginning with "#" aside). Returns "" or the first problem, with its line.
std::string ReadOpenings(const std::string& path, std::vector<Position>& openings);

// A game's start: an opening drawn from `openings` and `randomPlies` random
// legal plies played from it, after which the side to move has a move. The
// positions from the opening on go to `line` (the opening first).
void DrawStart(const std::vector<Position>& openings, int randomPlies, std::mt19937_64& random,
               std::vector<Position>& line);
