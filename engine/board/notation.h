// Move notation for the tools: UCI long algebraic and SAN.
#pragma once

#include <string>

#include "board/position.h"

// Fills `list` with the legal moves of pos; returns their number.
int LegalMoves(const Position& pos, MoveList& list);

std::string MoveToUci(Move move);
// The legal move of pos written `text` in UCI notation, or 0.
Move ParseUciMove(const Position& pos, const std::string& text);
std::string MoveToSan(const Position& pos, Move move);
