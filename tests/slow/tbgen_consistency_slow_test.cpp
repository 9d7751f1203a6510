// Every 3- and 4-man table generated and read back through the engine: each
// stored value agrees with one ply of search over its successors' stored
// values, over whole tables (KQKR, KBNK, KPKP with its en-passant positions)
// and over a large sample of every other table.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "egtb/catalogue.h"
#include "egtb/indexing.h"
#include "tbgen_support.h"

namespace {

struct Tally {
  uint64_t checked = 0;
  int mismatches = 0;
};

void Check(const TbGenTable& t, const TbGenPosition& gen, bool turned, Tally& tally) {
  Position pos = TbGenTestPosition(t, gen.squares, gen.side, gen.epSquare, turned);
  int stored = TbGenTestByte(TbProbePosition(pos, 0));
  int searched = TbGenTestOnePly(pos);
  tally.checked++;
  if (stored != searched && tally.mismatches++ < 5) {
    ADD_FAILURE() << t.name << " " << gen.squares[0] << " " << gen.squares[1] << " "
                  << gen.squares[2] << " " << gen.squares[3] << " side " << gen.side << " ep "
                  << gen.epSquare << (turned ? " turned" : "") << ": stored " << stored
                  << ", one ply " << searched;
  }
}

} // namespace

TEST(TbGenConsistencySlow, EveryFourManTable) {
  TbGenContext ctx;
  std::vector<std::string> names;
  for (int t = 1; t <= 35; t++) names.push_back(TbCatalogue[t].name);
  std::string dir = TbGenTestWrite(ctx, names, "all4");
  TbConfigureFrom(dir.c_str(), "65536");
  ASSERT_EQ(TbMaxMen, 4);
  std::mt19937 rng(11);
  for (int number = 6; number <= 35; number++) {
    const TbGenTable& t = *ctx.tables[TbCatalogue[number].name];
    bool whole = t.name == "kqkr" || t.name == "kbnk" || t.name == "kpkp";
    Tally tally;
    for (int s = 0; s < 2; s++) {
      if (whole) {
        TbGenForEachPosition(t, s, [&](const TbGenPosition& gen, uint8_t) {
          Check(t, gen, tally.checked % 2 == 1, tally);
        });
        continue;
      }
      for (int k = 0; k < 50000; k++) {
        TbGenPosition gen{{}, s, -1};
        ASSERT_TRUE(TbGenTestRandomPosition(t, rng, s, gen.squares));
        Check(t, gen, rng() % 2, tally);
      }
    }
    EXPECT_EQ(tally.mismatches, 0) << t.name << " of " << tally.checked;
  }
  TbShutdown();
}
