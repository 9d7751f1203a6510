// Retrograde generation of distance-to-mate tables. Each table is solved over
// its own dense enumeration of positions (kings and men on squares, reduced by
// the board's symmetries) and mapped to the engine's file index only when it is
// written (tbgen/writer.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tbgen/table.h"

// Owns generated tables by name; subtables reached by captures and promotions
// are generated into it on the way.
struct TbGenContext {
  std::map<std::string, std::unique_ptr<TbGenTable>> tables;
  std::vector<std::string> order; // names in the order they were generated
  int threads = 1;
  // Called with (table name, fraction done) while a table is generated, from
  // the generating threads: tables generated side by side call it at once.
  std::function<void(const std::string&, double)> progress;
  // Called once per table as it is done, one call at a time.
  std::function<void(const TbGenTable&)> finished;
  // When set, asked first for every table needed but not named: a table it
  // returns is used as it stands (neither generated nor in `order`).
  std::function<std::unique_ptr<TbGenTable>(const std::string&)> load;
};

// The catalogue's name for a material given as each side's men ("qr", "p", ""),
// or "" for bare kings: each side strongest first, the stronger side first.
std::string TbGenMaterialName(std::string first, std::string second);
// 1 when name is a table of two to five men in catalogue form.
int TbGenValidName(const std::string& name);
// The tables a capture or promotion in `name` leads to (direct ones only).
std::vector<std::string> TbGenDependencies(const std::string& name);

// Generates `name` (and whatever it needs that ctx lacks); null for a bad name.
const TbGenTable* TbGenerate(TbGenContext& ctx, const std::string& name);
// The same for several tables at once, tables that do not wait on each other
// side by side; false (generating nothing) when a name is bad.
bool TbGenerateAll(TbGenContext& ctx, const std::vector<std::string>& names);

// A table whose levels come from elsewhere (files already written): levelOf
// gives the level of every legal position; null when it gives TbGenBroken for
// one of them or the name is bad.
std::unique_ptr<TbGenTable>
TbGenFromLevels(const std::string& name,
                const std::function<uint8_t(const TbGenTable&, const TbGenPosition&)>& levelOf);

// The level byte of pos, TbGenBroken when it is no legal position of the table.
uint8_t TbGenLevel(const TbGenTable& table, const TbGenPosition& pos);

// Stored byte of a level: 127 - n for a mate in n, -126 + m when mated after m
// more moves, 0 for a draw, 127 for no position; -128 / -127 beyond range.
int8_t TbGenStoredByte(uint8_t level);

// Every legal position of the table with side s, one per symmetry class, with
// its level (ep nodes included).
void TbGenForEachPosition(const TbGenTable& table, int s,
                          const std::function<void(const TbGenPosition&, uint8_t)>& visit);

// The board's symmetries that keep the table's frame: 8 without pawns, the file
// mirror with pawns. Maps square x under symmetry g.
int TbGenSymmetryCount(const TbGenTable& table);
int TbGenMapSquare(int g, int square);
