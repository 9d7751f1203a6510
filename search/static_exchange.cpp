#include "search/static_exchange.h"

#include <cstdint>
#include <cstring>

#include "board/rays.h"

namespace {

struct ExchangeEntry {
  int16_t value;
  int16_t square;
};

// One list per colour; 16 entries hold every man of a colour, the 17th is
// the first capturer's slot.
struct ExchangeList {
  int count;
  ExchangeEntry entries[17];
};

struct Exchange {
  BoardSquare board[64];
  ExchangeList lists[2];

  void Append(int square) {
    const BoardSquare& b = board[square];
    ExchangeList& list = lists[b.side];
    list.entries[list.count++] = {static_cast<int16_t>(PieceValue[b.kind]),
                                  static_cast<int16_t>(square)};
  }

  // The first occupied square along ray d from `start` (exclusive), or -1.
  int FirstOccupied(int start, int d, int& steps) const {
    int t = start;
    for (int k = 1; k <= Steps.rayLength[start][d]; ++k) {
      t += RayDelta[d];
      if (board[t].kind != EMPTY) {
        steps = k;
        return t;
      }
    }
    return -1;
  }

  // origin 0: the direct attackers of `to`; otherwise the slider behind
  // the man on origin, on the ray from `to` through it.
  void AddDiagonalAttackers(int to, int origin) {
    if (origin == 0) {
      constexpr int rays[4] = {RAY_UP_RIGHT, RAY_UP_LEFT, RAY_DOWN_LEFT, RAY_DOWN_RIGHT};
      for (int i = 0; i < 4; ++i) {
        int steps = 0;
        const int t = FirstOccupied(to, rays[i], steps);
        if (t < 0) continue;
        const int kind = board[t].kind;
        const int pawnSide = i < 2 ? BLACK : WHITE;
        if (kind == BISHOP || kind == QUEEN ||
            (steps == 1 && (kind == KING || (kind == PAWN && board[t].side == pawnSide))))
          Append(t);
      }
      return;
    }
    const int dc = FileOf(origin) - FileOf(to);
    const int dr = RankOf(origin) - RankOf(to);
    int ray = RAY_DOWN_RIGHT;
    if (dc > 0 && dr > 0)
      ray = RAY_UP_RIGHT;
    else if (dc < 0 && dr > 0)
      ray = RAY_UP_LEFT;
    else if (dc < 0 && dr < 0)
      ray = RAY_DOWN_LEFT;
    int steps = 0;
    const int t = FirstOccupied(origin, ray, steps);
    if (t >= 0 && (board[t].kind == BISHOP || board[t].kind == QUEEN)) Append(t);
  }

  void AddKnightAttackers(int to) {
    const int8_t* targets = Steps.knightTargets[to];
    for (int i = 1; i <= targets[0]; ++i)
      if (board[targets[i]].kind == KNIGHT) Append(targets[i]);
  }

  void AddOrthogonalAttackers(int to, int origin) {
    if (origin == 0) {
      constexpr int rays[4] = {RAY_EAST, RAY_WEST, RAY_SOUTH, RAY_NORTH};
      for (int d : rays) {
        int steps = 0;
        const int t = FirstOccupied(to, d, steps);
        if (t < 0) continue;
        const int kind = board[t].kind;
        if (kind == ROOK || kind == QUEEN || (steps == 1 && kind == KING)) Append(t);
      }
      return;
    }
    const int dc = FileOf(origin) - FileOf(to);
    const int dr = RankOf(origin) - RankOf(to);
    int ray = RAY_NORTH;
    if (dc > 0)
      ray = RAY_EAST;
    else if (dc < 0)
      ray = RAY_WEST;
    else if (dr < 0)
      ray = RAY_SOUTH;
    int steps = 0;
    const int t = FirstOccupied(origin, ray, steps);
    if (t >= 0 && (board[t].kind == ROOK || board[t].kind == QUEEN)) Append(t);
  }
};

} // namespace

int StaticExchange(int to, const Position& pos, int side, int from) {
  const int o = side ^ 1;
  Exchange x;
  std::memcpy(x.board, pos.board, sizeof x.board);
  int gain = PieceValue[x.board[to].kind];
  x.lists[0].count = x.lists[1].count = 0;
  x.lists[side].entries[0] = {static_cast<int16_t>(PieceValue[x.board[from].kind]),
                              static_cast<int16_t>(from)};
  x.lists[side].count = 1;
  // With the first capturer lifted, the men behind it are found directly.
  x.board[from] = {EMPTY, NO_SIDE};
  x.AddDiagonalAttackers(to, 0);
  x.AddKnightAttackers(to);
  x.AddOrthogonalAttackers(to, 0);

  int result = x.lists[o].count > 0 ? gain - x.lists[side].entries[0].value : gain;
  int next[2];
  next[side] = 1;
  next[o] = 0;
  int c = o;
  while (next[c] < x.lists[c].count) {
    ExchangeList& list = x.lists[c];
    int best = next[c];
    for (int i = next[c] + 1; i < list.count; ++i)
      if (list.entries[i].value < list.entries[best].value) best = i;
    const ExchangeEntry chosen = list.entries[best];
    list.entries[best] = list.entries[next[c]];
    list.entries[next[c]] = chosen;

    if (c == side) {
      gain += x.lists[o].entries[next[o] - 1].value;
      if (next[o] == x.lists[o].count && gain > result) result = gain;
    } else {
      gain -= x.lists[side].entries[next[side] - 1].value;
      if (gain > result) result = gain;
    }

    // Square 0 is a corner: no ray continues beyond it.
    const int q = chosen.square;
    if (q != 0) {
      if (FileOf(q) == FileOf(to) || RankOf(q) == RankOf(to))
        x.AddOrthogonalAttackers(to, q);
      else if (x.board[q].kind != KNIGHT)
        x.AddDiagonalAttackers(to, q);
    }
    next[c] += 1;
    c ^= 1;
  }
  return result;
}
