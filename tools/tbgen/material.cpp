/*
 * Translates between table names, lists of men and the engine's position index. TbGenParseTable
 * looks a name up in the catalogue and fills the list of men, with the two kings in slots 0 and 1
 * and the others after them in the order of the name. TbGenMaterialName goes the other way, from
 * men to name. TbGenDependencies uses both: it takes a man away or promotes a pawn and names what
 * remains. TbGenStoredValue tests a position before TbGenIndexOf numbers it.
 */
#include "tbgen/material.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "egtb/indexing.h"
#include "tbgen/compact_board.h"

namespace {

// A letter's place is its kind, from 1 for p to 5 for q; the blank fills place 0.
constexpr char MenLetters[] = " pnbrq"; // by kind

int KindOfLetter(char c) {
  const char* at = std::strchr(MenLetters + 1, c);
  // strchr also finds the terminating zero, so without the test of `c` a zero character would give
  // 6. Letters not in the list give 0.
  return c && at ? static_cast<int>(at - MenLetters) : 0;
}

std::string SortMen(std::string men) {
  std::sort(men.begin(), men.end(),
            [](char a, char b) { return KindOfLetter(a) > KindOfLetter(b); });
  return men;
}

int CatalogueNumber(const std::string& name) {
  for (int t = 1; t <= TbTableCount; t++) {
    const char* text = TbTableNames[t].text;
    // The length is bounded by the array, so a name that fills it without a terminator is still
    // read correctly.
    if (name == std::string(text, strnlen(text, sizeof TbTableNames[t].text))) return t;
  }
  return 0;
}

} // namespace

// "p" and "rq" become "kqrkp": the men are sorted to "qr", and the side with more men goes first.
// Between equal numbers the first differing letter decides.
std::string TbGenMaterialName(std::string first, std::string second) {
  first = SortMen(first);
  second = SortMen(second);
  if (first.empty() && second.empty()) return "";
  auto stronger = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() > b.size();
    for (size_t i = 0; i < a.size(); i++) {
      if (a[i] != b[i]) return KindOfLetter(a[i]) > KindOfLetter(b[i]);
    }
    return true;
  };
  if (!stronger(first, second)) first.swap(second);
  return "k" + first + "k" + second;
}

bool TbGenParseTable(const std::string& name, TbGenTable& t) {
  t.number = CatalogueNumber(name);
  if (t.number == 0) return false;
  // The search starts after the first king. In "kqrkp" it finds place 3, which gives "qr" for the
  // first side and "p" for the second.
  size_t second = name.find('k', 1);
  std::string men[2] = {name.substr(1, second - 1), name.substr(second + 1)};
  t.name = name;
  t.men = 2;
  t.kinds[0] = t.kinds[1] = KING;
  t.owners[0] = 0;
  t.owners[1] = 1;
  for (int owner = 0; owner < 2; owner++) {
    for (char c : men[owner]) {
      // Tested before the write, so the arrays are never filled past TbGenMaxMen.
      if (t.men == TbGenMaxMen) return false;
      t.kinds[t.men] = KindOfLetter(c);
      t.owners[t.men++] = owner;
    }
  }
  t.runs = false;
  for (int i = 0; i < t.men; i++) {
    // Equal men of one owner form a run whose length stands at its first slot, with 0 at the
    // others: "krrk" gives 1, 1, 2, 0. Slot 3 is the first that can continue one, since the kings
    // fill slots 0 and 1.
    bool continues = i >= 3 && t.kinds[i] == t.kinds[i - 1] && t.owners[i] == t.owners[i - 1];
    t.runLength[i] = continues ? 0 : 1;
    if (!continues) continue;
    t.runs = true;
    int first = i;
    while (t.runLength[first] == 0) first--;
    t.runLength[first]++;
  }
  int pawnSides = (men[0].find('p') != std::string::npos) + (men[1].find('p') != std::string::npos);
  t.pawns = pawnSides > 0;
  t.pawnsBothSides = pawnSides == 2;
  tbgen::SetDigits(t);
  return true;
}

std::vector<std::string> TbGenDependencies(const std::string& name) {
  TbGenTable t;
  std::vector<std::string> out;
  if (!TbGenParseTable(name, t)) return out;
  // -1 for `captured` or `promoted` means none. Bare kings have no table and are left out, as are
  // names already listed.
  auto add = [&](int captured, int promoted, int kind) {
    std::string men[2];
    for (int i = 2; i < t.men; i++) {
      if (i != captured) men[t.owners[i]] += MenLetters[i == promoted ? kind : t.kinds[i]];
    }
    std::string sub = TbGenMaterialName(men[0], men[1]);
    if (!sub.empty() && std::find(out.begin(), out.end(), sub) == out.end()) out.push_back(sub);
  };
  // A capture, a promotion, or a pawn capturing the other side's piece as it
  // promotes.
  for (int c = 1; c < t.men; c++) {
    // c = 1 stands for no capture, so plain promotions go through the same loop. "kpk" gives knk,
    // kbk, krk and kqk this way, and capturing its pawn adds nothing.
    int captured = c >= 2 ? c : -1;
    if (captured >= 0) add(captured, -1, 0);
    for (int p = 2; p < t.men; p++) {
      if (t.kinds[p] != PAWN || p == captured) continue;
      // A pawn captures only the other side's men, and no pawn can stand on the rank where it
      // promotes.
      if (captured >= 0 && (t.owners[captured] == t.owners[p] || t.kinds[captured] == PAWN))
        continue;
      for (int kind = KNIGHT; kind <= QUEEN; kind++) add(captured, p, kind);
    }
  }
  return out;
}

std::vector<std::string> TbGenTablesOfMen(int men) {
  std::vector<std::string> names;
  for (int t = 1; t <= TbTableCount; t++) {
    if (TbTableMen(t) == men) names.push_back(TbCatalogue[t].name);
  }
  return names;
}

uint32_t TbGenIndexOf(const TbGenTable& table, const TbGenPosition& pos, bool transposed) {
  TbSideRecord sides[2] = {};
  int filled[2] = {1, 1};
  auto frame = [&](int x) { return transposed ? tbgen::Geo().symmetry[4][x] : x; };
  for (int i = 0; i < table.men; i++) {
    int owner = table.owners[i];
    // The king takes slot 0 of its side's record and the other men follow from slot 1 in table
    // order.
    int slot = i < 2 ? 0 : filled[owner]++;
    sides[owner].kinds[slot] = table.kinds[i];
    sides[owner].squares[slot] = frame(pos.squares[i]);
  }
  int ep = pos.epSquare < 0 ? TbNoEpSquare : frame(pos.epSquare);
  return TbCatalogue[table.number].indexFunctions[pos.side](sides[0], sides[1], ep, 0);
}

int TbGenStoredValue(const TbGenTable& t, const TbGenPosition& pos) {
  constexpr int NoValue = 127;
  int8_t sq[TbGenMaxMen] = {};
  for (int i = 0; i < t.men; i++) {
    if (pos.squares[i] < 0 || pos.squares[i] > 63) return NoValue;
    sq[i] = static_cast<int8_t>(pos.squares[i]);
  }
  // The side is tested first because the expressions after it depend on its being 0 or 1. A
  // position whose side not to move is in check is not legal.
  if ((pos.side != 0 && pos.side != 1) || !tbgen::Placeable(t, sq) ||
      tbgen::InCheck(t, sq, pos.side ^ 1))
    return NoValue;
  if (pos.epSquare >= 0 && !tbgen::EpCapturable(t, sq, pos.side, pos.epSquare)) return NoValue;
  const std::vector<int8_t>& half = t.halves[pos.side];
  if (!TbBuildIndexTables()) return NoValue;
  uint32_t index = TbGenIndexOf(t, pos, false);
  // The bound also covers a half that was not loaded: its vector is empty, so the answer is
  // NoValue.
  return index < half.size() ? half[index] : NoValue;
}
