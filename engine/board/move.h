// Move words and move lists. A move is one 32-bit word:
// from + (to << 8) + (flags << 16) + (promotion kind << 24); 0 is no move.
#pragma once

#include <cstdint>
#include <utility>

using Move = uint32_t;

constexpr int MOVE_CAPTURE = 0x01;
constexpr int MOVE_CASTLE = 0x02;
constexpr int MOVE_EP = 0x04;
constexpr int MOVE_DOUBLE_PUSH = 0x08;
constexpr int MOVE_PAWN = 0x10;
constexpr int MOVE_PROMOTION = 0x20;

constexpr Move MakeMoveWord(int from, int to, int flags, int promotion = 0) {
  return static_cast<Move>(from) | (static_cast<Move>(to) << 8) | (static_cast<Move>(flags) << 16) |
         (static_cast<Move>(promotion) << 24);
}
constexpr int MoveFrom(Move m) {
  return static_cast<int>(m & 0xFF);
}
constexpr int MoveTo(Move m) {
  return static_cast<int>((m >> 8) & 0xFF);
}
constexpr int MoveFlags(Move m) {
  return static_cast<int>((m >> 16) & 0xFF);
}
constexpr int MovePromotion(Move m) {
  return static_cast<int>(m >> 24);
}

constexpr int MaxMoves = 256;

struct MoveEntry {
  Move move;
  int32_t score;
};

// Entries 0..count-1 are the list; the entry just past count may hold a move a
// generator wrote and declined to count.
struct MoveList {
  int32_t count;
  MoveEntry entries[MaxMoves];
};

// Swaps the highest-scored entry of i..count-1 into place i (earlier wins
// ties): the searches take their moves in this order, one at a time.
inline void PickNext(MoveList& list, int i) {
  int best = i;
  for (int j = i + 1; j < list.count; ++j)
    if (list.entries[j].score > list.entries[best].score) best = j;
  if (best != i) std::swap(list.entries[i], list.entries[best]);
}
