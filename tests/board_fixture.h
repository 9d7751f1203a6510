// Shared set-up for the board tests: the tables built once, positions from
// FEN, squares by name, and clean ordering inputs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/notation.h"

class BoardTest : public ::testing::Test {
protected:
  void SetUp() override { ordering = {}; }
  // The search's ordering inputs for GenerateMoves.
  OrderingTables ordering{};
};

inline Position FromFen(const std::string& fen) {
  Position pos{};
  const std::string error = ParseFen(fen, pos);
  EXPECT_EQ(error, "") << fen;
  return pos;
}

// "e4" -> 28.
constexpr int Sq(const char* name) {
  return (name[1] - '1') * 8 + (name[0] - 'a');
}

inline bool SamePosition(const Position& a, const Position& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The entry of GenerateMoves' list written `uci`, legal or not; 0 if absent.
inline Move PseudoMove(const Position& pos, const std::string& uci) {
  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i)
    if (MoveToUci(list.entries[i].move) == uci) return list.entries[i].move;
  return 0;
}
