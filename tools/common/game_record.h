// Builds the HostGameRecord a chess host hands to Eng9: the starting position
// in host form, the moves played since with host flags, and the clock fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

// The deepest fixed depth worth asking for: the engine's last iteration.
constexpr int MaxFixedDepth = 58;

// The clock fields of the record; the defaults set no limit.
struct HostClock {
  int16_t mode = 0;          // 1 play on the clock, 2 fixed depth, other: no limit
  int32_t timeLeft = 0;      // seconds
  int32_t increment = 0;     // seconds per move
  int16_t movesToGo = 32767; // 32767: the rest of the game
  int16_t fixedDepth = 0;    // plies, mode 2
  int16_t analysis = 0;      // 2: analysis, search until stopped
};

// Host code of a man: king 1, queen 2, knight 3, bishop 4, rook 5, pawn 6,
// plus 8 for Black.
int HostPieceCode(int kind, int side);

// The four host bytes of `move`, a move of `pos`.
void WriteHostMove(const Position& pos, Move move, uint8_t* out);

// The record of the game that started at `start` and went on with `moves`
// (legal in turn, at most 512). The start flag is set when `start` is the
// initial position.
std::vector<uint8_t> BuildGameRecord(const Position& start, const std::vector<Move>& moves,
                                     const HostClock& clock = {});

// The same from a FEN (or the word "startpos") and moves in UCI notation.
// Returns "" and fills `record`, else a one-line description of the problem.
// A game longer than a record holds starts the record at the position before
// its last 512 moves, so that only the oldest repetition history is lost.
// `note`, when given, receives what the FEN reader changed (ParseFen), or "".
std::string BuildGameRecordFromFen(const std::string& fen, const std::vector<std::string>& uciMoves,
                                   const HostClock& clock, std::vector<uint8_t>& record,
                                   std::string* note = nullptr);
