// Zobrist key tables, drawn at compile time by a fixed-seed generator, and the
// key computed from scratch.
#pragma once

#include <cstdint>

#include "board/position.h"

// Park-Miller minimal standard generator with a 32-entry Bays-Durham shuffle.
// A state whose seed is not positive, or that has not drawn yet, starts afresh
// from the seed's magnitude.
struct RandomState {
  int32_t seed = 0;
  int32_t shuffle[32] = {};
  int32_t output = 0;
};

namespace key_detail {
constexpr int32_t Modulus = 2147483647;
constexpr int32_t Multiplier = 16807;
constexpr int32_t SchrageQ = 127773; // Modulus / Multiplier
constexpr int32_t SchrageR = 2836;   // Modulus % Multiplier
constexpr int ShuffleSize = 32;
constexpr int32_t ShuffleDivisor = 1 + (Modulus - 1) / ShuffleSize;
constexpr double LargestUniform = 1.0 - 1.2e-7;

constexpr int32_t NextSeed(int32_t x) {
  const int32_t k = x / SchrageQ;
  x = Multiplier * (x - k * SchrageQ) - SchrageR * k;
  if (x < 0) x += Modulus;
  return x;
}
} // namespace key_detail

// Advances the state and returns its next output, in 1..Modulus-1.
constexpr int32_t RandomNext(RandomState& r) {
  using namespace key_detail;
  if (r.seed <= 0 || r.output == 0) {
    const int64_t negated = -static_cast<int64_t>(r.seed);
    r.seed = negated < 1 ? 1 : static_cast<int32_t>(negated);
    for (int j = ShuffleSize + 7; j >= 0; --j) {
      r.seed = NextSeed(r.seed);
      if (j < ShuffleSize) r.shuffle[j] = r.seed;
    }
    r.output = r.shuffle[0];
  }
  r.seed = NextSeed(r.seed);
  const int j = r.output / ShuffleDivisor;
  r.output = r.shuffle[j];
  r.shuffle[j] = r.seed;
  return r.output;
}

// A uniform deviate in (0, 1).
constexpr double RandomUniform(RandomState& r) {
  const double value = RandomNext(r) * (1.0 / key_detail::Modulus);
  return value > key_detail::LargestUniform ? key_detail::LargestUniform : value;
}

// Whether the uniform deviate exceeds one half, decided on the integer output
// (the same bit: output / Modulus > 0.5 exactly when output > Modulus / 2).
constexpr int RandomBit(RandomState& r) {
  return RandomNext(r) > key_detail::Modulus / 2 ? 1 : 0;
}

struct HashKeyTables {
  HashKey pieces[13][64]; // by piece code; code 0 (empty) is all zero
  HashKey whiteToMove;
  HashKey blackToMove;
  HashKey castle[16];
  HashKey ep[64];
  HashKey stage[4];
};

// Drawn when the engine is built, in one constant: piece codes 1..12, the side
// keys, castling, en passant, stages.
extern const HashKeyTables HashKeys;
inline constexpr const HashKey (&PieceKeys)[13][64] = HashKeys.pieces;
inline constexpr const HashKey& WhiteToMoveKey = HashKeys.whiteToMove;
inline constexpr const HashKey& BlackToMoveKey = HashKeys.blackToMove;
inline constexpr const HashKey (&CastleKeys)[16] = HashKeys.castle;
inline constexpr const HashKey (&EpKeys)[64] = HashKeys.ep;
inline constexpr const HashKey (&StageKeys)[4] = HashKeys.stage;

// Also rebuilds pieceLists, pieceCount, material, pawnKey and the occupied
// squares; the caller stores the key.
HashKey ComputeHashKey(Position& pos);
