// Writing generated tables as the engine's uncompressed table halves: every
// position of a table is numbered by the catalogue's index function of its
// half, so the files read back exactly through the engine's own probing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tbgen/generator.h"

// The catalogue number of a table name, 0 when there is none.
int TbGenTableNumber(const std::string& name);

struct TbGenHalfReport {
  uint64_t written = 0;    // index values given a value
  uint64_t collisions = 0; // index values reached by positions of different values
  uint64_t outside = 0;    // positions numbered beyond the half's size
};

// The bytes of half s in file order: 127 where no legal position lands.
std::vector<int8_t> TbGenHalfBytes(const TbGenTable& table, int s, TbGenHalfReport& report);

// Writes <dir>/<name>.nbw and .nbb; false with a message in error when a half
// does not map cleanly or a file cannot be written.
bool TbGenWriteTable(const TbGenTable& table, const std::string& dir, int threads,
                     std::string& error);

// A table read back from both halves of its files in dir: null when a half
// is missing, of the wrong size, or lacks the value of a legal position.
std::unique_ptr<TbGenTable> TbGenReadTable(const std::string& dir, const std::string& name);

// The file of half s of a table in dir ("" for the current directory).
std::string TbGenHalfPath(const std::string& dir, const std::string& name, int s);
