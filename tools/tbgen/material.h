// Tables by name: the catalogue's names, the men and slots of a table, the
// smaller tables its captures and promotions lead to, and the engine's index
// of a position of the table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tbgen/table.h"

// The catalogue's name for a material given as each side's men ("qr", "p", ""),
// or "" for bare kings: each side strongest first, the stronger side first.
std::string TbGenMaterialName(std::string first, std::string second);
// Fills the men, slots and dense size of the catalogue table `name`; false
// when there is no such table.
bool TbGenParseTable(const std::string& name, TbGenTable& table);
// The tables a capture or promotion in `name` leads to (direct ones only).
std::vector<std::string> TbGenDependencies(const std::string& name);
// Every table of that many men, in catalogue order.
std::vector<std::string> TbGenTablesOfMen(int men);

// The index of pos in half pos.side, read through the engine's index
// function of the half; with `transposed` the image of pos in the a1-h8
// diagonal is numbered instead (tables without pawns).
uint32_t TbGenIndexOf(const TbGenTable& table, const TbGenPosition& pos, bool transposed);
// The stored byte of pos in a made table (halves kept); 127 when pos is no
// legal position of the table.
int TbGenStoredValue(const TbGenTable& table, const TbGenPosition& pos);
