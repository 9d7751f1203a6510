#include "tbgen/writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "board/position.h"
#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "egtb/indexing.h"

int TbGenTableNumber(const std::string& name) {
  for (int t = 1; t <= TbTableCount; t++) {
    const char* text = TbTableNames[t].text;
    if (name == std::string(text, strnlen(text, sizeof TbTableNames[t].text))) return t;
  }
  return 0;
}

namespace {

// The index of the image of pos under symmetry g in half s.
uint32_t IndexOf(const TbGenTable& table, const TbDescriptor& d, int s, const TbGenPosition& pos,
                 int g) {
  TbSideRecord sides[2] = {};
  int filled[2] = {1, 1};
  for (int i = 0; i < table.men; i++) {
    int owner = table.owners[i];
    int slot = i < 2 ? 0 : filled[owner]++;
    sides[owner].kinds[slot] = table.kinds[i];
    sides[owner].squares[slot] = TbGenMapSquare(g, pos.squares[i]);
  }
  int ep = pos.epSquare < 0 ? TbNoEpSquare : TbGenMapSquare(g, pos.epSquare);
  return d.indexFunctions[s](sides[0], sides[1], ep, 0);
}

// The level of a stored byte; TbGenBroken for no value or a distance beyond
// the byte's range, which the level cannot hold exactly.
uint8_t LevelOfByte(int8_t byte) {
  if (byte == 0) return 0;
  if (byte >= 1 && byte <= 126) return static_cast<uint8_t>(2 * (127 - byte));
  if (byte >= -126 && byte <= -1) return static_cast<uint8_t>(2 * (byte + 126) + 1);
  return TbGenBroken;
}

} // namespace

std::vector<int8_t> TbGenHalfBytes(const TbGenTable& table, int s, TbGenHalfReport& report) {
  int number = TbGenTableNumber(table.name);
  if (number == 0 || !TbBuildIndexTables()) return {};
  const TbDescriptor& d = TbCatalogue[number];
  uint32_t size = d.expectedSize[s];
  std::vector<int8_t> bytes(size, 127);
  // Every image of a position under the board's symmetries is a position of
  // its own. The index function first turns the board so that the king of the
  // side to move stands on files a-d (with pawns) or in a1-d4 (without), which
  // no square survives unmoved: images that differ only by those turns are
  // numbered alike. What remains is the image itself and, without pawns, its
  // reflection in the a1-h8 diagonal (symmetry 4).
  const int images = table.pawns ? 1 : 2;
  TbGenForEachPosition(table, s, [&](const TbGenPosition& pos, uint8_t level) {
    int8_t code = TbGenStoredByte(level);
    for (int image = 0; image < images; image++) {
      uint32_t index = IndexOf(table, d, s, pos, image * 4);
      if (index >= size) {
        report.outside++;
      } else if (bytes[index] == 127) {
        bytes[index] = code;
        report.written++;
      } else if (bytes[index] != code) {
        report.collisions++;
      }
    }
  });
  return bytes;
}

std::string TbGenHalfPath(const std::string& dir, const std::string& name, int s) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name + (s == 0 ? ".nbw" : ".nbb");
}

bool TbGenWriteTable(const TbGenTable& table, const std::string& dir, int threads,
                     std::string& error) {
  if (TbGenTableNumber(table.name) == 0) {
    error = table.name + " is not in the catalogue";
    return false;
  }
  if (!TbBuildIndexTables()) {
    error = "cannot build the index tables";
    return false;
  }
  std::vector<int8_t> bytes[2];
  TbGenHalfReport reports[2];
  if (threads > 1) {
    std::thread second([&] { bytes[1] = TbGenHalfBytes(table, 1, reports[1]); });
    bytes[0] = TbGenHalfBytes(table, 0, reports[0]);
    second.join();
  } else {
    for (int s = 0; s < 2; s++) bytes[s] = TbGenHalfBytes(table, s, reports[s]);
  }
  for (int s = 0; s < 2; s++) {
    if (reports[s].collisions || reports[s].outside) {
      error = table.name + (s ? ".nbb" : ".nbw") + ": " + std::to_string(reports[s].collisions) +
              " index values claimed by positions of different values, " +
              std::to_string(reports[s].outside) + " positions beyond the half";
      return false;
    }
  }
  for (int s = 0; s < 2; s++) {
    std::string path = TbGenHalfPath(dir, table.name, s);
    std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file && std::fwrite(bytes[s].data(), 1, bytes[s].size(), file) == bytes[s].size();
    if (file && std::fclose(file) != 0) ok = false;
    // std::rename does not replace an existing file on Windows.
    std::error_code renamed;
    if (ok) std::filesystem::rename(temporary, path, renamed);
    if (!ok || renamed) {
      // The reason first: removing the partial file sets errno again.
      error = "cannot write " + path + ": " + (ok ? renamed.message() : std::strerror(errno));
      std::remove(temporary.c_str());
      return false;
    }
  }
  return true;
}

std::unique_ptr<TbGenTable> TbGenReadTable(const std::string& dir, const std::string& name) {
  int number = TbGenTableNumber(name);
  if (number == 0 || !TbGenValidName(name) || !TbBuildIndexTables()) return nullptr;
  const TbDescriptor& d = TbCatalogue[number];
  std::vector<int8_t> bytes[2];
  for (int s = 0; s < 2; s++) {
    std::FILE* file = std::fopen(TbGenHalfPath(dir, name, s).c_str(), "rb");
    if (!file) return nullptr;
    bytes[s].resize(d.expectedSize[s] + 1);
    size_t got = std::fread(bytes[s].data(), 1, bytes[s].size(), file);
    std::fclose(file);
    if (got != d.expectedSize[s]) return nullptr;
  }
  // The generator's own enumeration of the material tells which positions
  // there are; each takes its level from the byte its index points at.
  return TbGenFromLevels(name, [&](const TbGenTable& table, const TbGenPosition& pos) {
    uint32_t index = IndexOf(table, d, pos.side, pos, 0);
    return index < d.expectedSize[pos.side] ? LevelOfByte(bytes[pos.side][index]) : TbGenBroken;
  });
}
