// Every legal position of a half numbers below the half's expected size, and
// positions related by the symmetries a half exploits share their index.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "egtb/index_tables.h"
#include "egtb/indexing.h"
#include "support/tb_positions.h"

namespace {

class IndexBounds : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(TbBuildIndexTables()); }
};

TEST_F(IndexBounds, ThreeMenExhaustive) {
  for (int t = 1; t <= 5; ++t) {
    TbTestHalfMaximum m = TbTestExhaustiveMaximum(t);
    for (int s = 0; s < 2; ++s) {
      EXPECT_GT(m.legal[s], 0u);
      EXPECT_LT(m.largest[s], TbCatalogue[t].expectedSize[s]) << TbCatalogue[t].name << s;
      // The files hold exactly the values up to the largest one reached.
      EXPECT_EQ(m.largest[s] + 1, TbCatalogue[t].expectedSize[s]) << TbCatalogue[t].name << s;
    }
  }
}

// The en-passant indexes follow the plain ones at the end of each half of the
// six tables with pawns on both sides: all of them, exhaustively.
TEST_F(IndexBounds, EnPassantPositionsExhaustive) {
  const char* names[] = {"kpkp", "kppkp", "knpkp", "kbpkp", "krpkp", "kqpkp"};
  TbTestEpMaximum results[6][2];
  std::vector<std::thread> workers;
  for (int i = 0; i < 6; ++i)
    for (int s = 0; s < 2; ++s)
      workers.emplace_back(
          [&, i, s] { results[i][s] = TbTestEnPassantMaximum(TbTestTableNumber(names[i]), s); });
  for (auto& w : workers) w.join();
  for (int i = 0; i < 6; ++i)
    for (int s = 0; s < 2; ++s) {
      int t = TbTestTableNumber(names[i]);
      EXPECT_GT(results[i][s].positions, 0u) << names[i];
      // The files end exactly at the largest one.
      EXPECT_EQ(results[i][s].largest + 1, TbCatalogue[t].expectedSize[s])
          << names[i] << " s " << s;
    }
}

// The largest index of a half belongs to a position on its last king pair;
// over all of them, every half of five men without en passant ends where its
// file ends, and those with it stay within their plain count.
TEST_F(IndexBounds, FiveMenLastKingPairExhaustive) {
  std::vector<TbTestHalfMaximum> results(TbTableCount + 1);
  std::vector<std::thread> workers;
  for (int w = 0; w < 8; ++w)
    workers.emplace_back([w, &results] {
      for (int t = 36 + w; t <= TbTableCount; t += 8) results[t] = TbTestLastKingPairMaximum(t);
    });
  for (auto& w : workers) w.join();
  for (int t = 36; t <= TbTableCount; ++t)
    for (int s = 0; s < 2; ++s) {
      // A half with en passant numbers its own positions past the plain ones.
      if (TbHalfSchemes[t][s].epKind)
        EXPECT_LE(results[t].largest[s] + 1, TbPlainIndexCount(t, s)) << TbCatalogue[t].name;
      else
        EXPECT_EQ(results[t].largest[s] + 1, TbCatalogue[t].expectedSize[s])
            << TbCatalogue[t].name << " s " << s;
    }
}

// Random legal positions of every table of four and five men, with their
// en-passant variants: indexes stay below the size, do not depend on which
// side plays White, and for pawnless tables not on the board's symmetries.
TEST_F(IndexBounds, FourAndFiveMenSampled) {
  std::mt19937 random(20261222);
  for (int t = 6; t <= TbTableCount; ++t) {
    TbTestPlacement p = TbTestMaterial(t);
    const TbHalfScheme& scheme = TbHalfSchemes[t][0];
    int samples = t < 36 ? 20000 : 4000;
    for (int n = 0; n < samples; ++n) {
      for (int i = 0; i < p.count; ++i)
        p.squares[i] = p.kinds[i] == PAWN ? 8 + int(random() % 48) : int(random() % 64);
      for (int s = 0; s < 2; ++s) {
        if (!TbTestLegal(p, s)) continue;
        int eps[5] = {64};
        int count = 1 + TbTestEpSquares(p, s, eps + 1);
        for (int e = 0; e < count; ++e) {
          uint32_t index = TbTestIndex(p, s, eps[e]);
          ASSERT_LT(index, TbCatalogue[t].expectedSize[s])
              << TbCatalogue[t].name << " s " << s << " ep " << eps[e];
          ASSERT_EQ(TbTestIndex(p, s, eps[e], true), index) << TbCatalogue[t].name;
        }
        if (scheme.pawns) {
          TbTestPlacement mirrored = p;
          for (int i = 0; i < p.count; ++i) mirrored.squares[i] ^= 7;
          ASSERT_EQ(TbTestIndex(mirrored, s, 64), TbTestIndex(p, s, 64)) << TbCatalogue[t].name;
        } else {
          // Kings both on the long diagonal leave the men unreduced.
          int k1 = p.squares[s], k2 = p.squares[1 - s];
          int q = QuadrantMask[k1];
          if (TbOnDiagonal(k1 ^ q) && TbOnDiagonal(k2 ^ q)) continue;
          for (int sym = 1; sym < 8; ++sym) {
            TbTestPlacement image = p;
            for (int i = 0; i < p.count; ++i) {
              int x = p.squares[i] ^ ((sym & 1) ? 7 : 0) ^ ((sym & 2) ? 56 : 0);
              image.squares[i] = (sym & 4) ? TransposeTable[x] : x;
            }
            ASSERT_EQ(TbTestIndex(image, s, 64), TbTestIndex(p, s, 64))
                << TbCatalogue[t].name << " symmetry " << sym;
          }
        }
      }
    }
  }
}

} // namespace
