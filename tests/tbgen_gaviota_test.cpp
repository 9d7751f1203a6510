// The generated 3-man tables, read back through the engine's own indexing,
// cache and adapter, against the Gaviota tables shipped by Debian: every
// legal position, either side to move, has the same distance to mate.
#include <gtest/gtest.h>

#include <string>

#include "tbgen_support.h"

#ifdef KORVANE_HAVE_GAVIOTA
#include <gtb-probe.h>

namespace {

struct GaviotaTables {
  GaviotaTables() {
    paths = tbpaths_add(tbpaths_init(), "/usr/share/gaviotatb/gtb1");
    tb_init(0, tb_CP1, paths);
    tbcache_init(8 << 20, 0);
  }
  ~GaviotaTables() {
    tbcache_done();
    tb_done();
    tbpaths_done(paths);
  }
  const char** paths;
};

// Gaviota's result in the stored-byte form.
int GaviotaByte(const Position& pos) {
  unsigned squares[2][4];
  unsigned char kinds[2][4];
  int count[2] = {0, 0};
  for (int x = 0; x < 64; x++) {
    if (pos.board[x].kind == EMPTY) continue;
    int side = pos.board[x].side == WHITE ? 0 : 1;
    squares[side][count[side]] = static_cast<unsigned>(x);
    kinds[side][count[side]++] = static_cast<unsigned char>(pos.board[x].kind);
  }
  for (int side = 0; side < 2; side++) {
    squares[side][count[side]] = tb_NOSQUARE;
    kinds[side][count[side]] = tb_NOPIECE;
  }
  unsigned info = 0, plies = 0;
  unsigned stm = pos.sideToMove == WHITE ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
  if (!tb_probe_hard(stm, tb_NOSQUARE, tb_NOCASTLE, squares[0], squares[1], kinds[0], kinds[1],
                     &info, &plies))
    return 1000;
  if (info == tb_DRAW) return 0;
  bool moverWins = (info == tb_WMATE) == (pos.sideToMove == WHITE);
  return moverWins ? 127 - static_cast<int>(plies + 1) / 2 : -126 + static_cast<int>(plies) / 2;
}

} // namespace

TEST(TbGenGaviota, ThreeManTablesAgreeEverywhere) {
  GaviotaTables gaviota;
  const TbGenTestTables made = TbGenTestMake({"kpk", "knk", "kbk", "krk", "kqk"}, "gaviota");
  TbConfigureFrom(made.dir.c_str(), "");
  ASSERT_EQ(TbMaxMen, 3);
  for (const char* name : {"kpk", "knk", "kbk", "krk", "kqk"}) {
    const TbGenTable& t = made[name];
    // The first side plays White and, for the pawn, Black as well (the
    // engine then reads the table through the turned board).
    for (bool turned : {false, true}) {
      if (turned && !t.pawns) continue;
      int compared = 0, mismatches = 0;
      int squares[3];
      for (squares[0] = 0; squares[0] < 64; squares[0]++) {
        for (squares[1] = 0; squares[1] < 64; squares[1]++) {
          for (squares[2] = 0; squares[2] < 64; squares[2]++) {
            for (int s = 0; s < 2; s++) {
              TbGenPosition gen{{squares[0], squares[1], squares[2]}, s, -1};
              if (TbGenStoredValue(t, gen) == 127) continue;
              Position pos = TbGenTestPosition(t, squares, s, -1, turned);
              int ours = TbGenTestByte(TbProbePosition(pos, 0)), theirs = GaviotaByte(pos);
              compared++;
              if (ours != theirs && mismatches++ < 5) {
                ADD_FAILURE() << name << " squares " << squares[0] << " " << squares[1] << " "
                              << squares[2] << " side " << s << (turned ? " turned" : "")
                              << ": ours " << ours << ", Gaviota " << theirs;
              }
            }
          }
        }
      }
      EXPECT_EQ(mismatches, 0) << name;
      EXPECT_GT(compared, 100000) << name;
    }
  }
  TbShutdown();
}

#else

TEST(TbGenGaviota, ThreeManTablesAgreeEverywhere) {
  GTEST_SKIP() << "libgaviotatb not found";
}

#endif
