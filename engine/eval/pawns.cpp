// Pawn structure: the pawns' square values, doubled, backward, isolated and
// passed pawns, duos, open files, outposts and the shelter of each wing.
// Both colours run through the same code in ranks counted from their own side.
#include "eval/pawns.h"

#include <bit>

#include "board/geometry.h"
#include "eval/game_stage.h"
#include "eval/weight_sets.h"

namespace {

// Board square of the given file on `side`'s relative rank (0 = its first rank).
constexpr int RelativeSquare(int side, int relRank, int file) {
  return (side == WHITE ? relRank : 7 - relRank) * 8 + file;
}
constexpr int RelativeRank(int side, int square) {
  return side == WHITE ? RankOf(square) : 7 - RankOf(square);
}

bool PawnOn(const Position& pos, int square, int side) {
  return pos.board[square].kind == PAWN && pos.board[square].side == side;
}

// Square sets that the pawn terms test against the pawns of a side, instead
// of walking the other pawns' list once per pawn.
struct PawnSpans {
  uint64_t adjacentFiles[8];
  uint64_t upToRank[2][8]; // a side's relative ranks 0..r
};

constexpr PawnSpans BuildPawnSpans() {
  PawnSpans t{};
  for (int f = 0; f < 8; ++f) {
    if (f > 0) t.adjacentFiles[f] |= FileA << (f - 1);
    if (f < 7) t.adjacentFiles[f] |= FileA << (f + 1);
  }
  for (int side = BLACK; side <= WHITE; ++side)
    for (int r = 0; r < 8; ++r)
      for (int rr = 0; rr <= r; ++rr)
        t.upToRank[side][r] |= uint64_t{0xFF} << (8 * (side == WHITE ? rr : 7 - rr));
  return t;
}

constexpr PawnSpans Spans = BuildPawnSpans();

constexpr bool Has(uint64_t set, int square) {
  return (set >> square) & 1;
}

// Running pawn score from White's view, with each side's share traced.
template <bool Traced> struct PawnSum {
  int s = 0;
  EvalTrace* trace;

  // `value` is from `side`'s view.
  void Add(int side, EvalTerm term, int value) {
    s += side == WHITE ? value : -value;
    if constexpr (Traced) TraceAdd(trace, term, side, value);
  }
};

struct Shelter {
  int file;
  int weight;
};

// Weight of the missing pawns of one wing in front of `side`'s king.
int ShelterHoles(const Position& pos, int side, const Shelter (&shelter)[3]) {
  int holes = 0;
  for (const Shelter& pawn : shelter) {
    if (PawnOn(pos, RelativeSquare(side, 1, pawn.file), side)) continue;
    holes += pawn.weight;
    if (!PawnOn(pos, RelativeSquare(side, 2, pawn.file), side)) holes += pawn.weight / 2;
  }
  return holes;
}

struct SideFacts {
  int kingsideWeakness = 0;
  int queensideWeakness = 0;
  int passed = 0;
  int outposts = 0;
};

// Doubled (counted once for each earlier pawn of the file in the list),
// backward and isolated: the faults of `side`'s pawn on `sq`, each also one
// unit of weakness of its wing. `own` and `theirs` are the two sides' pawns and
// `earlier` the own pawns already visited. A pawn with a neighbour level or
// behind it is supported, so its file counts as closed for the enemy.
// Inlined by force: with one instance per weight set the compiler would no
// longer inline it on its own, and it runs for every pawn of every miss.
template <const EvalWeights& W, bool Traced>
[[gnu::always_inline]] inline void PawnFaults(int side, int sq, uint64_t own, uint64_t theirs,
                                              uint64_t earlier, PawnSum<Traced>& sum, int& weakness,
                                              int& enemyHalfOpen) {
  const int r = RelativeRank(side, sq);
  const int f = FileOf(sq);

  for (uint64_t doubled = earlier & (FileA << f); doubled; doubled &= doubled - 1) {
    sum.Add(side, TermPawnStructure, -W.doubledPawnPenalty);
    ++weakness;
  }
  const uint64_t beside = own & Spans.adjacentFiles[f];

  // Backward, and worse when an enemy pawn stops it or guards the square
  // in front of it.
  if (!(beside & Spans.upToRank[side][r])) {
    sum.Add(side, TermPawnStructure, -W.backwardPawnPenalty);
    ++weakness;
    const int ahead = side == WHITE ? 8 : -8;
    const bool watched = r < 6 && ((f > 0 && Has(theirs, sq + 2 * ahead - 1)) ||
                                   (f < 7 && Has(theirs, sq + 2 * ahead + 1)));
    if (watched || Has(theirs, sq + ahead)) {
      sum.Add(side, TermPawnStructure, -W.backwardPawnPressure);
      ++weakness;
    }
  } else {
    enemyHalfOpen &= ~(1 << f);
  }

  if (!beside) {
    sum.Add(side, TermPawnStructure, -W.isolatedPawnPenalty);
    ++weakness;
  }
}

// No enemy pawn ahead of `side`'s pawn on `sq`, on its file or a neighbour.
bool IsPassed(int side, int sq, uint64_t theirs) {
  const uint64_t files = Spans.adjacentFiles[FileOf(sq)] | (FileA << FileOf(sq));
  return !(theirs & files & ~Spans.upToRank[side][RelativeRank(side, sq)]);
}

// A passed pawn's worth grows with its rank and the stage (0 opening .. 3
// endgame). Before the endgame it is worth more guarded by an own pawn; from
// stage 2 on it earns a bonus beside an earlier passer on the sixth or seventh
// rank (`connected`: the files of those seen so far).
template <const EvalWeights& W, bool Traced>
void PassedPawnTerms(const Position& pos, int side, int stage, int sq, PawnSum<Traced>& sum,
                     int& connected) {
  const int r = RelativeRank(side, sq);
  const int f = FileOf(sq);
  sum.Add(side, TermPassedPawns, (r - 1) * stage * W.passedPawnUnit);
  if (stage < 3 && ((f < 7 && PawnOn(pos, RelativeSquare(side, r - 1, f + 1), side)) ||
                    (f > 0 && PawnOn(pos, RelativeSquare(side, r - 1, f - 1), side))))
    sum.Add(side, TermPassedPawns, (3 - stage) * (r - 1) * W.passedPawnUnit);
  if (stage > 1 && r > 4) {
    const int besideBits = (f > 0 ? 1 << (f - 1) : 0) | (f < 7 ? 1 << (f + 1) : 0);
    if (connected & besideBits)
      sum.Add(side, TermPassedPawns, (stage - 1) * W.connectedPassersBonus);
    connected |= 1 << f;
  }
}

// Bit k: `side`'s outpost square k is free of pawns, guarded by an own pawn
// and beyond the reach of every enemy pawn.
int Outposts(int side, uint64_t own, uint64_t theirs) {
  const uint64_t guarded = PawnAttacks(own, side);
  // An enemy pawn can still chase a man away from the squares beside its
  // file that lie nearer our side than itself.
  uint64_t chased = ((theirs & ~FileA) >> 1) | ((theirs & ~FileH) << 1);
  if (side == WHITE) {
    chased >>= 8;
    chased |= chased >> 8;
    chased |= chased >> 16;
    chased |= chased >> 32;
  } else {
    chased <<= 8;
    chased |= chased << 8;
    chased |= chased << 16;
    chased |= chased << 32;
  }
  const uint64_t outposts = guarded & ~(own | theirs) & ~chased;
  const int(&squares)[8] = side == WHITE ? OutpostSquaresWhite : OutpostSquaresBlack;
  int found = 0;
  for (int k = 0; k < 8; ++k) found |= static_cast<int>((outposts >> squares[k]) & 1) << k;
  return found;
}

// The terms of `side`'s pawns. Clears the files they stand on in `open` and in
// their own half-open mask, and the files of their supported pawns in the
// enemy's half-open mask.
template <const EvalWeights& W, bool Traced>
void SidePawns(const EvalContext& eval, const Position& pos, int side, PawnSum<Traced>& sum,
               SideFacts& facts, int& open, int& ownHalfOpen, int& enemyHalfOpen) {
  const int stage = eval.gameStage;
  const int(&pst)[7][64] = SidePst<W>(eval, side);
  const PieceList& list = pos.pieceLists[side][PAWN];
  const uint64_t own = PawnSet(pos, side);
  const uint64_t theirs = PawnSet(pos, side ^ 1);
  uint64_t earlier = 0;
  int connected = 0;

  for (int i = 1; i <= list.count; ++i) {
    const int sq = list.squares[i];
    const int f = FileOf(sq);
    const int fileBit = 1 << f;
    int& weakness = f >= 4 ? facts.kingsideWeakness : facts.queensideWeakness;

    // The square's value, the files it closes, a duo with the pawn to its right.
    sum.Add(side, TermPawnStructure, pst[PAWN][sq]);
    open &= ~fileBit;
    ownHalfOpen &= ~fileBit;
    if (f < 7 && Has(own, sq + 1)) sum.Add(side, TermPawnStructure, W.pawnDuoBonus);

    PawnFaults<W>(side, sq, own, theirs, earlier, sum, weakness, enemyHalfOpen);
    earlier |= uint64_t{1} << sq;

    if (!IsPassed(side, sq, theirs)) continue;
    facts.passed |= fileBit;
    PassedPawnTerms<W>(pos, side, stage, sq, sum, connected);
  }

  facts.outposts = Outposts(side, own, theirs);

  // Before the endgame the missing shelter pawns weaken their wing too.
  if (stage < 3) {
    const Shelter kingside[3] = {{5, W.shelterPawnF}, {6, W.shelterPawnG}, {7, W.shelterPawnH}};
    const Shelter queenside[3] = {{0, W.shelterPawnA}, {2, W.shelterPawnC}, {1, W.shelterPawnB}};
    facts.kingsideWeakness += ShelterHoles(pos, side, kingside);
    facts.queensideWeakness += ShelterHoles(pos, side, queenside);
  }
}

} // namespace

template <const EvalWeights& W, bool Traced>
int EvaluatePawns(const EvalContext& eval, const Position& pos, PawnHashEntry& entry,
                  EvalTrace* trace) {
  PawnSum<Traced> sum{0, trace};
  SideFacts white;
  SideFacts black;
  int open = 0xFF;
  int whiteHalfOpen = 0xFF;
  int blackHalfOpen = 0xFF;
  SidePawns<W>(eval, pos, WHITE, sum, white, open, whiteHalfOpen, blackHalfOpen);
  SidePawns<W>(eval, pos, BLACK, sum, black, open, blackHalfOpen, whiteHalfOpen);

  entry.score = static_cast<int16_t>(sum.s);
  entry.whiteOutposts = static_cast<uint8_t>(white.outposts);
  entry.blackOutposts = static_cast<uint8_t>(black.outposts);
  entry.whiteKingsideWeakness = static_cast<uint8_t>(white.kingsideWeakness);
  entry.whiteQueensideWeakness = static_cast<uint8_t>(white.queensideWeakness);
  entry.blackKingsideWeakness = static_cast<uint8_t>(black.kingsideWeakness);
  entry.blackQueensideWeakness = static_cast<uint8_t>(black.queensideWeakness);
  entry.openFiles = static_cast<uint8_t>(open);
  entry.whiteHalfOpen = static_cast<uint8_t>(whiteHalfOpen);
  entry.blackHalfOpen = static_cast<uint8_t>(blackHalfOpen);
  entry.whitePassed = static_cast<uint8_t>(white.passed);
  entry.blackPassed = static_cast<uint8_t>(black.passed);
  return sum.s;
}

namespace {

// `side`'s passed pawns against the enemy king, from `side`'s view.
template <const EvalWeights& W>
int PassersAgainstKing(const Position& pos, int side, int passedFiles, int stage) {
  const int enemy = side ^ 1;
  const int enemyKing = KingSquare(pos, enemy);
  const int kingFile = FileOf(enemyKing);
  const bool loneKing = pos.pieceCount[enemy] == 1;
  int value = 0;
  // Only the files with a passer are visited, lowest first.
  for (unsigned files = unsigned(passedFiles) & 0xFF; files; files &= files - 1) {
    const int f = std::countr_zero(files);
    // The most advanced own pawn of the file.
    int r = 6;
    while (r > 1 && !PawnOn(pos, RelativeSquare(side, r, f), side)) --r;
    if (kingFile > f + 3 || kingFile < f - 3) value += ((r - 1) * stage * W.passedPawnUnit) / 2;
    if (loneKing) {
      const int d = Distance[enemyKing][RelativeSquare(side, 7, f)];
      if (7 - r < d + 2) value += 2 * (r - 1) * stage * W.passedPawnUnit;
    }
  }
  return value;
}

} // namespace

template <const EvalWeights& W, bool Traced>
int PassedPawnsWithKings(const EvalContext& eval, const Position& pos, const PawnHashEntry& entry,
                         EvalTrace* trace) {
  // Most structures have no passer, and the calls are then skipped.
  const int white = entry.whitePassed == 0
                        ? 0
                        : PassersAgainstKing<W>(pos, WHITE, entry.whitePassed, eval.gameStage);
  const int black = entry.blackPassed == 0
                        ? 0
                        : PassersAgainstKing<W>(pos, BLACK, entry.blackPassed, eval.gameStage);
  if constexpr (Traced) {
    TraceAdd(trace, TermPassedKings, WHITE, white);
    TraceAdd(trace, TermPassedKings, BLACK, black);
  }
  return white - black;
}

#define KORVANE_PAWN_TERMS(W, Traced)                                                              \
  template int EvaluatePawns<W, Traced>(const EvalContext&, const Position&, PawnHashEntry&,       \
                                        EvalTrace*);                                               \
  template int PassedPawnsWithKings<W, Traced>(const EvalContext&, const Position&,                \
                                               const PawnHashEntry&, EvalTrace*);
KORVANE_EVAL_INSTANCES(KORVANE_PAWN_TERMS)
