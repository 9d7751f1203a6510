// The names of the catalogue's 145 tables (entry 0 is a placeholder) and the
// number of men of each.
#pragma once

#include <array>
#include <initializer_list>

constexpr int TbTableCount = 145;

// Table names in catalogue order ("kpk" is table 1): the side with more men,
// or with equal numbers the stronger man, first; men strongest first.
struct TbTableName {
  char text[8];
};
constexpr std::array<TbTableName, TbTableCount + 1> TbMakeTableNames() {
  constexpr char men[5] = {'p', 'n', 'b', 'r', 'q'};
  std::array<TbTableName, TbTableCount + 1> names{};
  int t = 1;
  auto add = [&](std::initializer_list<char> letters) {
    int n = 0;
    for (char c : letters) names[t].text[n++] = c;
    ++t;
  };
  for (int x = 0; x < 5; ++x) add({'k', men[x], 'k'});
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y <= x; ++y) add({'k', men[x], 'k', men[y]});
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y <= x; ++y) add({'k', men[x], men[y], 'k'});
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y <= x; ++y)
      for (int z = 0; z < 5; ++z) add({'k', men[x], men[y], 'k', men[z]});
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y <= x; ++y)
      for (int z = 0; z <= y; ++z) add({'k', men[x], men[y], men[z], 'k'});
  return names;
}
inline constexpr std::array<TbTableName, TbTableCount + 1> TbTableNames = TbMakeTableNames();

// Men of table t, kings included: 3 for tables 1-5, 4 for 6-35, 5 for 36-145.
constexpr int TbTableMen(int t) {
  return t >= 36 ? 5 : t >= 6 ? 4 : t >= 1 ? 3 : 0;
}
