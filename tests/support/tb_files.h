// Table files for the registration and adapter tests, in a temporary
// directory removed with the fixture.
#pragma once

#include <cstdint>
#include <filesystem>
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
std::vector<uint8_t> TbReadBytes(const std::string& file);
