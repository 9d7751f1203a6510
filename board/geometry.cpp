/*
 * Fills five tables indexed by a pair of squares, so that a lookup replaces arithmetic on files
 * and ranks. The arrays hold zeros until InitGeometry has run. Its first pass assigns a value to
 * every pair, and the later passes only add ones for diagonals and knight jumps.
 */
#include "board/geometry.h"

#include <cstdlib>
#include <cstring>

#include "board/position.h"

int8_t SameRankOrFile[64][64];
int8_t SameDiagonal[64][64];
int8_t SameLine[64][64];
int8_t KnightMove[64][64];
int8_t Distance[64][64];

void InitGeometry() {
  std::memset(SameDiagonal, 0, sizeof SameDiagonal);
  std::memset(KnightMove, 0, sizeof KnightMove);
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      const int df = std::abs(FileOf(a) - FileOf(b));
      const int dr = std::abs(RankOf(a) - RankOf(b));
      Distance[a][b] = static_cast<int8_t>(df > dr ? df : dr);
      // A square paired with itself counts as sharing a line here, yet never as sharing a
      // diagonal.
      SameRankOrFile[a][b] = SameLine[a][b] = (df == 0 || dr == 0) ? 1 : 0;
    }
  }
  constexpr int diagonals[4] = {9, 7, -7, -9};
  for (int a = 0; a < 64; ++a) {
    for (int step : diagonals) {
      const bool right = step == 9 || step == -7;
      const bool up = step > 0;
      int b = a;
      while (!(right && FileOf(b) == 7) && !(!right && FileOf(b) == 0) && !(up && RankOf(b) == 7) &&
             !(!up && RankOf(b) == 0)) {
        b += step;
        SameDiagonal[a][b] = SameLine[a][b] = 1;
      }
    }
  }
  struct Jump {
    int delta, fileStep;
  };
  constexpr Jump jumps[8] = {{10, 2}, {-6, 2},  {6, -2},  {-10, -2},
                             {17, 1}, {15, -1}, {-15, 1}, {-17, -1}};
  for (int a = 0; a < 64; ++a) {
    for (const Jump& j : jumps) {
      const int b = a + j.delta;
      const int file = FileOf(a) + j.fileStep;
      // The file test rejects jumps that wrap round the board: 7 + 10 = 17 is on the board, but
      // file 7 + 2 = 9 is not.
      if (b >= 0 && b < 64 && file >= 0 && file < 8) KnightMove[a][b] = 1;
    }
  }
}
