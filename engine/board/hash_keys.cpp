#include "board/hash_keys.h"

#include <cstdint>
#include <utility>

namespace {

// The fixed seed that makes every build draw the same keys.
constexpr int32_t KeySeed = static_cast<int32_t>(0x99E703B5u);

constexpr HashKey DrawKey(RandomState& r) {
  HashKey key;
  for (int i = 0; i < 32; ++i) {
    key.lo |= static_cast<uint32_t>(RandomBit(r)) << i;
    key.hi |= static_cast<uint32_t>(RandomBit(r)) << i;
  }
  return key;
}

// Keys drawn in a row and the generator as it is after them. The tables are
// drawn in runs of at most 64 keys, each its own constant, so that no single
// evaluation comes near a compiler's step limit.
template <int N> struct KeyRun {
  HashKey keys[N];
  RandomState next;
};

template <int N> constexpr KeyRun<N> DrawRun(RandomState r) {
  KeyRun<N> run{};
  for (HashKey& key : run.keys) key = DrawKey(r);
  run.next = r;
  return run;
}

// The two side keys are drawn bit by bit in step with each other.
constexpr KeyRun<2> DrawSideKeys(RandomState r) {
  KeyRun<2> run{};
  for (int i = 0; i < 32; ++i)
    for (HashKey& key : run.keys) {
      key.lo |= static_cast<uint32_t>(RandomBit(r)) << i;
      key.hi |= static_cast<uint32_t>(RandomBit(r)) << i;
    }
  run.next = r;
  return run;
}

template <int Code> constexpr KeyRun<64> PieceRun = DrawRun<64>(PieceRun<Code - 1>.next);
template <> constexpr KeyRun<64> PieceRun<1> = DrawRun<64>(RandomState{KeySeed});
constexpr KeyRun<2> SideRun = DrawSideKeys(PieceRun<12>.next);
constexpr KeyRun<16> CastleRun = DrawRun<16>(SideRun.next);
constexpr KeyRun<64> EpRun = DrawRun<64>(CastleRun.next);
constexpr KeyRun<4> StageRun = DrawRun<4>(EpRun.next);

template <int... Codes>
constexpr HashKeyTables BuildHashKeys(std::integer_sequence<int, Codes...>) {
  HashKeyTables t{};
  const KeyRun<64>* pieceRuns[] = {&PieceRun<Codes + 1>...};
  for (int code = 1; code <= 12; ++code)
    for (int sq = 0; sq < 64; ++sq) t.pieces[code][sq] = pieceRuns[code - 1]->keys[sq];
  t.whiteToMove = SideRun.keys[0];
  t.blackToMove = SideRun.keys[1];
  for (int i = 0; i < 16; ++i) t.castle[i] = CastleRun.keys[i];
  for (int i = 0; i < 64; ++i) t.ep[i] = EpRun.keys[i];
  for (int i = 0; i < 4; ++i) t.stage[i] = StageRun.keys[i];
  return t;
}

} // namespace

constexpr HashKeyTables HashKeys = BuildHashKeys(std::make_integer_sequence<int, 12>{});

HashKey ComputeHashKey(Position& pos) {
  pos.pieceCount[BLACK] = pos.pieceCount[WHITE] = 0;
  pos.material = 0;
  for (auto& lists : pos.pieceLists)
    for (PieceList& list : lists) list.count = 0;
  HashKey key, pawnKey;
  pos.men = pos.whiteMen = pos.pawns = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const int v = pos.board[sq].kind;
    const int d = pos.board[sq].side;
    if (v != EMPTY) pos.men |= uint64_t{1} << sq;
    if (d == WHITE) pos.whiteMen |= uint64_t{1} << sq;
    if (v == PAWN) pos.pawns |= uint64_t{1} << sq;
    key ^= PieceKeys[d > 0 ? v + 6 : v][sq];
    if (d == pos.sideToMove)
      pos.material += PieceValue[v];
    else
      pos.material -= PieceValue[v];
    if (v > PAWN) pos.pieceCount[d] += 1;
    if (v == PAWN) pawnKey ^= PieceKeys[d > 0 ? v + 6 : v][sq];
    if (d != NO_SIDE) {
      PieceList& list = pos.pieceLists[d][v];
      list.squares[++list.count] = static_cast<int8_t>(sq);
    }
  }
  key ^= pos.sideToMove ? WhiteToMoveKey : BlackToMoveKey;
  key ^= CastleKeys[pos.castling];
  key ^= EpKeys[pos.epSquare];
  pos.pawnKey = pawnKey;
  return key;
}
