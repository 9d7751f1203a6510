// A table being generated: its men and slots, the level of every position of
// its dense enumeration, and where captures and promotions lead.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

constexpr int TbGenMaxMen = 5;

// Level byte of a generated position: 0 a draw, TbGenBroken a dense slot that
// holds no legal canonical position, otherwise the distance to mate in plies
// plus one: odd plies the side to move mates, even plies it is mated.
constexpr uint8_t TbGenBroken = 255;
constexpr int TbGenMaxPlies = 253;

// A position with en-passant rights: the plain position `parent` (same side to
// move) plus the capture onto `epSquare`, both in the dense frame.
struct TbGenEpNode {
  uint32_t parent;
  int8_t epSquare;
};

struct TbGenTable;

// Where a capture or promotion leads: the smaller table, whether its first
// side is our second side (the board then turns, squares ^ 56), and which of
// our slots fills each of its slots. A null table with `kingsOnly` is a draw.
struct TbGenExit {
  const TbGenTable* table = nullptr;
  bool kingsOnly = false;
  bool swapped = false;
  int8_t slots[TbGenMaxMen] = {};
};

struct TbGenTable {
  std::string name;
  int men = 0; // kings included
  // Slot 0 the first side's king, 1 the second side's, then the first side's
  // men and the second side's, each in name order (strongest first).
  int kinds[TbGenMaxMen] = {};
  int owners[TbGenMaxMen] = {};
  bool pawns = false;
  bool pawnsBothSides = false;
  bool runs = false;             // two or more equal men of one side
  uint32_t normalCount = 0;      // dense slots per side; ep nodes follow them
  std::vector<uint8_t> level[2]; // [s]: s = 0 the first side to move
  std::vector<TbGenEpNode> epNodes[2];
  std::unordered_map<uint64_t, uint32_t> epIds[2]; // parent * 64 + epSquare -> node
  // [captured slot + 1][promoted slot + 1][promotion kind]
  TbGenExit exits[TbGenMaxMen + 1][TbGenMaxMen + 1][6];

  // Summary of the last generation, both halves.
  uint64_t positions = 0, wins = 0, draws = 0, losses = 0;
  int longestMate = 0;   // moves
  bool overflow = false; // a distance beyond TbGenMaxPlies: the table is not exact
  double seconds = 0;
};

// A position of a table: squares by slot (see TbGenTable), side to move s
// (0: the first side), en-passant square or -1. The first side moves up the
// board (towards rank 8).
struct TbGenPosition {
  int squares[TbGenMaxMen];
  int side;
  int epSquare;
};
