/*
 * Finds by brute force the largest index that the catalogue's functions give to legal positions.
 * TbTestMaterial derives the men from a table's name, a walk assigns their squares, TbTestLegal
 * drops impossible placements and TbTestIndex repacks the rest into side records. Slots 0 and 1
 * always hold the kings of owners 0 and 1, and the code relies on that order throughout. The en
 * passant and last-king-pair searches fix two men and let PlaceRest place the others, which covers
 * far fewer placements than the full walk.
 */
#include "support/tb_positions.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "board/position.h"
#include "egtb/indexing.h"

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
  // Zero distance passes both the straight and the diagonal test, so without this a slider would
  // attack its own square.
  if (adf + adr == 0) return false;
  if (!((straight && (kind == ROOK || kind == QUEEN)) ||
        (diagonal && (kind == BISHOP || kind == QUEEN))))
    return false;
  // The step is one square along the line as a change of square number: from 0 to 27 it is 8 + 1 =
  // 9, so 9 and 18 must be empty. The target itself is not looked at.
  int step = (dr > 0) - (dr < 0);
  step = step * 8 + ((df > 0) - (df < 0));
  for (int x = from + step; x != target; x += step)
    if (board[x]) return false;
  return true;
}

} // namespace

int TbTestTableNumber(const char* name) {
  // Tables are numbered from 1, which leaves 0 free to mean an unknown name.
  for (int t = 1; t <= TbTableCount; ++t)
    if (std::strcmp(TbCatalogue[t].name, name) == 0) return t;
  return 0;
}

TbTestPlacement TbTestMaterial(int t) {
  TbTestPlacement p;
  p.t = t;
  p.kinds[0] = p.kinds[1] = KING;
  p.owners[1] = 1;
  p.count = 2;
  int owner = 0;
  // The first k is skipped and the second switches the owner: kqnkr gives king, king, queen,
  // knight, rook, with the queen and knight owned by 0 and the rook by 1.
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
  // Side s is to move, so the other king may not be attacked, while the king of s may stand in
  // check.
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
    // With s 0 and an enemy pawn on d5 (35), e is d6 (43) and o is d7 (51). The pawn came from o
    // across e, so both must be empty.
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
  // XOR with 56 mirrors the ranks and keeps the file: e1 (4) becomes e8 (60).
  int turn = asBlack ? 56 : 0;
  for (int i = 0; i < p.count; ++i) {
    TbSideRecord& r = side[p.owners[i]];
    int slot = p.kinds[i] == KING ? 0 : slots[p.owners[i]]++;
    r.kinds[slot] = p.kinds[i];
    r.squares[slot] = p.squares[i] ^ turn;
  }
  // 64 means no en passant square and must skip the mirroring, which would turn it into 120.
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
      // The placement was counted once as legal, but is numbered again for each en passant square,
      // which is a separate input to the index function.
      for (int i = 0, n = TbTestEpSquares(q, s, eps); i < n; ++i) {
        index = TbTestIndex(q, s, eps[i]);
        if (index > result.largest[s]) result.largest[s] = index;
      }
    }
  });
  return result;
}

namespace {

// Places the men of the slots not in `fixedSlots` on every free square.
template <class Visit>
void PlaceRest(TbTestPlacement& p, int slot, unsigned fixedSlots, Visit&& visit) {
  if (slot >= p.count || slot >= 5) {
    visit(p);
    return;
  }
  if (fixedSlots & (1u << slot)) {
    PlaceRest(p, slot + 1, fixedSlots, visit);
    return;
  }
  bool pawn = p.kinds[slot] == PAWN;
  for (int x = pawn ? 8 : 0; x < (pawn ? 56 : 64); ++x) {
    // Later slots still hold squares left over from earlier branches, so only lower slots and the
    // fixed ones count as occupied.
    bool taken = false;
    for (int i = 0; i < p.count; ++i)
      taken |= i != slot && (i < slot || (fixedSlots & (1u << i))) && p.squares[i] == x;
    if (taken) continue;
    p.squares[slot] = x;
    PlaceRest(p, slot + 1, fixedSlots, visit);
  }
}

} // namespace

TbTestEpMaximum TbTestEnPassantMaximum(int t, int s) {
  TbTestEpMaximum result;
  TbTestPlacement p = TbTestMaterial(t);
  // One pawn of the side not to move has just advanced two squares to d; a
  // pawn of s stands beside it on c.
  int advanced = -1, capturer = -1;
  // Fixing the first pawn of each side is enough, since PlaceRest puts any further pawn on every
  // free square of its ranks.
  for (int i = 2; i < p.count; ++i) {
    if (p.kinds[i] != PAWN) continue;
    if (p.owners[i] != s && advanced < 0) advanced = i;
    if (p.owners[i] == s && capturer < 0) capturer = i;
  }
  if (advanced < 0 || capturer < 0) return result;
  int rank = s == 0 ? 4 : 3;
  for (int file = 0; file < 8; ++file)
    for (int side : {-1, 1}) {
      if (file + side < 0 || file + side > 7) continue;
      p.squares[advanced] = rank * 8 + file;
      p.squares[capturer] = rank * 8 + file + side;
      unsigned fixedSlots = (1u << advanced) | (1u << capturer);
      PlaceRest(p, 0, fixedSlots, [&](const TbTestPlacement& q) {
        if (!TbTestLegal(q, s)) return;
        int eps[4];
        // A man on either square behind the advanced pawn leaves no en passant square, and such a
        // placement is not counted.
        for (int i = 0, n = TbTestEpSquares(q, s, eps); i < n; ++i) {
          ++result.positions;
          uint32_t index = TbTestIndex(q, s, eps[i]);
          if (index > result.largest) result.largest = index;
        }
      });
    }
  return result;
}

TbTestHalfMaximum TbTestLastKingPairMaximum(int t) {
  TbTestHalfMaximum result;
  for (int s = 0; s < 2; ++s) {
    const TbHalfScheme& h = TbHalfSchemes[t][s];
    TbTestPlacement p = TbTestMaterial(t);
    // The last pairs: d4-h8 without pawns, d8-h8 with them (d1-h1 on the
    // board when the group is numbered turned).
    int k1 = !h.pawns ? 27 : h.groupTurned ? 3 : 59;
    int k2 = !h.pawns ? 63 : h.groupTurned ? 7 : 63;
    // The pair is ordered by side to move, not by owner: k1 goes to the king of s, k2 to the
    // other.
    p.squares[s] = k1;
    p.squares[1 - s] = k2;
    // Mask 3 covers slots 0 and 1, so the kings stay put and the other men are walked.
    PlaceRest(p, 0, 3u, [&](const TbTestPlacement& q) {
      if (!TbTestLegal(q, s)) return;
      ++result.legal[s];
      uint32_t index = TbTestIndex(q, s, 64);
      if (index > result.largest[s]) result.largest[s] = index;
    });
  }
  return result;
}
