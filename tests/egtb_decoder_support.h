// Helpers of the decoder tests: files in memory handed to the reader, and
// whole-file decoding.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "egtb/compressed_format.h"
#include "egtb/decoder.h"
#include "tbgen/compressor.h"

// A temporary file holding `bytes`, positioned at 0; closed and removed with it.
class MemoryFile {
public:
  explicit MemoryFile(const std::vector<uint8_t>& bytes) : file_(std::tmpfile()) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
  }
  ~MemoryFile() { std::fclose(file_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  FILE* get() const { return file_; }

private:
  FILE* file_;
};

// Reads the header and decodes every block into `data`; the first error code
// met, or 0. The output buffer has exactly the spare room the cache gives.
inline int DecodeWholeFile(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& data) {
  data.clear();
  MemoryFile file(bytes);
  TbBlockIndex* index = nullptr;
  if (const int code = TbReadHeader(file.get(), &index); code != 0) return code;
  TbDecodeState* state = nullptr;
  int code = TbAllocDecoder(TbBlockSize, &state);
  std::vector<uint8_t> buffer(TbBlockSize + TbOutputSlack);
  const uint64_t total = TbDataSizeOf(index);
  const uint32_t blocks = uint32_t((total + TbBlockSize - 1) / TbBlockSize);
  for (uint32_t b = 0; code == 0 && b < blocks; ++b) {
    TbDecoderInit(state, buffer.data());
    code = TbLoadBlock(state, index, file.get(), b);
    if (code == 0) code = TbDecodeBlock(state, index);
    const size_t length = std::min<uint64_t>(TbBlockSize, total - uint64_t(b) * TbBlockSize);
    if (code == 0) data.insert(data.end(), buffer.begin(), buffer.begin() + length);
  }
  TbFreeDecoder(state);
  TbFreeBlockIndex(index);
  return code;
}

// Bits written as text ("0110 1"), spaces ignored, padded with zeros.
inline std::vector<uint8_t> Bits(const std::string& text) {
  std::vector<uint8_t> bytes;
  int filled = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    if (filled % 8 == 0) bytes.push_back(0);
    if (c == '1') bytes.back() |= uint8_t(0x80 >> (filled % 8));
    ++filled;
  }
  return bytes;
}

inline void RefreshHeaderChecksum(std::vector<uint8_t>& file) {
  const uint32_t s = TbReadBigEndian32(&file[64]);
  TbWriteBigEndian32(&file[s - 4], TbChecksum(file.data(), s - 4));
}
