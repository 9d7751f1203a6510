#include "board/static_exchange.h"

#include <bit>
#include <cstdint>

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

// The attackers of one exchange, read from the position's board. The first
// capturer leaves its square, the only change the exchange ever makes to the
// board, so `men` leaves it out. Every later scan starts at a used man and
// runs away from `to`, and the men used before it lie nearer `to`.
struct Exchange {
  const BoardSquare* board;
  uint64_t men;
  ExchangeList lists[2];

  void Append(int square) {
    const BoardSquare& b = board[square];
    ExchangeList& list = lists[b.side];
    list.entries[list.count++] = {static_cast<int16_t>(PieceValue[b.kind]),
                                  static_cast<int16_t>(square)};
  }

  // The nearest man along ray d from `start`, or -1.
  int FirstOccupied(int start, int d) const { return ::FirstOccupied(men, start, d); }

  // Bishops and queens on the ray, kings and the pawns of `pawnSide` next
  // to `to`.
  template <int d> void AddDiagonalAttacker(int to, int pawnSide) {
    const int t = FirstOccupied(to, d);
    if (t < 0) return;
    const BoardSquare b = board[t];
    if (b.kind == BISHOP || b.kind == QUEEN ||
        (t == to + RayDelta[d] && (b.kind == KING || (b.kind == PAWN && b.side == pawnSide))))
      Append(t);
  }

  template <int d> void AddOrthogonalAttacker(int to) {
    const int t = FirstOccupied(to, d);
    if (t < 0) return;
    const int kind = board[t].kind;
    if (kind == ROOK || kind == QUEEN || (t == to + RayDelta[d] && kind == KING)) Append(t);
  }

  // In the order the exchange depends on among men of equal value: the
  // diagonal rays, the knights, the orthogonal rays.
  [[gnu::always_inline]] void AddDirectAttackers(int to, uint64_t knights) {
    AddDiagonalAttacker<RAY_UP_RIGHT>(to, BLACK);
    AddDiagonalAttacker<RAY_UP_LEFT>(to, BLACK);
    AddDiagonalAttacker<RAY_DOWN_LEFT>(to, WHITE);
    AddDiagonalAttacker<RAY_DOWN_RIGHT>(to, WHITE);
    // Knights hide nothing, so their order among themselves is free.
    for (uint64_t k = knights & men & JumpMasks.knight[to]; k != 0; k &= k - 1)
      Append(std::countr_zero(k));
    AddOrthogonalAttacker<RAY_EAST>(to);
    AddOrthogonalAttacker<RAY_WEST>(to);
    AddOrthogonalAttacker<RAY_SOUTH>(to);
    AddOrthogonalAttacker<RAY_NORTH>(to);
  }

  // The slider behind the man on `origin`, on the ray from `to` through it;
  // a knight screens nothing.
  [[gnu::always_inline]] void AddHiddenAttacker(int to, int origin) {
    if (board[origin].kind == KNIGHT) return;
    const int d = Steps.rayTowards[to][origin];
    const int t = FirstOccupied(origin, d);
    if (t < 0) return;
    const BoardSquare b = board[t];
    if (b.kind == (d < RAY_EAST ? BISHOP : ROOK) || b.kind == QUEEN) Append(t);
  }
};

// The cheapest entry from `first` on, the earliest among equals; the entry
// at `first` moves into its place, since entries before `first` are used.
inline ExchangeEntry TakeCheapest(ExchangeList& list, int first) {
  int best = first;
  for (int i = first + 1; i < list.count; ++i)
    if (list.entries[i].value < list.entries[best].value) best = i;
  const ExchangeEntry chosen = list.entries[best];
  list.entries[best] = list.entries[first];
  return chosen;
}

// The exchange's value, or with StopWhenNonNegative a value of the same sign
// returned as soon as it cannot be negative: the best result so far only
// ever grows.
template <bool StopWhenNonNegative>
int ExchangeValue(int to, const Position& pos, int side, int from, const Occupancy& occupancy) {
  const int o = side ^ 1;
  int gain = PieceValue[pos.board[to].kind];
  const int firstValue = PieceValue[pos.board[from].kind];
  if (StopWhenNonNegative && gain >= firstValue) return gain - firstValue;
  Exchange x;
  x.board = pos.board;
  x.men = occupancy.men & ~(uint64_t{1} << from);
  x.lists[0].count = x.lists[1].count = 0;
  x.lists[side].entries[0] = {static_cast<int16_t>(firstValue), static_cast<int16_t>(from)};
  x.lists[side].count = 1;
  x.AddDirectAttackers(to, occupancy.knights);
  // Nobody recaptures: the capture wins the captured man outright.
  if (x.lists[o].count == 0) return gain;

  // The sides take turns with their cheapest man left, the opponent first;
  // `onSquare` is the value of the man that stands on `to`. The result is
  // the best gain after any of their captures, or after one of ours once
  // they have no man left.
  ExchangeList& mine = x.lists[side];
  ExchangeList& theirs = x.lists[o];
  int result = gain - firstValue;
  int usedMine = 1, usedTheirs = 0;
  int onSquare = firstValue;
  while (usedTheirs < theirs.count) {
    const ExchangeEntry taker = TakeCheapest(theirs, usedTheirs++);
    gain -= onSquare;
    onSquare = taker.value;
    if (gain > result) result = gain;
    if (StopWhenNonNegative && result >= 0) return result;
    x.AddHiddenAttacker(to, taker.square);

    if (usedMine == mine.count) break;
    const ExchangeEntry retaker = TakeCheapest(mine, usedMine++);
    gain += onSquare;
    onSquare = retaker.value;
    if (usedTheirs == theirs.count && gain > result) result = gain;
    if (StopWhenNonNegative && result >= 0) return result;
    x.AddHiddenAttacker(to, retaker.square);
  }
  return result;
}

} // namespace

Occupancy ReadOccupancy(const Position& pos) {
  // The knights from their lists: a side rarely has more than two.
  uint64_t knights = 0;
  for (const PieceList* lists : pos.pieceLists)
    for (int i = 1; i <= lists[KNIGHT].count; ++i)
      knights |= uint64_t{1} << lists[KNIGHT].squares[i];
  return {pos.men, knights, pos.whiteMen};
}

int StaticExchange(int to, const Position& pos, int side, int from, const Occupancy& occupancy) {
  return ExchangeValue<false>(to, pos, side, from, occupancy);
}

int StaticExchange(int to, const Position& pos, int side, int from) {
  return ExchangeValue<false>(to, pos, side, from, ReadOccupancy(pos));
}

bool StaticExchangeNonNegative(int to, const Position& pos, int side, int from) {
  return ExchangeValue<true>(to, pos, side, from, ReadOccupancy(pos)) >= 0;
}
