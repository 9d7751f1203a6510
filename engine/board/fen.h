// FEN reading and writing for the tools and tests. ParseFen accepts four or
// six fields and refuses what the engine cannot hold or what no game reaches.
#pragma once

#include <string>

#include "board/position.h"

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Returns "" on success, else a one-line description of the problem (and
// leaves pos and `note` alone). On success `note`, when given, receives what
// was accepted with a change (an en-passant square that no pawn can have
// just passed is ignored), or "".
std::string ParseFen(const std::string& fen, Position& pos, std::string* note = nullptr);
std::string PositionToFen(const Position& pos);
