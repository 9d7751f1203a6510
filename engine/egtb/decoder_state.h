// The records behind the opaque handles of egtb/decoder.h, shared by the
// header reader and the block decoder.
#pragma once

#include <cstdint>

#include "egtb/canonical_code.h"
#include "egtb/compressed_format.h"

// An entry of the fast table, indexed like the main code's primary table by
// the next 13 bits: the bits it consumes (bits 0-4), the bytes it writes
// (bits 5-9), its kind (bits 10-11) and a payload (bits 16-31). Literals
// hold one or two bytes whose codes fit the 13 bits together; a reference
// of length 1 to 15 holds its distance; the other kind holds the main
// table's primary entry, left to the general path.
constexpr uint32_t TbFastLiterals = 1 << 10;
constexpr uint32_t TbFastReference = 2 << 10;

struct TbBlockIndex {
  int16_t mainTable[TbDecodeTableSize(TbMainPrimaryBits, TbMainSymbols)];
  uint32_t fastTable[1 << TbMainPrimaryBits];
  // Distance of each group of 32 main symbols: 0 for the 8 groups of
  // literals, then the 24 distances; a distance field of 0, which no
  // back-reference can use, is kept as UINT32_MAX.
  uint32_t groupDistance[TbMainSymbols / TbLengthCodes];
  uint32_t blockCount;
  int blockShift;
  uint32_t blockSize;
  uint32_t lastBlockSize;
  uint32_t* offsets; // blockCount + 1 entries, stored behind the record
  // Per block the stored checksums of its uncompressed and of its compressed
  // bytes, stored behind the offsets; checked by the decoder only once
  // registration has found that they follow TbChecksum.
  uint32_t* checksums;
  bool checksumsChecked;
};

struct TbDecodeState {
  uint8_t* input; // one compressed block
  uint32_t capacity;
  uint8_t* output; // capacity + TbOutputSlack bytes, bound by TbDecoderInit
  uint32_t outputPos;
  const TbBlockIndex* loaded; // the index of the block in the input, or null
  uint32_t block;
  uint32_t uncompressedSize;
  uint32_t compressedSize;
  bool plain; // stored bytes, already copied to the output
  uint32_t validTag;
};
