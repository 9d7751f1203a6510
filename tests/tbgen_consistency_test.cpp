// Generated 4-man tables, read through the engine: every stored value must be
// what one ply of search over the stored values of its successors gives, and
// the generator's own reading must match the files. The slow suite covers
// whole tables; this one samples two tables quickly.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tbgen_support.h"

TEST(TbGenConsistency, SampledPositionsAgreeWithTheirSuccessors) {
  const TbGenTestTables made = TbGenTestMake({"kqkr", "kbnk"}, "consistency");
  TbConfigureFrom(made.dir.c_str(), "4096");
  ASSERT_EQ(TbMaxMen, 4);
  // The longest wins of these endings are well known.
  EXPECT_EQ(TbGenLongestMate(made["kqkr"]), 35);
  EXPECT_EQ(TbGenLongestMate(made["kbnk"]), 33);
  EXPECT_EQ(TbGenLongestMate(made["kqk"]), 10);
  EXPECT_EQ(TbGenLongestMate(made["krk"]), 16);
  std::mt19937 rng(7);
  for (const char* name : {"kqkr", "kbnk"}) {
    const TbGenTable& t = made[name];
    int mismatches = 0, decisive = 0;
    for (int k = 0; k < 4000; k++) {
      int s = k % 2, squares[TbGenMaxMen];
      ASSERT_TRUE(TbGenTestRandomPosition(t, rng, s, squares));
      bool turned = rng() % 2;
      Position pos = TbGenTestPosition(t, squares, s, -1, turned);
      int stored = TbGenTestByte(TbProbePosition(pos, 0));
      TbGenPosition gen{{squares[0], squares[1], squares[2], squares[3]}, s, -1};
      int generated = TbGenStoredValue(t, gen);
      int searched = TbGenTestOnePly(pos);
      decisive += stored != 0;
      if ((stored != searched || stored != generated) && mismatches++ < 5) {
        ADD_FAILURE() << name << " " << squares[0] << " " << squares[1] << " " << squares[2] << " "
                      << squares[3] << " side " << s << (turned ? " turned" : "") << ": stored "
                      << stored << ", generated " << generated << ", one ply " << searched;
      }
    }
    EXPECT_EQ(mismatches, 0) << name;
    EXPECT_GT(decisive, 1000) << name;
  }
  TbShutdown();
}
