// Canonical Huffman codes of the compressed table format: code assignment
// (shared with the compressor), decode tables and a bounded bit reader for
// the header section.
#pragma once

#include <cstddef>
#include <cstdint>

// Codes of the used symbols, sorted by length and then by symbol: the first
// is all zeros, each next one is the previous plus 1 shifted left by the
// growth in length. Unused symbols (length 0) get code 0.
void TbAssignCanonicalCodes(const uint8_t* lengths, int count, uint32_t* codes);

// A decode table is a primary table of 2^w entries indexed by the next w
// bits, followed by two-entry tree nodes for longer codes. An entry >= 0 in
// the primary table is symbol << 5 | code length; in a node it is a symbol.
// An entry < 0 is minus the position of the node to continue in.
constexpr int TbDecodeTableSize(int primaryBits, int symbols) {
  return (1 << primaryBits) + 2 * symbols;
}

// False when the lengths do not form a code: a length above 31, a single
// used symbol whose length is not 1, or an incomplete or over-subscribed set.
// No symbol used decodes as symbol 0; a single symbol reads no bits.
bool TbBuildDecodeTable(const uint8_t* lengths, int count, int primaryBits, int16_t* table);

// Most significant bit first over a byte range. Reads past the end yield
// zero bits and set `overrun`, which callers turn into damaged data.
struct TbBitReader {
  const uint8_t* data;
  size_t size;
  size_t bitPos;
  bool overrun;

  uint32_t Peek(int width) const; // width 0 to 32
  void Skip(int width) {
    bitPos += width;
    if (bitPos > size * 8) overrun = true;
  }
  uint32_t Read(int width) {
    uint32_t v = Peek(width);
    Skip(width);
    return v;
  }
};

int TbDecodeSymbol(TbBitReader& reader, const int16_t* table, int primaryBits);

// Reads a list of `count` code lengths (direct form up to 128 entries, run
// form with the two auxiliary codes beyond). False on a damaged list.
bool TbReadCodeLengths(TbBitReader& reader, int count, uint8_t* lengths);
