// The position record: a mailbox board of {kind, side} pairs plus the piece
// lists, counts, material balance, hash key and occupied squares that the
// generators, make-move, search and evaluation read without scanning the
// board. A plain value type, copied whole per ply; nothing undoes a move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/move.h"

// Piece kinds.
constexpr int EMPTY = 0;
constexpr int PAWN = 1;
constexpr int KNIGHT = 2;
constexpr int BISHOP = 3;
constexpr int ROOK = 4;
constexpr int QUEEN = 5;
constexpr int KING = 6;

// Sides; the other side of s is s ^ 1.
constexpr int BLACK = 0;
constexpr int WHITE = 1;
constexpr int NO_SIDE = -1;

// Castling rights.
constexpr int CASTLE_WK = 1;
constexpr int CASTLE_WQ = 2;
constexpr int CASTLE_BK = 4;
constexpr int CASTLE_BQ = 8;

constexpr int PieceValue[7] = {0, 100, 330, 330, 550, 1000, 10000};

// The most men of one kind one side may have: a piece list holds nine.
constexpr int MaxMenOfKind = 9;

constexpr int FileOf(int square) {
  return square & 7;
}
constexpr int RankOf(int square) {
  return square >> 3;
}

// Piece code for the key tables: kind for Black, kind + 6 for White, 0 empty.
constexpr int PieceCode(int kind, int side) {
  return side > 0 ? kind + 6 : kind;
}

struct HashKey {
  uint32_t lo = 0;
  uint32_t hi = 0;

  // As one 64-bit word: keys are combined several times per move made.
  HashKey& operator^=(const HashKey& other) {
    uint64_t a, b;
    std::memcpy(&a, this, sizeof a);
    std::memcpy(&b, &other, sizeof b);
    a ^= b;
    std::memcpy(this, &a, sizeof a);
    return *this;
  }
  friend HashKey operator^(HashKey a, const HashKey& b) { return a ^= b; }
  friend bool operator==(const HashKey&, const HashKey&) = default;
};

struct BoardSquare {
  int8_t kind;
  int8_t side;
};

// Entries 1..count are used; the king is always entry 1 of its list.
struct PieceList {
  int8_t count;
  int8_t squares[MaxMenOfKind + 1];
};

// Aligned so that the 16-byte chunks of a copy never straddle a cache line.
// Small fields are bytes: the record is copied once per move made, and its
// size is most of that cost. No field straddles a 16-byte boundary, so a
// read of a fresh copy never waits for two of its stores.
struct alignas(16) Position {
  BoardSquare board[64];
  PieceList pieceLists[2][7];
  int8_t sideToMove;
  int8_t castling;
  int8_t epSquare;
  int8_t inCheck;
  int8_t hasCastled[2];
  int8_t pieceCount[2]; // men other than pawns, the king included
  int8_t extended;
  int32_t halfmoveClock;
  int32_t material; // side to move's view
  Move lastMove;
  alignas(8) HashKey key;
  HashKey pawnKey;   // the pawns' part of key, which addresses the pawn table
  uint64_t men;      // bit s: square s is occupied
  uint64_t whiteMen; // bit s: a White man stands on square s
  uint64_t pawns;    // bit s: a pawn of either side stands on square s
};
static_assert(sizeof(Position) == 352);

// A man of `side` goes from `from` to `to` in the occupied squares, taking
// whatever stood there.
inline void MoveOccupancy(Position& pos, int side, int from, int to) {
  const uint64_t fromBit = uint64_t{1} << from;
  const uint64_t toBit = uint64_t{1} << to;
  pos.men = (pos.men & ~fromBit) | toBit;
  if (side == WHITE)
    pos.whiteMen ^= fromBit | toBit;
  else
    pos.whiteMen &= ~toBit;
}

// The a- and h-files as square sets.
constexpr uint64_t FileA = 0x0101010101010101ULL;
constexpr uint64_t FileH = FileA << 7;

// The squares of a side's pawns.
inline uint64_t PawnSet(const Position& pos, int side) {
  return pos.pawns & (side == WHITE ? pos.whiteMen : ~pos.whiteMen);
}

// The squares that `pawns` of `side` attack: a White pawn takes towards rank
// 8, a Black one towards rank 1; the shifts drop what would leave the board.
inline uint64_t PawnAttacks(uint64_t pawns, int side) {
  return side == WHITE ? ((pawns & ~FileA) << 7) | ((pawns & ~FileH) << 9)
                       : ((pawns & ~FileA) >> 9) | ((pawns & ~FileH) >> 7);
}

inline int KingSquare(const Position& pos, int side) {
  return pos.pieceLists[side][KING].squares[1];
}

// Every man on the board, kings and pawns included.
inline int MenOnBoard(const Position& pos) {
  return pos.pieceCount[WHITE] + pos.pieceCount[BLACK] + pos.pieceLists[WHITE][PAWN].count +
         pos.pieceLists[BLACK][PAWN].count;
}

// Copies a whole record in 16-byte moves. The search and perft copy one per
// move made, and a plain assignment of this size compiles to a string move
// that costs more than the move itself.
#if defined(__SSE2__)
template <size_t... Chunk>
inline void CopyChunks(char* to, const char* from, std::index_sequence<Chunk...>) {
  const __m128i chunks[] = {
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * Chunk))...};
  (_mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * Chunk), chunks[Chunk]), ...);
}
#endif

inline void CopyPosition(Position& to, const Position& from) {
  static_assert(std::is_trivially_copyable_v<Position>);
#if defined(__SSE2__)
  constexpr size_t size = sizeof(Position);
  char* d = reinterpret_cast<char*>(&to);
  const char* s = reinterpret_cast<const char*>(&from);
  // The record is 16-byte aligned, so its size is a whole number of chunks.
  CopyChunks(d, s, std::make_index_sequence<size / 16>());
#else
  to = from;
#endif
}
