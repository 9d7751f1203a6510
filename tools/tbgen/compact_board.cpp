/*
 * Numbers the positions of a small endgame table and steps between them by moves and un-moves, on
 * plain arrays holding one square per man. Slots 0 and 1 are the kings of owners 0 and 1, and a
 * captured man's square is -1. SetDigits has to fill the radixes first; then Canonical brings an
 * arrangement into the table's frame and ends in Encode, and Decode turns an index back into
 * squares. The attack tests and both generators read the same precomputed geometry, which stays
 * constant once built.
 */
#include "tbgen/compact_board.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "board/position.h"

namespace tbgen {

namespace {

// The four orthogonal directions come first and the four diagonal ones last; the line values and
// the slider loops, which pick 0-3 for rooks and 4-7 for bishops, depend on that order.
constexpr int StepFile[8] = {1, -1, 0, 0, 1, -1, 1, -1};
constexpr int StepRank[8] = {0, 0, 1, -1, 1, 1, -1, -1};
constexpr int TriangleSquares[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};

int OnBoard(int file, int rank) {
  return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// The flips come before the swap of file and rank, and that order fixes what each of the eight
// numbers means. For g = 5 and x = 1, the file flip gives 6 and the swap gives 48.
int Transform(int g, int x) {
  if (g & 1) x ^= 7;
  if (g & 2) x ^= 56;
  if (g & 4) x = (x & 7) * 8 + (x >> 3);
  return x;
}

Geometry BuildGeometry() {
  Geometry g{};
  for (int x = 0; x < 64; x++) {
    int f = FileOf(x), r = RankOf(x);
    for (int df = -2; df <= 2; df++) {
      for (int dr = -2; dr <= 2; dr++) {
        if (!OnBoard(f + df, r + dr)) continue;
        int y = (r + dr) * 8 + f + df;
        int a = std::abs(df), b = std::abs(dr);
        // The test a | b leaves out the square itself.
        if (a <= 1 && b <= 1 && (a | b)) g.king[x] |= Bit(y);
        if (a * b == 2) g.knight[x] |= Bit(y);
      }
    }
    for (int df : {-1, 1}) {
      if (OnBoard(f + df, r + 1)) g.pawnAttack[0][x] |= Bit(x + 8 + df);
      if (OnBoard(f + df, r - 1)) g.pawnAttack[1][x] |= Bit(x - 8 + df);
    }
    for (int d = 0; d < 8; d++) {
      Bits passed = 0;
      int n = 0;
      for (int ff = f + StepFile[d], rr = r + StepRank[d]; OnBoard(ff, rr);
           ff += StepFile[d], rr += StepRank[d]) {
        int y = rr * 8 + ff;
        g.rays[d][x][n++] = static_cast<int8_t>(y);
        // Stored before y joins `passed`, so `between` excludes both ends: from square 0 to square
        // 3 it holds squares 1 and 2.
        g.between[x][y] = passed;
        g.line[x][y] = d < 4 ? 1 : 2;
        passed |= Bit(y);
      }
      g.rayLength[d][x] = static_cast<int8_t>(n);
    }
    for (int s = 0; s < 8; s++) g.symmetry[s][x] = static_cast<int8_t>(Transform(s, x));
    g.triangle[x] = -1;
  }
  for (int i = 0; i < 10; i++) {
    g.triangle[TriangleSquares[i]] = static_cast<int8_t>(i);
    g.triangleSquare[i] = static_cast<int8_t>(TriangleSquares[i]);
  }
  // Needs the complete triangle and symmetry tables, hence a second pass. A square on a long
  // diagonal has two symmetries into the triangle, any other square one; they are stored in rising
  // order, so a square already inside gets 0, the identity, first.
  for (int x = 0; x < 64; x++) {
    for (int s = 0; s < 8; s++) {
      if (g.triangle[g.symmetry[s][x]] >= 0) g.kingSymmetries[x][g.kingSymmetryCount[x]++] = s;
    }
  }
  return g;
}

// Insertion sort within each run of neighbouring slots of equal kind and owner. It starts behind
// the two kings, and men of different runs never trade places.
void SortRuns(const TbGenTable& t, int8_t* sq) {
  for (int i = 3; i < t.men; i++) {
    for (int j = i; j > 2 && t.kinds[j] == t.kinds[j - 1] && t.owners[j] == t.owners[j - 1] &&
                    sq[j] < sq[j - 1];
         j--) {
      int8_t x = sq[j];
      sq[j] = sq[j - 1];
      sq[j - 1] = x;
    }
  }
}

int Occupant(const TbGenTable& t, const int8_t* sq, int square) {
  for (int i = 0; i < t.men; i++) {
    if (sq[i] == square) return i;
  }
  return -1;
}

// A negative owner takes the men of both sides. Captured men are skipped, since shifting by -1
// would be undefined.
Bits Occupancy(const TbGenTable& t, const int8_t* sq, int owner) {
  Bits b = 0;
  for (int i = 0; i < t.men; i++) {
    if (sq[i] >= 0 && (owner < 0 || t.owners[i] == owner)) b |= Bit(sq[i]);
  }
  return b;
}

} // namespace

const Geometry GeometryTables = BuildGeometry();

namespace {

// The men of a run of equal men stand on increasing squares (Canonical sorts
// them) and take one digit, the combination number v0 + C(v1, 2) + C(v2, 3)
// of their values; this table turns a digit back into the values.
struct Combinations {
  std::vector<std::array<uint8_t, 3>> values[2][TbGenMaxRun + 1]; // [pawns][run length]
};

// The largest value varies slowest, so each entry lands at its own combination number: the pairs
// run {0,1}, {0,2}, {1,2}, {0,3}, and {0,3} sits at 0 + 3 * 2 / 2 = 3.
Combinations BuildCombinations() {
  Combinations c;
  for (int pawns = 0; pawns < 2; pawns++) {
    const uint8_t n = pawns ? PawnSquares : 64;
    for (uint8_t b = 1; b < n; b++) {
      for (uint8_t a = 0; a < b; a++) c.values[pawns][2].push_back({a, b, 0});
    }
    for (uint8_t top = 2; top < n; top++) {
      for (uint8_t b = 1; b < top; b++) {
        for (uint8_t a = 0; a < b; a++) c.values[pawns][3].push_back({a, b, top});
      }
    }
  }
  return c;
}

const Combinations CombinationTables = BuildCombinations();

// Splits the last digit off index; the common radixes divide by constants.
inline uint32_t NextDigit(uint32_t& index, uint32_t radix) {
  uint32_t digit;
  if (radix == 64) {
    digit = index & 63;
    index >>= 6;
  } else if (radix == PawnSquares) {
    digit = index % PawnSquares;
    index /= PawnSquares;
  } else {
    digit = index % radix;
    index /= radix;
  }
  return digit;
}

} // namespace

// Kings and pieces take 64 values, pawns the 48 squares of ranks 2 to 7; the
// first king takes files a-d (with pawns) or the triangle (without).
uint32_t Encode(const TbGenTable& t, const int8_t* sq) {
  // The squares must already be canonical: a first king outside the triangle would give -1, which
  // turns into a huge index.
  const Geometry& g = Geo();
  uint32_t index = t.pawns ? static_cast<uint32_t>(RankOf(sq[0]) * 4 + FileOf(sq[0]))
                           : static_cast<uint32_t>(g.triangle[sq[0]]);
  // A run is taken whole at its first slot, then the loop jumps past its other men.
  for (int i = 1; i < t.men; i += std::max<int>(1, t.runLength[i])) {
    const uint32_t base = t.kinds[i] == PAWN ? 8 : 0;
    uint32_t digit = static_cast<uint32_t>(sq[i]) - base;
    if (t.runLength[i] >= 2) {
      uint32_t b = static_cast<uint32_t>(sq[i + 1]) - base;
      // Men on 5 and 9 give 5 + 9 * 8 / 2 = 41; a run on 2, 5 and 9 gives 2 + 10 + 84 = 96. The
      // formula holds only for increasing squares.
      digit += b * (b - 1) / 2;
      if (t.runLength[i] == 3) {
        uint32_t c = static_cast<uint32_t>(sq[i + 2]) - base;
        digit += c * (c - 1) * (c - 2) / 6;
      }
    }
    index = index * t.digitRadix[i] + digit;
  }
  return index;
}

void Decode(const TbGenTable& t, uint32_t index, int8_t* sq) {
  // Encode multiplied the index up from slot 1, so the digits come off in the opposite order, last
  // slot first.
  for (int i = t.men - 1; i >= 1; i--) {
    if (t.runLength[i] == 0) continue; // inside a run: its first slot decodes it
    const uint32_t digit = NextDigit(index, t.digitRadix[i]);
    const int base = t.kinds[i] == PAWN ? 8 : 0;
    if (t.runLength[i] == 1) {
      sq[i] = static_cast<int8_t>(digit + base);
      continue;
    }
    const auto& values = CombinationTables.values[t.kinds[i] == PAWN][t.runLength[i]][digit];
    for (int k = 0; k < t.runLength[i]; k++) sq[i + k] = static_cast<int8_t>(values[k] + base);
  }
  // The first king's digit is what remains. With pawns, 13 means rank 3 and file 1, square 25.
  sq[0] =
      t.pawns ? static_cast<int8_t>((index >> 2) * 8 + (index & 3)) : Geo().triangleSquare[index];
}

// Reads the run lengths, which must be set before. A slot inside a run has length 0 and so radix
// 1, which leaves the size alone; a pair of pieces counts 2016 and a pair of pawns 1128. Three
// single men without pawns make 10 * 64 * 64 = 40960 indices, unplaceable arrangements included.
void SetDigits(TbGenTable& t) {
  t.denseCount = t.pawns ? 32 : 10;
  for (int i = 1; i < t.men; i++) {
    uint32_t n = t.kinds[i] == PAWN ? PawnSquares : 64;
    const uint32_t radix[TbGenMaxRun + 1] = {1, n, n * (n - 1) / 2, n * (n - 1) * (n - 2) / 6};
    t.digitRadix[i] = radix[t.runLength[i]];
    t.denseCount *= t.digitRadix[i];
  }
}

uint32_t Canonical(const TbGenTable& t, int8_t* sq, int* applied) {
  const Geometry& g = Geo();
  int chosen = 0;
  if (t.pawns) {
    // Pawns move along the ranks, so only the left-right mirror keeps their moves valid. The loop
    // flips the entries past the last man as well.
    if (FileOf(sq[0]) >= 4) {
      chosen = 1;
      for (int i = 0; i < TbGenMaxMen; i++) sq[i] ^= 7;
    }
  } else {
    chosen = g.kingSymmetries[sq[0]][0];
    if (g.kingSymmetryCount[sq[0]] == 2) {
      // The king lands on the diagonal either way: the image with the smaller
      // squares, slot by slot (equal men sorted first), wins.
      int other = g.kingSymmetries[sq[0]][1];
      int kingA = g.symmetry[chosen][sq[1]], kingB = g.symmetry[other][sq[1]];
      if (kingA != kingB) {
        if (kingB < kingA) chosen = other;
      } else {
        int8_t a[TbGenMaxMen], b[TbGenMaxMen];
        for (int i = 0; i < t.men; i++) {
          a[i] = g.symmetry[chosen][sq[i]];
          b[i] = g.symmetry[other][sq[i]];
        }
        // Without sorting, the same position with two equal men listed in another order could
        // choose the other image and get a second index.
        if (t.runs) {
          SortRuns(t, a);
          SortRuns(t, b);
        }
        // The first slot that differs decides. If none does, both images are the same arrangement
        // and either symmetry gives the same index.
        for (int i = 2; i < t.men; i++) {
          if (a[i] != b[i]) {
            if (b[i] < a[i]) chosen = other;
            break;
          }
        }
      }
    }
    if (chosen) {
      for (int i = 0; i < t.men; i++) sq[i] = g.symmetry[chosen][sq[i]];
    }
  }
  // Sorting has to follow the symmetry, which can reverse a run: pawns on 8 and 10 mirror to 15
  // and 13.
  if (t.runs) SortRuns(t, sq);
  if (applied) *applied = chosen;
  return Encode(t, sq);
}

// The range test comes before Bit, which needs a square from 0 to 63. Checks and touching kings
// are not looked at here.
int Placeable(const TbGenTable& t, const int8_t* sq) {
  Bits seen = 0;
  for (int i = 0; i < t.men; i++) {
    if (sq[i] < 0 || sq[i] > 63 || (seen & Bit(sq[i]))) return 0;
    seen |= Bit(sq[i]);
    if (t.kinds[i] == PAWN && (sq[i] < 8 || sq[i] > 55)) return 0;
  }
  return 1;
}

namespace {

// The occupancy is passed in so that GenerateChildren can test the board after a move without
// counting the men again. Captured men attack nothing.
int AttackedWith(const TbGenTable& t, const int8_t* sq, int target, int byOwner, Bits occ) {
  const Geometry& g = Geo();
  for (int i = 0; i < t.men; i++) {
    int x = sq[i];
    if (x < 0 || t.owners[i] != byOwner) continue;
    switch (t.kinds[i]) {
    case PAWN:
      if (g.pawnAttack[byOwner][x] & Bit(target)) return 1;
      break;
    case KNIGHT:
      if (g.knight[x] & Bit(target)) return 1;
      break;
    case KING:
      if (g.king[x] & Bit(target)) return 1;
      break;
    default: {
      int line = g.line[x][target];
      int kind = t.kinds[i];
      // Sliders need a shared line of their own type: 1 suits all but the bishop, 2 all but the
      // rook. The value 0 fits none, which also covers a target on the slider's own square.
      int fits = (line == 1 && kind != BISHOP) || (line == 2 && kind != ROOK);
      if (fits && !(g.between[x][target] & occ)) return 1;
    }
    }
  }
  return 0;
}

} // namespace

int Attacked(const TbGenTable& t, const int8_t* sq, int target, int byOwner) {
  return AttackedWith(t, sq, target, byOwner, Occupancy(t, sq, -1));
}

int InCheck(const TbGenTable& t, const int8_t* sq, int owner) {
  return Attacked(t, sq, sq[owner], owner ^ 1);
}

bool EpCapturable(const TbGenTable& t, const int8_t* sq, int s, int e) {
  int pusher = s ^ 1;
  int dir = pusher == 0 ? 8 : -8;
  // For s = 1 and e = 20, the pushed pawn stands on 28, came from 12, and a pawn of s must be on
  // 27 or 29.
  if (e < 0 || e > 63 || RankOf(e) != (pusher == 0 ? 2 : 5)) return false;
  int pushed = -1, beside = 0;
  for (int i = 0; i < t.men; i++) {
    if (sq[i] == e || sq[i] == e - dir) return false;
    if (t.kinds[i] != PAWN) continue;
    if (t.owners[i] == pusher && sq[i] == e + dir) pushed = i;
    // The rank test is needed because 31 and 32 differ by one but lie on opposite edges of the
    // board.
    if (t.owners[i] == s && RankOf(sq[i]) == RankOf(e + dir) && std::abs(sq[i] - (e + dir)) == 1)
      beside = 1;
  }
  if (pushed < 0 || !beside) return false;
  // Takes the double push back. If s was in check then, the pusher could not have been on move, so
  // the push never happened. Whether the capture itself is legal is left to GenerateChildren.
  int8_t before[TbGenMaxMen];
  CopySquares(before, sq);
  before[pushed] = static_cast<int8_t>(e - dir);
  return !InCheck(t, before, s);
}

// Each candidate is written to out[n], and n advances only if the mover's king is not attacked
// afterwards, so the next one overwrites a rejected one. The mover's men must all be on the board,
// as their squares index the tables unchecked.
int GenerateChildren(const TbGenTable& t, const int8_t* sq, int mover, int epSquare,
                     TbGenChild* out) {
  const Geometry& g = Geo();
  Bits all = Occupancy(t, sq, -1);
  Bits own = Occupancy(t, sq, mover);
  int n = 0;
  // Out of check, only a king move, an en-passant capture or a man leaving a
  // line through its own king can expose the king.
  int king = sq[mover];
  int checked = Attacked(t, sq, king, mover ^ 1);
  auto add = [&](int slot, int to, int captured, int promoKind, int epCreated) {
    TbGenChild& c = out[n];
    CopySquares(c.squares, sq);
    c.squares[slot] = static_cast<int8_t>(to);
    if (captured >= 0) c.squares[captured] = -1;
    c.captured = static_cast<int8_t>(captured);
    c.promoted = static_cast<int8_t>(promoKind ? slot : -1);
    c.promoKind = static_cast<int8_t>(promoKind);
    c.epSquare = static_cast<int8_t>(epCreated);
    int test = checked || slot == mover || epSquare >= 0 || g.line[sq[slot]][king];
    if (!test) {
      n++;
      return;
    }
    Bits occ = (all & ~Bit(sq[slot])) | Bit(to);
    // In a normal capture the captured man's square is `to`, now held by the mover, so its bit has
    // to stay. In an en-passant capture the two squares differ and the pawn's bit is cleared.
    if (captured >= 0) occ &= ~Bit(sq[captured]) | Bit(to);
    if (!AttackedWith(t, c.squares, c.squares[mover], mover ^ 1, occ)) n++;
  };
  auto addPawn = [&](int slot, int to, int captured) {
    if (to >= 56 || to < 8) {
      // A pawn reaching the last rank gives one child for each kind from QUEEN down to KNIGHT.
      for (int k = QUEEN; k >= KNIGHT; k--) add(slot, to, captured, k, -1);
    } else {
      add(slot, to, captured, 0, -1);
    }
  };
  for (int i = 0; i < t.men; i++) {
    int x = sq[i];
    if (t.owners[i] != mover) continue;
    int kind = t.kinds[i];
    if (kind == PAWN) {
      int dir = mover == 0 ? 8 : -8;
      if (epSquare >= 0) {
        if (g.pawnAttack[mover][x] & Bit(epSquare))
          add(i, epSquare, Occupant(t, sq, epSquare - dir), 0, -1);
        continue;
      }
      int one = x + dir;
      if (!(all & Bit(one))) {
        addPawn(i, one, -1);
        int startRank = mover == 0 ? 1 : 6;
        int two = one + dir;
        // The rank test must come first: from a later rank `two` can fall off the board, where Bit
        // would be undefined.
        if (RankOf(x) == startRank && !(all & Bit(two))) {
          int ep = -1;
          for (int j = 0; j < t.men; j++) {
            if (t.owners[j] != mover && t.kinds[j] == PAWN && RankOf(sq[j]) == RankOf(two) &&
                std::abs(sq[j] - two) == 1)
              ep = one;
          }
          add(i, two, -1, 0, ep);
        }
      }
      for (Bits b = g.pawnAttack[mover][x] & all & ~own; b; b &= b - 1)
        addPawn(i, __builtin_ctzll(b), Occupant(t, sq, __builtin_ctzll(b)));
      continue;
    }
    if (epSquare >= 0) continue;
    if (kind == KING || kind == KNIGHT) {
      for (Bits b = (kind == KING ? g.king[x] : g.knight[x]) & ~own; b; b &= b - 1) {
        int to = __builtin_ctzll(b);
        add(i, to, (all & Bit(to)) ? Occupant(t, sq, to) : -1, 0, -1);
      }
      continue;
    }
    // Bishops take directions 4-7, rooks 0-3 and queens all eight.
    int first = kind == BISHOP ? 4 : 0, last = kind == ROOK ? 4 : 8;
    for (int d = first; d < last; d++) {
      for (int k = 0; k < g.rayLength[d][x]; k++) {
        int to = g.rays[d][x][k];
        if (all & Bit(to)) {
          if (!(own & Bit(to))) add(i, to, Occupant(t, sq, to), 0, -1);
          break;
        }
        add(i, to, -1, 0, -1);
      }
    }
  }
  return n;
}

// Un-moves are not tested for check, so a returned position may be illegal and the caller has to
// allow for that.
int GenerateUnmoves(const TbGenTable& t, const int8_t* sq, int sideToMove, int8_t* out) {
  const Geometry& g = Geo();
  int mover = sideToMove ^ 1;
  Bits all = Occupancy(t, sq, -1);
  int n = 0;
  auto add = [&](int slot, int from) {
    int8_t* p = out + n * TbGenMaxMen;
    CopySquares(p, sq);
    p[slot] = static_cast<int8_t>(from);
    n++;
  };
  for (int i = 0; i < t.men; i++) {
    int x = sq[i];
    if (t.owners[i] != mover) continue;
    int kind = t.kinds[i];
    if (kind == PAWN) {
      int dir = mover == 0 ? 8 : -8;
      int one = x - dir;
      // Stops a pawn on its starting rank, which has no earlier square, and keeps the shift in Bit
      // in range.
      if (one < 8 || one > 55 || (all & Bit(one))) continue;
      add(i, one);
      int doubleRank = mover == 0 ? 3 : 4;
      int two = one - dir;
      if (RankOf(x) != doubleRank || (all & Bit(two))) continue;
      int ep = 0;
      for (int j = 0; j < t.men; j++) {
        if (t.owners[j] == sideToMove && t.kinds[j] == PAWN && RankOf(sq[j]) == RankOf(x) &&
            std::abs(sq[j] - x) == 1)
          ep = 1;
      }
      if (!ep) add(i, two);
      continue;
    }
    if (kind == KING || kind == KNIGHT) {
      // Kings and knights move the same way backwards, so the move tables serve here. Only empty
      // origins count, and no captured man is ever put back.
      for (Bits b = (kind == KING ? g.king[x] : g.knight[x]) & ~all; b; b &= b - 1)
        add(i, __builtin_ctzll(b));
      continue;
    }
    int first = kind == BISHOP ? 4 : 0, last = kind == ROOK ? 4 : 8;
    for (int d = first; d < last; d++) {
      for (int k = 0; k < g.rayLength[d][x]; k++) {
        int from = g.rays[d][x][k];
        if (all & Bit(from)) break;
        add(i, from);
      }
    }
  }
  return n;
}

} // namespace tbgen
