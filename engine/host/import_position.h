// Import of the host's game record: the starting position, the moves played
// since, and the key of every game position for repetition detection.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/game.h"

// Engine kind of a host piece code's low three bits (0 and 7 name no man).
constexpr int HostKindTable[8] = {EMPTY, KING, QUEEN, KNIGHT, BISHOP, ROOK, PAWN, EMPTY};
// The initial back rank from the a-file to the h-file.
constexpr int BackRankTable[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};

// Builds the game's root position, keys and length from a HostGameRecord and
// returns 1. A record the engine cannot hold or play (too many moves, an
// unknown piece code, a side without exactly one king, more than nine men of a
// kind, men that could overflow a move list, a pawn on its first or last rank,
// the side not to move in check, a game move that is not legal where it is
// played) leaves the game untouched and returns 0; `problem`, when given,
// then receives a one-line reason.
int ImportPosition(const uint8_t* record, Game& game, const char** problem = nullptr);
