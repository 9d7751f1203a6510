#include "tools/tb_gen_writer.h"

#include <cstdio>
#include <cstring>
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
      int g = image * 4;
      TbSideRecord sides[2] = {};
      int filled[2] = {1, 1};
      for (int i = 0; i < table.men; i++) {
        int owner = table.owners[i];
        int slot = i < 2 ? 0 : filled[owner]++;
        sides[owner].kinds[slot] = table.kinds[i];
        sides[owner].squares[slot] = TbGenMapSquare(g, pos.squares[i]);
      }
      int ep = pos.epSquare < 0 ? TbNoEpSquare : TbGenMapSquare(g, pos.epSquare);
      uint32_t index = d.indexFunctions[s](sides[0], sides[1], ep, 0);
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
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
      std::remove(temporary.c_str());
      error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}
