#include "search/static_exchange.h"

#include <cstdint>
#include <cstring>

#include "board/rays.h"

namespace {

// The squares along each ray from each square, nearest first, ended by -1.
struct RaySquareTable {
  int8_t squares[64][8][8];
};

constexpr RaySquareTable BuildRaySquares() {
  RaySquareTable t{};
  for (int sq = 0; sq < 64; ++sq)
    for (int d = 0; d < 8; ++d) {
      const int length = Steps.rayLength[sq][d];
      for (int k = 0; k < 8; ++k)
        t.squares[sq][d][k] = static_cast<int8_t>(k < length ? sq + (k + 1) * RayDelta[d] : -1);
    }
  return t;
}

constexpr RaySquareTable RaySquares = BuildRaySquares();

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

// A copy of the board with the first capturer lifted: the only change the
// exchange ever makes to it.
struct Exchange {
  BoardSquare board[64];
  ExchangeList lists[2];

  void Append(int square) {
    const BoardSquare& b = board[square];
    ExchangeList& list = lists[b.side];
    list.entries[list.count++] = {static_cast<int16_t>(PieceValue[b.kind]),
                                  static_cast<int16_t>(square)};
  }

  // The first occupied square along ray d from `start` (exclusive), or -1;
  // `steps` is its distance from `start`.
  int FirstOccupied(int start, int d, int& steps) const {
    const int8_t* ray = RaySquares.squares[start][d];
    for (const int8_t* p = ray; *p >= 0; ++p)
      if (board[*p].kind != EMPTY) {
        steps = static_cast<int>(p - ray) + 1;
        return *p;
      }
    return -1;
  }

  void AddDirectDiagonalAttackers(int to) {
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
  }

  void AddKnightAttackers(int to) {
    const int8_t* targets = Steps.knightTargets[to];
    for (int i = 1; i <= targets[0]; ++i)
      if (board[targets[i]].kind == KNIGHT) Append(targets[i]);
  }

  void AddDirectOrthogonalAttackers(int to) {
    constexpr int rays[4] = {RAY_EAST, RAY_WEST, RAY_SOUTH, RAY_NORTH};
    for (int d : rays) {
      int steps = 0;
      const int t = FirstOccupied(to, d, steps);
      if (t < 0) continue;
      const int kind = board[t].kind;
      if (kind == ROOK || kind == QUEEN || (steps == 1 && kind == KING)) Append(t);
    }
  }

  // The slider behind the man on `origin`, on the ray from `to` through it.
  void AddHiddenAttacker(int to, int origin) {
    const int d = Steps.rayTowards[to][origin];
    int steps = 0;
    const int t = FirstOccupied(origin, d, steps);
    if (t < 0) return;
    const int kind = board[t].kind;
    const int slider = d < RAY_EAST ? BISHOP : ROOK;
    if (kind == slider || kind == QUEEN) Append(t);
  }
};

} // namespace

int StaticExchange(int to, const Position& pos, int side, int from) {
  const int o = side ^ 1;
  Exchange x;
  std::memcpy(x.board, pos.board, sizeof x.board);
  x.board[from] = {EMPTY, NO_SIDE};
  int gain = PieceValue[pos.board[to].kind];
  x.lists[0].count = x.lists[1].count = 0;
  x.lists[side].entries[0] = {static_cast<int16_t>(PieceValue[pos.board[from].kind]),
                              static_cast<int16_t>(from)};
  x.lists[side].count = 1;
  x.AddDirectDiagonalAttackers(to);
  x.AddKnightAttackers(to);
  x.AddDirectOrthogonalAttackers(to);
  // Nobody recaptures: the capture wins the captured man outright.
  if (x.lists[o].count == 0) return gain;

  int result = gain - x.lists[side].entries[0].value;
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

    // A knight screens nothing; every other man may hide a slider behind it.
    const int q = chosen.square;
    if (x.board[q].kind != KNIGHT) x.AddHiddenAttacker(to, q);
    next[c] += 1;
    c ^= 1;
  }
  return result;
}
