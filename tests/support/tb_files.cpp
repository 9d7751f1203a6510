/*
 * Builds plain or compressed table files for tests and reads or alters their bytes. The plain
 * writer works on the file in place, while the compressed one fills a buffer, packs it and passes
 * the result to the byte writer. The checksum rewriter touches no file: it takes bytes and returns
 * them changed.
 */
#include "support/tb_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "egtb/compressed_format.h"
#include "tbgen/compressor.h"
#include "tools_platform/temporary_directory.h"

TbTempDirectory::TbTempDirectory() {
  path_ = MakeTemporaryDirectory("korvane_tb_");
  if (path_.empty()) throw std::runtime_error("cannot create a temporary directory");
}

TbTempDirectory::~TbTempDirectory() {
  // With an error code passed in, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TbWriteHalf(const std::string& file, uint64_t size,
                 const std::vector<std::pair<uint32_t, int8_t>>& values) {
  { std::ofstream create(file, std::ios::binary | std::ios::trunc); }
  std::filesystem::resize_file(file, size);
  // Opening for reading as well keeps the zeros just laid down; out alone would truncate the file.
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  for (auto [index, value] : values) {
    out.seekp(index);
    out.put(char(value));
  }
}

void TbWriteCompressedHalf(const std::string& file, uint64_t size,
                           const std::vector<std::pair<uint32_t, int8_t>>& values) {
  std::vector<uint8_t> data(size);
  // Each index must be below size; a repeated one keeps its last value, and -1 is stored as 255.
  for (auto [index, value] : values) data[index] = uint8_t(value);
  std::vector<uint8_t> compressed;
  std::string error;
  if (!CompressTableData(data.data(), data.size(), compressed, error))
    throw std::runtime_error("compression failed: " + error);
  TbWriteBytes(file, compressed);
}

void TbWriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> TbReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> TbRewriteBlockChecksums(
    std::vector<uint8_t> file,
    const std::function<void(uint32_t block, uint32_t& data, uint32_t& packed)>& change) {
  const uint32_t section = TbReadBigEndian32(&file[64]);
  const uint32_t blocks = TbReadBigEndian32(&file[72]);
  for (uint32_t b = 0; b < blocks; ++b) {
    // Eight bytes per block: the pair of block 2 starts 16 bytes past the fixed header.
    uint8_t* stored = &file[TbFixedHeaderSize + 8 * size_t(b)];
    uint32_t data = TbReadBigEndian32(stored), packed = TbReadBigEndian32(stored + 4);
    change(b, data, packed);
    TbWriteBigEndian32(stored, data);
    TbWriteBigEndian32(stored + 4, packed);
  }
  // Comes after the loop because this sum covers the pairs changed there; it fills the section's
  // last four bytes, which it leaves out.
  TbWriteBigEndian32(&file[section - 4], TbChecksum(file.data(), section - 4));
  return file;
}
