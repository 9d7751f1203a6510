// The files of table halves as the table maker reads and writes them: a file
// appears under its final name only once it is whole, and a half is read from
// its plain file or, through the engine's own decoder, from its compressed one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tbgen/table.h"

class TbGenWorkerPool;

// The plain file of half s of a table in dir ("" for the current directory);
// its compressed form is this name with ".emd" appended.
std::string TbGenHalfPath(const std::string& dir, const std::string& name, int s);

// Writes `size` bytes to a temporary name beside `path`, flushes them to the
// disk and renames the file: an interruption leaves no partial file under
// `path`.
bool TbGenWriteWhole(const std::string& path, const void* data, size_t size, std::string& error);

// Whether the plain file at path holds exactly `size` bytes, and whether the
// compressed file at path has a sound header for `size` bytes of data.
bool TbGenPlainComplete(const std::string& path, uint64_t size);
bool TbGenCompressedComplete(const std::string& path, uint64_t size);

// Every block of the compressed file at path, decoded by the engine's
// decoder; false with a message when the file is not sound or does not hold
// `size` bytes.
bool TbGenDecodeFile(const std::string& path, uint64_t size, std::vector<int8_t>& bytes,
                     TbGenWorkerPool& pool, std::string& error);

// Half s of table `name` from dir: the plain file when it is whole, else the
// compressed one.
bool TbGenReadHalf(const std::string& dir, const std::string& name, int s,
                   std::vector<int8_t>& bytes, TbGenWorkerPool& pool, std::string& error);

// Table `name` with both halves read from dir.
bool TbGenReadTable(const std::string& dir, const std::string& name, TbGenTable& table,
                    TbGenWorkerPool& pool, std::string& error);
