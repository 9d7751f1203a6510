// Writing compressed table halves: 8192-byte blocks, each coded with one
// canonical Huffman code over literals and back-references at 24 distances
// chosen from the data, or stored plainly where coding does not pay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "egtb/compressed_format.h"

// The pieces of a compressed file before assembly. The compressor fills it
// from the data; tests fill it by hand to build damaged files.
struct TbCompressedLayout {
  uint32_t distances[TbDistanceCount] = {};
  uint8_t mainLengths[TbMainSymbols] = {};
  // When not empty, written instead of the encoding of mainLengths.
  std::vector<uint8_t> lengthStream;
  std::vector<std::vector<uint8_t>> blocks; // stored bytes, 1 to 8192 each
  std::vector<uint32_t> blockChecksums;     // of each block's uncompressed bytes
  uint32_t lastBlockSize = 0;               // 1 to 8192
};

// The bit stream of a code-length list in the form the reader expects for
// `count` lengths (direct form up to 128, run form beyond).
std::vector<uint8_t> TbEncodeCodeLengths(const uint8_t* lengths, int count);

// The whole file: header section with its checksums, then the blocks.
std::vector<uint8_t> TbAssembleCompressedFile(const TbCompressedLayout& layout);

class TbGenWorkerPool;

// With a pool the blocks are coded on its threads; the result is the same.
bool CompressTableData(const uint8_t* data, size_t size, std::vector<uint8_t>& file,
                       std::string& error, TbGenWorkerPool* pool = nullptr);
// Writes the compressed form of `data` to `out` (whole or not at all) and
// checks it by decoding every block of the written file.
bool CompressTableHalf(const uint8_t* data, size_t size, const std::string& out, std::string& error,
                       TbGenWorkerPool* pool = nullptr);
// The same for the uncompressed half in the file `in`.
bool CompressTableFile(const std::string& in, const std::string& out, std::string& error,
                       TbGenWorkerPool* pool = nullptr);
