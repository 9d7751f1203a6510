// Square-pair tables, computed at compile time: whether two squares share a
// rank or file, a diagonal, either of those, a knight's jump, and their
// distance in king steps.
#pragma once

#include <cstdint>

struct GeometryTables {
  int8_t sameRankOrFile[64][64];
  int8_t sameDiagonal[64][64];
  int8_t sameLine[64][64];
  int8_t knightMove[64][64];
  int8_t distance[64][64];
};

constexpr GeometryTables BuildGeometry() {
  GeometryTables t{};
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      const int df = (a & 7) > (b & 7) ? (a & 7) - (b & 7) : (b & 7) - (a & 7);
      const int dr = (a >> 3) > (b >> 3) ? (a >> 3) - (b >> 3) : (b >> 3) - (a >> 3);
      t.distance[a][b] = static_cast<int8_t>(df > dr ? df : dr);
      t.sameRankOrFile[a][b] = t.sameLine[a][b] = (df == 0 || dr == 0) ? 1 : 0;
      t.sameDiagonal[a][b] = df == dr && df != 0 ? 1 : 0;
      if (df == dr && df != 0) t.sameLine[a][b] = 1;
      t.knightMove[a][b] = (df == 1 && dr == 2) || (df == 2 && dr == 1) ? 1 : 0;
    }
  }
  return t;
}

inline constexpr GeometryTables Geometry = BuildGeometry();
inline constexpr const int8_t (&SameRankOrFile)[64][64] = Geometry.sameRankOrFile;
inline constexpr const int8_t (&SameDiagonal)[64][64] = Geometry.sameDiagonal;
inline constexpr const int8_t (&SameLine)[64][64] = Geometry.sameLine;
inline constexpr const int8_t (&KnightMove)[64][64] = Geometry.knightMove;
inline constexpr const int8_t (&Distance)[64][64] = Geometry.distance;
