/*
 * Fills the key tables from a fixed-seed generator and computes a position's key by XORing the
 * entries that match its board, side to move, castling rights and en-passant square. InitHashKeys
 * must run before any key is computed. MakeMove updates keys incrementally from the same tables,
 * so both must index them alike. The shuffle table and its last output are shared static state, so
 * only one random stream can run at a time.
 */
#include "board/hash_keys.h"

#include <cstdint>

HashKey PieceKeys[13][64];
HashKey WhiteToMoveKey;
HashKey BlackToMoveKey;
HashKey CastleKeys[16];
HashKey EpKeys[64];
HashKey StageKeys[4];

namespace {

// Park-Miller minimal standard generator with a 32-entry Bays-Durham shuffle.
constexpr int32_t Modulus = 2147483647;
constexpr int32_t Multiplier = 16807;
constexpr int32_t SchrageQ = 127773; // Modulus / Multiplier
constexpr int32_t SchrageR = 2836;   // Modulus % Multiplier
constexpr int ShuffleSize = 32;
constexpr int32_t ShuffleDivisor = 1 + (Modulus - 1) / ShuffleSize;
constexpr double LargestUniform = 1.0 - 1.2e-7;

int32_t ShuffleTable[ShuffleSize];
int32_t ShuffleOutput;

// Computes Multiplier * x % Modulus without leaving 32 bits. For x = 127774, k is 1 and the result
// is 16807 - 2836 = 13971. Zero would map to itself forever, so seeds must be positive.
int32_t NextSeed(int32_t x) {
  const int32_t k = x / SchrageQ;
  x = Multiplier * (x - k * SchrageQ) - SchrageR * k;
  if (x < 0) x += Modulus;
  return x;
}

// The fixed seed that makes every initialisation draw the same keys.
constexpr int32_t KeySeed = static_cast<int32_t>(0x99E703B5u);

HashKey DrawKey(int32_t& seed) {
  HashKey key;
  for (int i = 0; i < 32; ++i) {
    key.lo |= static_cast<uint32_t>(RandomBit(seed)) << i;
    key.hi |= static_cast<uint32_t>(RandomBit(seed)) << i;
  }
  return key;
}

} // namespace

double RandomUniform(int32_t& seed) {
  // A seed of zero or below restarts the shuffle. On the very first call a positive seed also
  // lands here and is replaced by 1.
  if (seed <= 0 || ShuffleOutput == 0) {
    const int64_t negated = -static_cast<int64_t>(seed);
    seed = negated < 1 ? 1 : static_cast<int32_t>(negated);
    // Of these 40 draws the first 8 are discarded; the rest fill the table from slot 31 down to 0.
    for (int j = ShuffleSize + 7; j >= 0; --j) {
      seed = NextSeed(seed);
      if (j < ShuffleSize) ShuffleTable[j] = seed;
    }
    ShuffleOutput = ShuffleTable[0];
  }
  seed = NextSeed(seed);
  // The previous output picks the slot: the divisor is 67108864, so j stays within 0 to 31.
  const int j = ShuffleOutput / ShuffleDivisor;
  ShuffleOutput = ShuffleTable[j];
  ShuffleTable[j] = seed;
  const double value = ShuffleOutput * (1.0 / Modulus);
  return value > LargestUniform ? LargestUniform : value;
}

int RandomBit(int32_t& seed) {
  return RandomUniform(seed) > 0.5 ? 1 : 0;
}

void InitHashKeys() {
  // KeySeed is negative as an int32_t, so the generator restarts whatever was drawn before.
  // Reordering the draws below changes the keys.
  int32_t seed = KeySeed;
  for (HashKey& key : PieceKeys[0]) key = HashKey{};
  for (int code = 1; code <= 12; ++code)
    for (HashKey& key : PieceKeys[code]) key = DrawKey(seed);
  // Bits are ORed in, so a repeated initialisation must start from zero.
  WhiteToMoveKey = BlackToMoveKey = HashKey{};
  for (int i = 0; i < 32; ++i) {
    WhiteToMoveKey.lo |= static_cast<uint32_t>(RandomBit(seed)) << i;
    WhiteToMoveKey.hi |= static_cast<uint32_t>(RandomBit(seed)) << i;
    BlackToMoveKey.lo |= static_cast<uint32_t>(RandomBit(seed)) << i;
    BlackToMoveKey.hi |= static_cast<uint32_t>(RandomBit(seed)) << i;
  }
  for (HashKey& key : CastleKeys) key = DrawKey(seed);
  for (HashKey& key : EpKeys) key = DrawKey(seed);
  for (HashKey& key : StageKeys) key = DrawKey(seed);
}

HashKey ComputeHashKey(Position& pos) {
  pos.pieceCount[BLACK] = pos.pieceCount[WHITE] = 0;
  pos.material = 0;
  for (auto& lists : pos.pieceLists)
    for (PieceList& list : lists) list.count = 0;
  HashKey key;
  for (int sq = 0; sq < 64; ++sq) {
    const int v = pos.board[sq].kind;
    const int d = pos.board[sq].side;
    // White codes lie six above black ones: a rook is 4 for black, 10 for white.
    key ^= PieceKeys[d > 0 ? v + 6 : v][sq];
    if (d == pos.sideToMove)
      pos.material += PieceValue[v];
    else
      pos.material -= PieceValue[v];
    if (v > PAWN) pos.pieceCount[d] += 1;
    if (d != NO_SIDE) {
      PieceList& list = pos.pieceLists[d][v];
      // Slot 0 stays unused; MakeMove's Slot returns 0 for "not found".
      list.squares[++list.count] = static_cast<int8_t>(sq);
    }
  }
  key ^= pos.sideToMove ? WhiteToMoveKey : BlackToMoveKey;
  key ^= CastleKeys[pos.castling];
  // Square 0 stands for no en-passant square, and its key is still XORed in, as MakeMove's updates
  // expect.
  key ^= EpKeys[pos.epSquare];
  return key;
}
