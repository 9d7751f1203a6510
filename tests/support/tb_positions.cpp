#include "support/tb_positions.h"

#include <cstdlib>

#include "board/position.h"

namespace {

int Letter(char c) {
  return c == 'q' ? QUEEN : c == 'r' ? ROOK : c == 'b' ? BISHOP : c == 'n' ? KNIGHT : PAWN;
}

bool Attacks(const TbTestPlacement& p, int man, int target, const int* board) {
  int from = p.squares[man], kind = p.kinds[man];
  int df = (target & 7) - (from & 7), dr = (target >> 3) - (from >> 3);
  int adf = std::abs(df), adr = std::abs(dr);
  switch (kind) {
  case PAWN:
    return adf == 1 && dr == (p.owners[man] == 0 ? 1 : -1);
  case KNIGHT:
    return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
  case KING:
    return adf <= 1 && adr <= 1 && adf + adr > 0;
  default:
    break;
  }
  bool straight = df == 0 || dr == 0, diagonal = adf == adr;
  if (adf + adr == 0) return false;
  if (!((straight && (kind == ROOK || kind == QUEEN)) ||
        (diagonal && (kind == BISHOP || kind == QUEEN))))
    return false;
  int step = (dr > 0) - (dr < 0);
  step = step * 8 + ((df > 0) - (df < 0));
  for (int x = from + step; x != target; x += step)
    if (board[x]) return false;
  return true;
}

} // namespace

TbTestPlacement TbTestMaterial(int t) {
  TbTestPlacement p;
  p.t = t;
  p.kinds[0] = p.kinds[1] = KING;
  p.owners[1] = 1;
  p.count = 2;
  int owner = 0;
  for (const char* c = TbCatalogue[t].name + 1; *c; ++c) {
    if (*c == 'k') {
      owner = 1;
      continue;
    }
    p.kinds[p.count] = Letter(*c);
    p.owners[p.count++] = owner;
  }
  return p;
}

bool TbTestLegal(const TbTestPlacement& p, int s) {
  int board[64] = {};
  for (int i = 0; i < p.count; ++i) {
    int x = p.squares[i];
    if (board[x]) return false;
    if (p.kinds[i] == PAWN && (x < 8 || x >= 56)) return false;
    board[x] = 1;
  }
  int king = p.squares[1 - s];
  for (int i = 0; i < p.count; ++i)
    if (p.owners[i] == s && Attacks(p, i, king, board)) return false;
  return true;
}

int TbTestEpSquares(const TbTestPlacement& p, int s, int squares[4]) {
  int board[64] = {};
  for (int i = 0; i < p.count; ++i) board[p.squares[i]] = 1;
  int n = 0;
  int up = s == 0 ? 8 : -8; // the way s's pawns go
  for (int i = 0; i < p.count; ++i) {
    if (p.kinds[i] != PAWN || p.owners[i] == s) continue;
    int d = p.squares[i];
    if ((d >> 3) != (s == 0 ? 4 : 3)) continue;
    int e = d + up, o = d + 2 * up;
    if (board[e] || board[o]) continue;
    bool capturer = false;
    for (int j = 0; j < p.count; ++j)
      if (p.kinds[j] == PAWN && p.owners[j] == s && (p.squares[j] >> 3) == (d >> 3) &&
          std::abs((p.squares[j] & 7) - (d & 7)) == 1)
        capturer = true;
    if (capturer) squares[n++] = e;
  }
  return n;
}

uint32_t TbTestIndex(const TbTestPlacement& p, int s, int epSquare, bool asBlack) {
  TbSideRecord side[2] = {};
  int slots[2] = {1, 1};
  int turn = asBlack ? 56 : 0;
  for (int i = 0; i < p.count; ++i) {
    TbSideRecord& r = side[p.owners[i]];
    int slot = p.kinds[i] == KING ? 0 : slots[p.owners[i]]++;
    r.kinds[slot] = p.kinds[i];
    r.squares[slot] = p.squares[i] ^ turn;
  }
  int ep = epSquare == 64 ? 64 : epSquare ^ turn;
  return TbCatalogue[p.t].indexFunctions[s](side[0], side[1], ep, asBlack ? 1 : 0);
}

TbTestHalfMaximum TbTestExhaustiveMaximum(int t) {
  TbTestHalfMaximum result;
  TbTestPlacement p = TbTestMaterial(t);
  TbTestForEachPlacement(p, 0, [&](const TbTestPlacement& q) {
    for (int s = 0; s < 2; ++s) {
      if (!TbTestLegal(q, s)) continue;
      ++result.legal[s];
      uint32_t index = TbTestIndex(q, s, 64);
      if (index > result.largest[s]) result.largest[s] = index;
      int eps[4];
      for (int i = 0, n = TbTestEpSquares(q, s, eps); i < n; ++i) {
        index = TbTestIndex(q, s, eps[i]);
        if (index > result.largest[s]) result.largest[s] = index;
      }
    }
  });
  return result;
}
