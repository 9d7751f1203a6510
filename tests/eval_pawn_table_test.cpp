// The pawn table: what an entry records, that a cached entry is the fresh one,
// that the stage is part of its key, and how the tables are sized from the
// host's allowance.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "eval/evaluate.h"
#include "eval_support.h"
#include "host/exports.h"
#include "host/session.h"
#include "search/transposition.h"
#include "support/func3_recorder.h"

namespace {

class EvalPawnTable : public testing::Test {
protected:
  void SetUp() override { PrepareEvaluation(); }
};

bool SameFacts(const PawnHashEntry& a, const PawnHashEntry& b) {
  // Everything after the check word.
  return std::memcmp(reinterpret_cast<const char*>(&a) + 4, reinterpret_cast<const char*>(&b) + 4,
                     sizeof(PawnHashEntry) - 4) == 0;
}

PawnHashEntry Fresh(const Position& pos) {
  PawnHashEntry entry;
  std::memset(&entry, 0, sizeof entry);
  EvaluatePawns(TestEval, pos, entry);
  return entry;
}

TEST_F(EvalPawnTable, NoPawns) {
  const Position pos = FromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  for (int stage : {0, 2, 3}) {
    LoadStage(stage, pos);
    const PawnHashEntry e = Fresh(pos);
    EXPECT_EQ(e.score, 0);
    EXPECT_EQ(e.openFiles, 0xFF);
    EXPECT_EQ(e.whiteHalfOpen, 0xFF);
    EXPECT_EQ(e.blackHalfOpen, 0xFF);
    EXPECT_EQ(e.whitePassed | e.blackPassed | e.whiteOutposts | e.blackOutposts, 0);
    // Shelter holes in stages 0 to 2: 12+6 + 10+5 + 10+5 and 8+4 + 10+5 + 10+5.
    const int kingside = stage < 3 ? 48 : 0;
    const int queenside = stage < 3 ? 42 : 0;
    EXPECT_EQ(e.whiteKingsideWeakness, kingside);
    EXPECT_EQ(e.blackKingsideWeakness, kingside);
    EXPECT_EQ(e.whiteQueensideWeakness, queenside);
    EXPECT_EQ(e.blackQueensideWeakness, queenside);
  }
}

TEST_F(EvalPawnTable, EntryFacts) {
  LoadStage(3, Position{});
  // d4 against c3 and e3 behind it: passed; c5 stops it; d3 does not.
  EXPECT_EQ(Fresh(FromFen("4k3/8/8/8/3P4/2p1p3/8/4K3 w - - 0 1")).whitePassed, 1 << 3);
  EXPECT_EQ(Fresh(FromFen("4k3/8/8/2p5/3P4/8/8/4K3 w - - 0 1")).whitePassed, 0);
  EXPECT_EQ(Fresh(FromFen("4k3/8/8/8/3P4/3p4/8/4K3 w - - 0 1")).whitePassed, 1 << 3);
  // A passer on its second rank is marked even though it earns nothing.
  EXPECT_EQ(Fresh(FromFen("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1")).whitePassed, 1 << 3);

  // Three pawns on one file: three doubled pairs, and each is backward and
  // isolated: nine weaknesses on the queenside.
  EXPECT_EQ(Fresh(FromFen("4k3/8/8/8/3P4/3P4/3P4/4K3 w - - 0 1")).whiteQueensideWeakness, 9);

  // d3 backward and watched from c5: two weaknesses; c4 and e4 are supported.
  // Black's c5 is backward and isolated and watched by d3: three.
  const PawnHashEntry e = Fresh(FromFen("4k3/8/8/2p5/2P1P3/3P4/8/4K3 w - - 0 1"));
  EXPECT_EQ(e.whiteQueensideWeakness, 2);
  EXPECT_EQ(e.whiteKingsideWeakness, 0);
  EXPECT_EQ(e.blackQueensideWeakness, 3);
  EXPECT_EQ(e.openFiles, 0xFF & ~0b11100);
  // For Black the d-file stays half-open: its only pawn, d3, is backward.
  EXPECT_EQ(e.blackHalfOpen, 0xFF & ~0b10100);
  EXPECT_EQ(e.whiteHalfOpen, 0xFF & ~0b11100);
  EXPECT_EQ(e.whitePassed, 1 << 4); // e4; c5 is two files away
  EXPECT_EQ(e.blackPassed, 0);
  // Outposts: d5 (guarded by c4 and e4) and f5 (by e4): no Black pawn beside
  // them further up. c5 holds a pawn. For Black, d4 behind c5: c4 and e4 are
  // level with it, not below.
  EXPECT_EQ(e.whiteOutposts, (1 << 1) | (1 << 3));
  EXPECT_EQ(e.blackOutposts, 1 << 1);
}

TEST_F(EvalPawnTable, CachedEntryIsTheFreshOne) {
  const char* fens[] = {
      StartFen,
      "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
      "8/5pk1/6p1/3P4/1p6/8/5PPP/6K1 w - - 0 40",
  };
  for (const char* fen : fens) {
    const Position pos = FromFen(fen);
    SetGameStage(TestEval, pos);
    const PawnHashEntry& cached = LookUpPawns(TestEval, pos);
    EXPECT_EQ(cached.check, PawnHashKey(pos, TestEval.gameStage).lo);
    EXPECT_TRUE(SameFacts(cached, Fresh(pos))) << fen;
    // A second look-up is a hit: it hands back the stored entry untouched.
    EXPECT_EQ(&LookUpPawns(TestEval, pos), &cached);
    EXPECT_TRUE(SameFacts(LookUpPawns(TestEval, pos), Fresh(pos))) << fen;
  }
}

TEST_F(EvalPawnTable, StageIsPartOfTheKey) {
  const Position pos = FromFen("4k3/pp3ppp/8/3P4/8/8/PP3PPP/4K3 w - - 0 1");
  LoadStage(1, pos);
  const HashKey key1 = PawnHashKey(pos, TestEval.gameStage);
  const PawnHashEntry* entry1 = &LookUpPawns(TestEval, pos);
  const int score1 = entry1->score;
  LoadStage(2, pos);
  const HashKey key2 = PawnHashKey(pos, TestEval.gameStage);
  const PawnHashEntry* entry2 = &LookUpPawns(TestEval, pos);
  EXPECT_NE(key1, key2);
  EXPECT_NE(entry1, entry2);
  EXPECT_EQ(entry1->check, key1.lo); // still there
  EXPECT_EQ(entry2->check, key2.lo);
  // The passer on d5 is worth more in the later stage.
  EXPECT_NE(score1, entry2->score);
}

TEST(EvalHashSizes, EntriesFromTheAllowance) {
  struct Case {
    int megabytes;
    uint32_t pawnEntries, ttEntries;
  };
  const Case cases[] = {
      {1, 8192, 32768},
      {32, 262144, 1048576},
      {64, 524288, 2097152},
      {97, 1048576, 2097152},
      {256, 2097152, 8388608},
      {4294, 33554432, 134217728},
      // Below one megabyte the byte count would wrap: taken as one megabyte.
      {0, 8192, 32768},
      {-5, 8192, 32768},
  };
  for (const Case& c : cases) {
    uint32_t pawns = 0;
    uint32_t tt = 0;
    HashTableSizes(c.megabytes, pawns, tt);
    EXPECT_EQ(pawns, c.pawnEntries) << c.megabytes << " MB";
    EXPECT_EQ(tt, c.ttEntries) << c.megabytes << " MB";
  }
  // 32 MB: 26214400 bytes in all.
  uint32_t pawns = 0;
  uint32_t tt = 0;
  HashTableSizes(32, pawns, tt);
  EXPECT_EQ(20u * (pawns + tt), 26214400u);
}

bool AllZero(const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i)
    if (p[i] != 0) return false;
  return true;
}

TEST(EvalHashSizes, Eng1AllocatesZeroFilledAndEng2Frees) {
  HostRecords records;
  ResetFunc3Recorder();
  if (Eng5()) Eng2();
  // 100000 KB is 97 whole megabytes.
  ASSERT_EQ(Eng1(records.pv.data(), records.move.data(), records.depth.data(), records.node.data(),
                 records.settings.data(), 100000),
            0);
  const PawnTable& pawns = Engine.tables.pawnTable;
  const TranspositionTable& tt = Engine.tables.transpositionTable;
  EXPECT_EQ(pawns.entryCount, 1048576u);
  EXPECT_EQ(tt.entryCount, 2097152u);
  ASSERT_NE(pawns.entries, nullptr);
  ASSERT_NE(tt.entries, nullptr);
  EXPECT_TRUE(AllZero(pawns.entries, pawns.entryCount * sizeof(PawnHashEntry)));
  EXPECT_TRUE(AllZero(tt.entries, tt.entryCount * sizeof(TtEntry)));
  EXPECT_EQ(Eng2(), 1);
  EXPECT_EQ(pawns.entries, nullptr);
  EXPECT_EQ(tt.entries, nullptr);
  EXPECT_EQ(pawns.entryCount, 0u);
  EXPECT_EQ(tt.entryCount, 0u);
  FreeHashTables(Engine.tables); // harmless when nothing is allocated
}

} // namespace
