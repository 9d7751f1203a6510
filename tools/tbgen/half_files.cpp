/*
 * Finds, writes and checks the files of table halves and brings halves back into memory.
 * TbGenReadTable reads both halves through TbGenReadHalf, which takes the plain file when its size
 * matches the catalogue and otherwise passes the `.emd` file to TbGenDecodeFile. That function
 * reads the header once into an index and decodes the blocks on the worker pool, with a file
 * handle and a decoder for each task. The completeness checks look at the size or the header
 * alone, and so depend on TbGenWriteWhole giving a file its final name last.
 */
#include "tbgen/half_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "egtb/catalogue.h"
#include "egtb/compressed_format.h"
#include "egtb/decoder.h"
#include "tbgen/material.h"
#include "tbgen/worker_pool.h"
#include "tools_platform/disk_flush.h"

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File Open(const std::string& path) {
  return File(std::fopen(path.c_str(), "rb"), std::fclose);
}

// Each task opens the file and allocates a decoder, a cost spread over 256 blocks; with blocks of
// 8192 bytes that is 2 MiB of output.
constexpr uint64_t BlocksPerTask = 256;

} // namespace

// Directory "tb", name "kqk" and s = 0 give "tb/kqk.nbw"; s = 1 gives "tb/kqk.nbb". A slash
// already at the end of the directory is not doubled.
std::string TbGenHalfPath(const std::string& dir, const std::string& name, int s) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name + (s == 0 ? ".nbw" : ".nbb");
}

bool TbGenWriteWhole(const std::string& path, const void* data, size_t size, std::string& error) {
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool ok = file && std::fwrite(data, 1, size, file) == size && FlushFileToDisk(file);
  // Closing can also report a failed write, so its result counts. The file is closed after an
  // earlier failure too.
  if (file && std::fclose(file) != 0) ok = false;
  // The reason first: removing the partial file sets errno again.
  if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
  // std::rename does not replace an existing file on Windows.
  std::error_code renamed;
  // Renamed only after the flush and the close, so the final name never refers to bytes still
  // being written.
  if (ok) std::filesystem::rename(temporary, path, renamed);
  if (ok && renamed) error = "cannot write " + path + ": " + renamed.message();
  if (!ok || renamed) {
    std::remove(temporary.c_str());
    return false;
  }
  // The new name is an entry in the directory, which needs its own flush to outlast a power loss.
  // A path without a directory part means the current one.
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  FlushDirectoryToDisk(dir.empty() ? "." : dir.string());
  return true;
}

bool TbGenPlainComplete(const std::string& path, uint64_t size) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) &&
         std::filesystem::file_size(path, error) == size && !error;
}

bool TbGenCompressedComplete(const std::string& path, uint64_t size) {
  File file = Open(path);
  TbBlockIndex* index = nullptr;
  if (!file || TbReadHeader(file.get(), &index) != 0) return false;
  // The block size must match as well, because TbGenDecodeFile sizes its buffer and places its
  // output by TbBlockSize.
  bool whole = TbBlockSizeOf(index) == uint32_t(TbBlockSize) && TbDataSizeOf(index) == size;
  TbFreeBlockIndex(index);
  return whole;
}

bool TbGenDecodeFile(const std::string& path, uint64_t size, std::vector<int8_t>& bytes,
                     TbGenWorkerPool& pool, std::string& error) {
  TbBlockIndex* index = nullptr;
  {
    File file = Open(path);
    if (!file) {
      error = "cannot open " + path;
      return false;
    }
    if (int code = TbReadHeader(file.get(), &index); code != 0) {
      error = path + ": unreadable header, error " + std::to_string(code);
      return false;
    }
  }
  std::unique_ptr<TbBlockIndex, void (*)(TbBlockIndex*)> held(index, TbFreeBlockIndex);
  if (TbBlockSizeOf(index) != uint32_t(TbBlockSize) || TbDataSizeOf(index) != size) {
    error = path + " does not hold the half's " + std::to_string(size) + " bytes";
    return false;
  }
  bytes.resize(size);
  // Rounded up: with blocks of 8192 bytes, 20000 bytes make 3 blocks, the last holding 3616.
  const uint64_t blocks = (size + TbBlockSize - 1) / TbBlockSize;
  // Guards `failure` alone. The tasks write separate ranges of `bytes`, which need no lock.
  std::mutex lock;
  std::string failure;
  pool.ForEach(blocks, BlocksPerTask, [&](uint64_t begin, uint64_t end) {
    // A handle has one read position, so tasks sharing one would move it under each other.
    File file = Open(path);
    TbDecodeState* state = nullptr;
    if (!file || TbAllocDecoder(TbBlockSize, &state) != 0) {
      std::lock_guard<std::mutex> guard(lock);
      failure = "cannot read " + path;
      return;
    }
    uint8_t buffer[TbBlockSize + TbOutputSlack];
    for (uint64_t b = begin; b < end; b++) {
      TbDecoderInit(state, buffer);
      int code = TbLoadBlock(state, index, file.get(), uint32_t(b));
      if (code == 0) code = TbDecodeBlock(state, index);
      if (code != 0) {
        std::lock_guard<std::mutex> guard(lock);
        failure = path + ": block " + std::to_string(b) + " does not decode, error " +
                  std::to_string(code);
        // Leaves the loop, not the function, so that the decoder is still freed. Other tasks go
        // on, and if several fail, the last message stored is the one returned.
        break;
      }
      uint64_t first = b * TbBlockSize;
      std::memcpy(bytes.data() + first, buffer, std::min<uint64_t>(TbBlockSize, size - first));
    }
    TbFreeDecoder(state);
  });
  error = failure;
  return failure.empty();
}

bool TbGenReadHalf(const std::string& dir, const std::string& name, int s,
                   std::vector<int8_t>& bytes, TbGenWorkerPool& pool, std::string& error) {
  TbGenTable table;
  if (!TbGenParseTable(name, table)) {
    error = "no table " + name;
    return false;
  }
  const uint64_t size = TbCatalogue[table.number].expectedSize[s];
  const std::string path = TbGenHalfPath(dir, name, s);
  // A plain file that is missing or of the wrong size is passed over, so an error after this point
  // names the compressed file.
  if (!TbGenPlainComplete(path, size))
    return TbGenDecodeFile(path + ".emd", size, bytes, pool, error);
  File file = Open(path);
  bytes.resize(size);
  if (!file || std::fread(bytes.data(), 1, size, file.get()) != size) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

bool TbGenReadTable(const std::string& dir, const std::string& name, TbGenTable& table,
                    TbGenWorkerPool& pool, std::string& error) {
  if (!TbGenParseTable(name, table)) {
    error = "no table " + name;
    return false;
  }
  // Stops at the first half that cannot be read; the table may then hold one half without the
  // other.
  for (int s = 0; s < 2; s++) {
    if (!TbGenReadHalf(dir, name, s, table.halves[s], pool, error)) return false;
  }
  return true;
}
