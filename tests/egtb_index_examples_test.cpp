// Index values of hand-checked positions, the scheme's fixed points.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "egtb/indexing.h"
#include "egtb/tables.h"
#include "support/tb_positions.h"

namespace {

int Sq(const char* name) {
  return (name[1] - '1') * 8 + (name[0] - 'a');
}

// "Kc3 Nf3" style: the king first, then men as kind letter and square.
TbSideRecord Side(std::initializer_list<const char*> men) {
  TbSideRecord r{};
  int slot = 0;
  for (const char* m : men) {
    if (slot == 0) {
      r.kinds[0] = 6;
      r.squares[0] = Sq(m);
    } else {
      const char* kinds = " PNBRQ";
      r.kinds[slot] = int(std::strchr(kinds, m[0]) - kinds);
      r.squares[slot] = Sq(m + 1);
    }
    ++slot;
  }
  return r;
}

class IndexExamples : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(TbBuildIndexTables()); }
};

TEST_F(IndexExamples, KnownIndexes) {
  struct Case {
    const char* table;
    int side;
    TbSideRecord first, second;
    int ep, mirror;
    uint32_t index;
  };
  const Case cases[] = {
      {"knk", 1, Side({"c3", "Nf3"}), Side({"a8"}), 64, 0, 973},
      {"kqk", 0, Side({"e1", "Qd1"}), Side({"e8"}), 64, 0, 11181},
      // Reflections of each other in the long diagonal.
      {"kqk", 0, Side({"b2", "Qc5"}), Side({"a8"}), 64, 0, 11708},
      {"kqk", 0, Side({"b2", "Qe3"}), Side({"h1"}), 64, 0, 11708},
      // Reflections in the central file.
      {"kpk", 0, Side({"h1", "Ph2"}), Side({"h8"}), 64, 0, 2380},
      {"kpk", 0, Side({"a1", "Pa2"}), Side({"a8"}), 64, 0, 2380},
      // The first side Black (its pawn goes down) and the same position with colours exchanged.
      {"kpk", 1, Side({"e8", "Pe7"}), Side({"e1"}), 64, 1, 10854},
      {"kpk", 1, Side({"e1", "Pe2"}), Side({"e8"}), 64, 0, 10854},
      {"kpkp", 0, Side({"e1", "Pe5"}), Side({"e8", "Pd5"}), 64, 0, 494044},
      {"kpkp", 0, Side({"e1", "Pe5"}), Side({"e8", "Pd5"}), Sq("d6"), 0, 3841424},
      // Both White pawns may take; the one on the lower square is the capturer.
      {"kppkp", 0, Side({"a1", "Pd5", "Pf5"}), Side({"h8", "Pe5"}), Sq("e6"), 0, 83143598},
      {"kppkp", 0, Side({"a1", "Pf5", "Pd5"}), Side({"h8", "Pe5"}), Sq("e6"), 0, 83143598},
      // The order of the two bishops in the record carries no meaning.
      {"kbbnk", 1, Side({"a1", "Bc1", "Bf1", "Nb1"}), Side({"h8"}), 64, 0, 3744055},
      {"kbbnk", 1, Side({"a1", "Nb1", "Bf1", "Bc1"}), Side({"h8"}), 64, 0, 3744055},
      // Black in check with White to move: beyond the half's 27030 entries.
      {"krk", 0, Side({"d4", "Rf8"}), Side({"h8"}), 64, 0, 27035},
  };
  for (const Case& c : cases) {
    int t = TbTestTableNumber(c.table);
    ASSERT_NE(t, 0) << c.table;
    EXPECT_EQ(TbCatalogue[t].indexFunctions[c.side](c.first, c.second, c.ep, c.mirror), c.index)
        << c.table << " side " << c.side << " expected " << c.index;
  }
}

TEST_F(IndexExamples, UnnumberablePositionsGiveNoIndex) {
  int kpk = TbTestTableNumber("kpk"), krk = TbTestTableNumber("krk");
  // Kings side by side; a pawn on the last rank; the rook next to the other king.
  EXPECT_EQ(TbCatalogue[kpk].indexFunctions[0](Side({"e4", "Pa2"}), Side({"e5"}), 64, 0),
            TbNoIndex);
  EXPECT_EQ(TbCatalogue[kpk].indexFunctions[1](Side({"e1", "Pa8"}), Side({"e5"}), 64, 0),
            TbNoIndex);
  EXPECT_EQ(TbCatalogue[krk].indexFunctions[0](Side({"a1", "Rh7"}), Side({"h8"}), 64, 0),
            TbNoIndex);
}

TEST_F(IndexExamples, EnPassantSquareWithoutCapturerIsIgnored) {
  int kpkp = TbTestTableNumber("kpkp");
  TbIndexFunction f = TbCatalogue[kpkp].indexFunctions[0];
  TbSideRecord white = Side({"e1", "Pe5"});
  uint32_t plain = f(white, Side({"e8", "Ph5"}), 64, 0);
  // h6 is no capture for the e5 pawn, and a6 has no pawn that just passed it.
  EXPECT_EQ(f(white, Side({"e8", "Ph5"}), Sq("h6"), 0), plain);
  EXPECT_EQ(f(white, Side({"e8", "Pd5"}), Sq("a6"), 0), f(white, Side({"e8", "Pd5"}), 64, 0));
}

TEST(Catalogue, NamesSizesAndSchemes) {
  EXPECT_EQ(TbCatalogue[0].indexFunctions[0], nullptr);
  for (int t = 1; t <= TbTableCount; ++t) {
    const TbDescriptor& d = TbCatalogue[t];
    EXPECT_EQ(d.number, t);
    EXPECT_STREQ(d.name, TbTableNames[t].text);
    EXPECT_EQ(int(std::strlen(d.name)), TbTableMen(t)) << d.name;
    for (int s = 0; s < 2; ++s) {
      EXPECT_NE(d.indexFunctions[s], nullptr);
      EXPECT_FALSE(TbHalfRegistered(t, s));
    }
  }
  EXPECT_STREQ(TbCatalogue[6].name, "kpkp");
  EXPECT_STREQ(TbCatalogue[21].name, "kppk");
  EXPECT_STREQ(TbCatalogue[36].name, "kppkp");
  EXPECT_STREQ(TbCatalogue[111].name, "kpppk");
}

} // namespace
