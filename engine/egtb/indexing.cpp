#include "egtb/indexing.h"

#include <utility>

#include "egtb/index_tables.h"
#include "egtb/tables.h"

namespace {

constexpr int KindOfLetter(char c) {
  return c == 'q' ? QUEEN : c == 'r' ? ROOK : c == 'b' ? BISHOP : c == 'n' ? KNIGHT : PAWN;
}

constexpr uint32_t Choose(uint32_t n, int r) {
  uint32_t result = 1;
  for (int i = 0; i < r; ++i) result = result * (n - i) / (i + 1);
  return result;
}

constexpr TbHalfScheme MakeScheme(const char* name, int s) {
  TbHalfScheme h{};
  int8_t kinds[2][3] = {};
  int8_t counts[2] = {};
  int side = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p == 'k') {
      side = 1;
      continue;
    }
    kinds[side][counts[side]++] = int8_t(KindOfLetter(*p));
  }
  int pawnsOf[2] = {};
  for (int x = 0; x < 2; ++x)
    for (int i = 0; i < counts[x]; ++i) pawnsOf[x] += kinds[x][i] == PAWN;

  h.side = int8_t(s);
  h.pawns = pawnsOf[0] + pawnsOf[1] > 0;
  h.moverCount = counts[s];
  h.otherCount = counts[s ^ 1];
  for (int i = 0; i < 3; ++i) {
    h.moverKinds[i] = kinds[s][i];
    h.otherKinds[i] = kinds[s ^ 1][i];
  }

  // The group, and the other side's men left free.
  int freeCount = h.otherCount;
  h.groupIsMover = h.moverCount > 0;
  if (h.groupIsMover) {
    h.groupCount = h.moverCount;
    for (int i = 0; i < h.groupCount; ++i) h.groupTypes[i] = h.moverKinds[i];
  } else {
    h.groupCount = int8_t(pawnsOf[s ^ 1]); // pawns come last in name order
    freeCount -= h.groupCount;
  }
  bool groupPawn = false;
  for (int i = 0; i < h.groupCount; ++i) groupPawn |= h.groupTypes[i] <= PAWN;
  h.groupTurned = h.pawns && s == 1 && groupPawn;
  for (int i = 0; i + 1 < h.groupCount; ++i)
    if (h.groupTypes[i] == h.groupTypes[i + 1]) {
      if (h.runSize == 0) h.runStart = int8_t(i);
      h.runSize = int8_t(h.runSize == 0 ? 2 : 3);
    }
  if (h.groupCount > 0)
    h.groupKey =
        int16_t(TbGroupKey(h.groupCount, h.groupTypes[0], h.groupTypes[1], h.groupTypes[2]));

  // Free runs in name order.
  for (int i = 0; i < freeCount;) {
    int j = i;
    while (j < freeCount && h.otherKinds[j] == h.otherKinds[i]) ++j;
    h.runKind[h.runCount] = h.otherKinds[i];
    h.runFirst[h.runCount] = int8_t(i);
    h.runLength[h.runCount] = int8_t(j - i);
    ++h.runCount;
    i = j;
  }
  // Placement: pawns and single pieces in name order, then runs of several pieces.
  int placed = 0;
  for (int r = 0; r < h.runCount; ++r)
    if (h.runLength[r] == 1 || h.runKind[r] == PAWN) h.placementOrder[placed++] = int8_t(r);
  for (int r = 0; r < h.runCount; ++r)
    if (h.runLength[r] > 1 && h.runKind[r] != PAWN) h.placementOrder[placed++] = int8_t(r);

  int totalPawns = pawnsOf[0] + pawnsOf[1];
  // Kings, the mover's men and every pawn of the other side come before any
  // free piece.
  int earlier = 2 + h.moverCount + pawnsOf[s ^ 1];
  h.freeRadix = 1;
  for (int p = 0; p < h.runCount; ++p) {
    int r = h.placementOrder[p];
    if (h.runKind[r] == PAWN) {
      h.runRadix[r] = Choose(48 - (totalPawns - h.runLength[r]), h.runLength[r]);
    } else {
      h.runRadix[r] = Choose(64 - earlier, h.runLength[r]);
      earlier += h.runLength[r];
    }
    h.freeRadix *= h.runRadix[r];
  }

  if (pawnsOf[0] > 0 && pawnsOf[1] > 0)
    h.epKind = int8_t(counts[0] == 1 ? 1 : pawnsOf[0] == 2 ? 2 : 3);
  return h;
}

constexpr std::array<std::array<TbHalfScheme, 2>, TbTableCount + 1> MakeSchemes() {
  std::array<std::array<TbHalfScheme, 2>, TbTableCount + 1> schemes{};
  for (int t = 1; t <= TbTableCount; ++t)
    for (int s = 0; s < 2; ++s) schemes[t][s] = MakeScheme(TbTableNames[t].text, s);
  return schemes;
}
constexpr auto Schemes = MakeSchemes();

static_assert(Schemes[119][1].runRadix[0] == 1830 && Schemes[119][1].runRadix[1] == 62,
              "kbbnk with the bare king to move: bishops C(61, 2), the knight placed first");
static_assert(Schemes[36][1].runRadix[0] == 1081, "kppkp, second side to move: pp C(47, 2)");

// The men of a record in name order (strongest first); slot order is free.
inline void NameOrder(const TbSideRecord& record, int count, int* squares) {
  int kinds[3];
  for (int i = 0; i < count; ++i) {
    int k = record.kinds[i + 1], x = record.squares[i + 1], j = i;
    for (; j > 0 && kinds[j - 1] < k; --j) {
      kinds[j] = kinds[j - 1];
      squares[j] = squares[j - 1];
    }
    kinds[j] = k;
    squares[j] = x;
  }
}

inline uint32_t Combination(int* v, int r) {
  if (r == 1) return uint32_t(v[0]);
  if (v[0] > v[1]) std::swap(v[0], v[1]);
  if (r == 2) return uint32_t(v[0] + v[1] * (v[1] - 1) / 2);
  if (v[1] > v[2]) std::swap(v[1], v[2]);
  if (v[0] > v[1]) std::swap(v[0], v[1]);
  return uint32_t(v[0] + v[1] * (v[1] - 1) / 2 + v[2] * (v[2] - 1) * (v[2] - 2) / 6);
}

inline int CountBelow(const int* squares, int n, int x) {
  int below = 0;
  for (int i = 0; i < n; ++i) below += squares[i] < x;
  return below;
}

// A man's ordinal among the squares its placement type t allows with the
// other king on k2 and the own king on k1, and the number of those squares;
// false when the man's square is not allowed.
inline bool Ordinal(int t, int k1, int k2, int x, int& ordinal, uint32_t& allowed) {
  const uint8_t* row = TheTables.index.placementTable[t] + k2 * 64;
  if (row[x] == TbNotPlaced) return false;
  bool kingAllowed = row[k1] != TbNotPlaced;
  ordinal = row[x] - (kingAllowed && k1 < x);
  allowed = TheTables.index.placementCount[t][k2] - kingAllowed;
  return true;
}

// The number of a group on the king pair numbered kp (kings k1, k2 and the
// men's squares in the group frame): its offset, then the run of equal men as
// the leading digit and the single men in name order.
inline uint32_t GroupNumber(const TbHalfScheme& h, int variant, int kp, int k1, int k2,
                            const int* squares) {
  int ordinals[3];
  uint32_t allowed[3];
  for (int i = 0; i < h.groupCount; ++i)
    if (!Ordinal(h.groupTypes[i], k1, k2, squares[i], ordinals[i], allowed[i])) return TbNoIndex;
  uint32_t digits = 0;
  if (h.runSize > 0) {
    int run[3];
    for (int i = 0; i < h.runSize; ++i) run[i] = ordinals[h.runStart + i];
    digits = Combination(run, h.runSize);
  }
  for (int i = 0; i < h.groupCount; ++i)
    if (h.runSize == 0 || i < h.runStart || i >= h.runStart + h.runSize)
      digits = digits * allowed[i] + uint32_t(ordinals[i]);
  return uint32_t(TheTables.index.groupOffsets[variant][h.groupKey][kp]) + digits;
}

// The en-passant index of the tables with pawns on both sides, all squares in
// the base frame; TbNoIndex when e is not a capture the mover can make (the
// position is then numbered without it).
inline uint32_t EnPassantIndex(const TbHalfScheme& h, int e, int k1, int k2,
                               const int* moverSquares, const int* otherSquares) {
  int s = h.side;
  int up = s == 0 ? 8 : -8; // the mover's pawns advance by `up`
  if (RankOf(e) != (s == 0 ? 5 : 2)) return TbNoIndex;
  int d = e - up, o = e + up;
  bool advanced = false;
  for (int i = 0; i < h.otherCount; ++i)
    advanced |= h.otherKinds[i] == PAWN && otherSquares[i] == d;
  if (!advanced) return TbNoIndex;
  // The capturer: the mover's pawn diagonally behind e, the lower one if two.
  int c = 64;
  for (int i = 0; i < h.moverCount; ++i) {
    int x = moverSquares[i];
    if (h.moverKinds[i] != PAWN) continue;
    bool fromLowerFile = x + up + 1 == e && FileOf(e) != 0;
    bool fromHigherFile = x + up - 1 == e && FileOf(e) != 7;
    if ((fromLowerFile || fromHigherFile) && x < c) c = x;
  }
  if (c == 64) return TbNoIndex;
  uint32_t f = FileOf(c) > FileOf(e) ? FileOf(e) : FileOf(e) + 6;
  int kp = KingPairPawn[k1 * 64 + k2];
  if (kp == TbNoKingPair) return TbNoIndex;
  uint32_t plain = uint32_t(TheTables.index.groupTotal[TbPawnVariant][h.groupKey]) * h.freeRadix;
  const int fixed[6] = {o, d, e, c, k1, k2};
  switch (h.epKind) {
  case 1:
    return plain + 14 * uint32_t(kp) + f;
  case 2: {
    // The first side's pawn that is neither the capturer (s = 0) nor the one
    // that has just advanced (s = 1).
    const int* pawns = s == 0 ? moverSquares : otherSquares;
    int x = pawns[0] == (s == 0 ? c : d) ? pawns[1] : pawns[0];
    return plain + 616 * uint32_t(kp) + 14 * uint32_t(x - 8 - CountBelow(fixed, 4, x)) + f;
  }
  default:
    if (s == 0) {
      int ordinal;
      uint32_t allowed;
      int t = h.moverKinds[0];
      if (!Ordinal(t, k1, k2, moverSquares[0], ordinal, allowed)) return TbNoIndex;
      uint32_t g1 =
          uint32_t(TheTables.index.groupOffsets[TbPawnVariant][TbGroupKey(1, t)][kp] + ordinal);
      return plain + 14 * g1 + f;
    } else {
      int x = otherSquares[0];
      return plain + 14 * (58 * uint32_t(kp) + uint32_t(x - CountBelow(fixed, 6, x))) + f;
    }
  }
}

} // namespace

const std::array<std::array<TbHalfScheme, 2>, TbTableCount + 1> TbHalfSchemes = Schemes;

uint32_t TbComputeIndex(const TbHalfScheme& h, const TbSideRecord& first,
                        const TbSideRecord& second, int epSquare, int mirror) {
  const TbSideRecord& mover = h.side == 0 ? first : second;
  const TbSideRecord& other = h.side == 0 ? second : first;
  int moverSq[3], otherSq[3], groupSq[3];
  NameOrder(mover, h.moverCount, moverSq);
  NameOrder(other, h.otherCount, otherSq);
  int k1 = mover.squares[0], k2 = other.squares[0];
  // The group is the mover's men, or the other side's pawns (last in name order).
  const int* group = h.groupIsMover ? moverSq : otherSq + (h.otherCount - h.groupCount);
  int gk1, gk2, variant, m = 0;
  if (!h.pawns) {
    // Without pawns the board's eight symmetries apply: bring the mover's
    // king into a1-d4, then below the diagonal (and the other king too when
    // the mover's stands on it).
    variant = TbPawnless;
    m = QuadrantMask[k1];
    k1 ^= m;
    k2 ^= m;
    bool transpose = !(TbInTriangle(k1) && (!TbOnDiagonal(k1) || TbBelowDiagonal(k2)));
    auto frame = [&](int x) { return transpose ? TransposeTable[x ^ m] : x ^ m; };
    for (int i = 0; i < h.moverCount; ++i) moverSq[i] = frame(moverSq[i]);
    for (int i = 0; i < h.otherCount; ++i) otherSq[i] = frame(otherSq[i]);
    if (transpose) {
      k1 = TransposeTable[k1];
      k2 = TransposeTable[k2];
    }
    gk1 = k1;
    gk2 = k2;
    for (int i = 0; i < h.groupCount; ++i) groupSq[i] = group[i];
  } else {
    // With pawns only the mirror between the wings applies, and the board is
    // turned so that the first side's pawns go up; the group is numbered with
    // its own pawns going up.
    variant = TbPawnVariant;
    m = FileMirrorMask[k1] ^ (mirror ? 56 : 0);
    int g = h.groupTurned ? m ^ 56 : m;
    gk1 = k1 ^ g;
    gk2 = k2 ^ g;
    for (int i = 0; i < h.groupCount; ++i) groupSq[i] = group[i] ^ g;
    k1 ^= m;
    k2 ^= m;
    for (int i = 0; i < h.moverCount; ++i) moverSq[i] ^= m;
    for (int i = 0; i < h.otherCount; ++i) otherSq[i] ^= m;
  }

  if (h.epKind != 0 && epSquare >= 0 && epSquare < TbNoEpSquare) {
    uint32_t index = EnPassantIndex(h, epSquare ^ m, k1, k2, moverSq, otherSq);
    if (index != TbNoIndex) return index;
  }

  int kp = (variant == TbPawnVariant ? KingPairPawn : KingPairPawnless)[gk1 * 64 + gk2];
  if (kp == TbNoKingPair) return TbNoIndex;
  uint32_t index =
      h.groupCount == 0 ? uint32_t(kp) : GroupNumber(h, variant, kp, gk1, gk2, groupSq);
  if (index == TbNoIndex) return TbNoIndex;

  // The free men, in the base frame. Kings, the mover's men and the other
  // side's pawns are placed before any free piece.
  int earlier[9] = {k1, k2};
  int placed = 2, moverPawns = 0;
  const int* moverPawn = moverSq + h.moverCount;
  for (int i = 0; i < h.moverCount; ++i) {
    earlier[placed++] = moverSq[i];
    moverPawns += h.moverKinds[i] == PAWN;
  }
  moverPawn -= moverPawns;
  for (int i = 0; i < h.otherCount; ++i)
    if (h.otherKinds[i] == PAWN) earlier[placed++] = otherSq[i];
  uint32_t digits[3];
  for (int p = 0; p < h.runCount; ++p) {
    int r = h.placementOrder[p], length = h.runLength[r];
    const int* squares = otherSq + h.runFirst[r];
    int values[3] = {};
    if (h.runKind[r] == PAWN) {
      for (int i = 0; i < length; ++i) {
        if (squares[i] < 8 || squares[i] > 55) return TbNoIndex;
        values[i] = squares[i] - 8 - CountBelow(moverPawn, moverPawns, squares[i]);
      }
    } else {
      for (int i = 0; i < length; ++i)
        values[i] = squares[i] - CountBelow(earlier, placed, squares[i]);
      for (int i = 0; i < length; ++i) earlier[placed++] = squares[i];
    }
    digits[r] = Combination(values, length);
  }
  for (int r = 0; r < h.runCount; ++r) index = index * h.runRadix[r] + digits[r];
  return index;
}

uint32_t TbPlainIndexCount(int t, int s) {
  const TbHalfScheme& h = TbHalfSchemes[t][s];
  int variant = h.pawns ? TbPawnVariant : TbPawnless;
  uint32_t group = h.groupCount == 0 ? (h.pawns ? TbPawnKingPairs : TbPawnlessKingPairs)
                                     : uint32_t(TheTables.index.groupTotal[variant][h.groupKey]);
  return group * h.freeRadix;
}

bool TbFillSideRecords(const Position& pos, TbSideRecord& white, TbSideRecord& black,
                       int signature[10]) {
  for (int side : {WHITE, BLACK}) {
    TbSideRecord& record = side == WHITE ? white : black;
    int* counts = signature + (side == WHITE ? 0 : 5);
    record = TbSideRecord{{KING, 0, 0, 0}, {KingSquare(pos, side), 0, 0, 0}};
    int slot = 1;
    for (int kind = PAWN; kind <= QUEEN; ++kind) {
      const PieceList& list = pos.pieceLists[side][kind];
      counts[kind - 1] = list.count;
      for (int i = 1; i <= list.count; ++i) {
        if (slot > 3) return false;
        record.kinds[slot] = kind;
        record.squares[slot++] = list.squares[i];
      }
    }
  }
  return true;
}
