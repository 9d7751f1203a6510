// Our generated 3-man tables against the Gaviota tables shipped by Debian: the
// distance to mate of every position, either side to move, must agree.
#include <gtest/gtest.h>

#include <string>

#include "board/position.h"
#include "tools/tb_generator.h"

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

// Plies to mate from the side to move's view: positive when it mates,
// negative (or zero: mated now) when it is mated, 1000 for a draw.
int GaviotaDistance(const TbGenTable& t, const TbGenPosition& pos) {
  unsigned white[TbGenMaxMen + 1], black[TbGenMaxMen + 1];
  unsigned char whiteKinds[TbGenMaxMen + 1], blackKinds[TbGenMaxMen + 1];
  int nw = 0, nb = 0;
  for (int i = 0; i < t.men; i++) {
    if (t.owners[i] == 0) {
      white[nw] = static_cast<unsigned>(pos.squares[i]);
      whiteKinds[nw++] = static_cast<unsigned char>(t.kinds[i]);
    } else {
      black[nb] = static_cast<unsigned>(pos.squares[i]);
      blackKinds[nb++] = static_cast<unsigned char>(t.kinds[i]);
    }
  }
  white[nw] = black[nb] = tb_NOSQUARE;
  whiteKinds[nw] = blackKinds[nb] = tb_NOPIECE;
  unsigned info = 0, plies = 0;
  unsigned stm = pos.side == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
  unsigned ep = pos.epSquare < 0 ? unsigned{tb_NOSQUARE} : static_cast<unsigned>(pos.epSquare);
  if (!tb_probe_hard(stm, ep, tb_NOCASTLE, white, black, whiteKinds, blackKinds, &info, &plies))
    return -1000;
  if (info == tb_DRAW) return 1000;
  bool moverWins = (info == tb_WMATE) == (pos.side == 0);
  return moverWins ? static_cast<int>(plies) : -static_cast<int>(plies);
}

int OurDistance(uint8_t level) {
  if (level == 0) return 1000;
  int plies = level - 1;
  return plies % 2 == 1 ? plies : -plies;
}

} // namespace

TEST(TbGenGaviota, ThreeManTablesAgreeEverywhere) {
  GaviotaTables gaviota;
  TbGenContext ctx;
  for (const char* name : {"kpk", "knk", "kbk", "krk", "kqk"}) {
    const TbGenTable* t = TbGenerate(ctx, name);
    ASSERT_NE(t, nullptr) << name;
    for (int s = 0; s < 2; s++) {
      int compared = 0, mismatches = 0;
      TbGenForEachPosition(*t, s, [&](const TbGenPosition& pos, uint8_t level) {
        compared++;
        int expected = GaviotaDistance(*t, pos), ours = OurDistance(level);
        if (expected != ours && mismatches++ < 5) {
          ADD_FAILURE() << name << " side " << s << " kings " << pos.squares[0] << ","
                        << pos.squares[1] << " man " << pos.squares[2] << ": ours " << ours
                        << ", Gaviota " << expected;
        }
      });
      EXPECT_EQ(mismatches, 0) << name << " side " << s;
      EXPECT_GT(compared, 1000) << name;
    }
  }
}

#else

TEST(TbGenGaviota, ThreeManTablesAgreeEverywhere) {
  GTEST_SKIP() << "libgaviotatb not found";
}

#endif
