// Table files for the registration and adapter tests, in a temporary
// directory removed with the fixture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TbTempDirectory {
public:
  TbTempDirectory();
  ~TbTempDirectory();
  TbTempDirectory(const TbTempDirectory&) = delete;
  TbTempDirectory& operator=(const TbTempDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// An uncompressed half of `size` zero bytes (sparse where the system allows),
// then the given bytes at the given indexes.
void TbWriteHalf(const std::string& file, uint64_t size,
                 const std::vector<std::pair<uint32_t, int8_t>>& values = {});
// The compressed form of `size` bytes made by the tablebase compressor.
void TbWriteCompressedHalf(const std::string& file, uint64_t size,
                           const std::vector<std::pair<uint32_t, int8_t>>& values = {});
void TbWriteBytes(const std::string& file, const std::vector<uint8_t>& bytes);
// The compressed file `file` with the two stored checksums of each block
// (of its decoded and of its compressed bytes) passed through `change`, and
// the header section's own checksum renewed, as a compressor of other
// checksums, or a damaged header that still reads, would leave it.
std::vector<uint8_t> TbRewriteBlockChecksums(
    std::vector<uint8_t> file,
    const std::function<void(uint32_t block, uint32_t& data, uint32_t& packed)>& change);
std::vector<uint8_t> TbReadBytes(const std::string& file);
