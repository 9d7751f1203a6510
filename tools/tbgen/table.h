// A table of the catalogue as the table maker sees it: its men and slots, the
// size of its dense enumeration, and once made, its two halves of stored
// bytes in the engine's index order with a summary of what they hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int TbGenMaxMen = 5;
constexpr int TbGenMaxRun = 3; // equal men of one side

struct TbGenSummary {
  // Over both halves, one position per class of positions that the board's
  // symmetries map onto each other, from the side to move's view.
  uint64_t positions = 0, wins = 0, draws = 0, losses = 0;
  int longestMate = 0; // moves
  double seconds = 0;
  uint64_t peakBytes = 0; // the most memory the table held at once
};

struct TbGenTable {
  std::string name;
  int number = 0; // in the catalogue
  int men = 0;    // kings included
  // Slot 0 the first side's king, 1 the second side's, then the first side's
  // men and the second side's, each in name order (strongest first).
  int kinds[TbGenMaxMen] = {};
  int owners[TbGenMaxMen] = {};
  bool pawns = false;
  bool pawnsBothSides = false;
  bool runs = false; // two or more equal men of one side
  // Per slot: the length of the run of equal men of one side that starts
  // there (1 for a man alone, kings too), 0 inside a run.
  int8_t runLength[TbGenMaxMen] = {};
  uint32_t digitRadix[TbGenMaxMen] = {}; // of the slot's digit in the dense index; 1 inside a run
  uint32_t denseCount = 0;               // positions of the dense enumeration per side
  std::vector<int8_t> halves[2];         // [s]: s = 0 the first side to move; empty when not kept
  TbGenSummary summary;
};

// A position of a table: squares by slot (see TbGenTable), side to move s
// (0: the first side), en-passant square or -1. The first side moves up the
// board (towards rank 8).
struct TbGenPosition {
  int squares[TbGenMaxMen];
  int side;
  int epSquare;
};
