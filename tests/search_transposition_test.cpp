// Probe and store of the transposition table: bound classification and
// clipping, depth requirements, null-move advice, slot replacement and planted
// principal-variation moves.
#include <gtest/gtest.h>

#include <vector>

#include "search/classic/think.h"
#include "search/transposition.h"

namespace {

// A small table of its own, so that bucket placement is known.
class TranspositionTest : public ::testing::Test {
protected:
  void SetUp() override {
    entries.assign(16, TtEntry{});
    table.entries = entries.data();
    table.entryCount = 16;
    table.searchGeneration = 5;
  }

  struct Probe {
    int score, threat, nullAdvice, move;
  };
  Probe ProbeAt(HashKey key, int alpha, int beta, int required) const {
    Probe p{0, -1, 1, -1};
    p.score = TtProbe(table, key, alpha, beta, required, &p.threat, &p.nullAdvice, &p.move);
    return p;
  }

  // entries.assign keeps the vector's storage, so table.entries stays valid.
  std::vector<TtEntry> entries;
  TranspositionTable table;
};

// Keys in bucket 4 (entries 4 and 5), told apart by their low halves.
constexpr HashKey KeyA{0x1111, 0xABCD0004};
constexpr HashKey KeyB{0x2222, 0xABCD0005};
constexpr HashKey KeyC{0x3333, 0x12340004}; // same bucket, another lock and check

TEST_F(TranspositionTest, StoresTheWindowEdgeOrTheExactScore) {
  struct Case {
    int score, alpha, beta;
    bool stored;
    int bound, value;
  } cases[] = {
      {40, 10, 20, true, TT_LOWER, 20},
      {5, 10, 20, true, TT_UPPER, 10},
      {15, 10, 20, true, TT_EXACT, 15},
      {20, 10, 20, true, TT_LOWER, 20},
      {10, 10, 20, true, TT_UPPER, 10},
      {9999990, -10000000, 10000000, true, TT_LOWER, 32000},
      {-9999990, -10000000, 10000000, true, TT_UPPER, -32000},
      {-9999990, -10000001, -9999995, false, 0, 0}, // lower bound at -9999995
      {9999990, 9999995, 10000001, false, 0, 0},    // upper bound at 9999995
      {31999, -32000, 32001, true, TT_EXACT, 31999},
      {40000, -32000, 32001, true, TT_LOWER, 32000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "score " << c.score << " window " << c.alpha << "," << c.beta);
    entries.assign(16, TtEntry{});
    TtStore(table, KeyA, c.score, c.alpha, c.beta, 7, 1234, 1);
    const TtFields e = TtReadEntry(entries[4]);
    if (!c.stored) {
      EXPECT_EQ(e.lock, 0u);
      continue;
    }
    EXPECT_EQ(e.lock, KeyA.lo);
    EXPECT_EQ(e.check, KeyA.hi >> 16);
    EXPECT_EQ(e.bound, c.bound);
    EXPECT_EQ(e.score, c.value);
    EXPECT_EQ(e.depth, 7);
    EXPECT_EQ(e.move, 1234);
    EXPECT_EQ(e.age, 5);
    EXPECT_EQ(e.threat, 1);
  }
}

TEST_F(TranspositionTest, ProbeNeedsDepthAndAFittingBound) {
  struct Case {
    int storedScore, storeAlpha, storeBeta, storedDepth;
    int alpha, beta, required;
    int score, nullAdvice;
  } cases[] = {
      // Exact entries answer any window once deep enough.
      {15, 10, 20, 10, -100, 100, 10, 15, 0},
      {15, 10, 20, 9, -100, 100, 10, TtMiss, 0},
      // Upper bound 10: answers when at or below alpha.
      {5, 10, 20, 10, 10, 30, 10, 10, 0},
      {5, 10, 20, 10, 9, 30, 10, TtMiss, 0},
      // Lower bound 20: answers when at or above beta; never advises on the null move.
      {40, 10, 20, 10, 0, 20, 10, 20, 1},
      {40, 10, 20, 10, 0, 21, 10, TtMiss, 1},
      // Too shallow: the move and threat come back, no score.
      {5, 10, 20, 9, 10, 30, 10, TtMiss, 0},
      // Stored depth 2 against required 10: still advice against the null move.
      {5, 10, 20, 2, 50, 60, 10, TtMiss, 0},
      // Stored depth 1 is more than eight half plies short: no advice.
      {5, 10, 20, 1, 50, 60, 10, TtMiss, 1},
      // An upper bound not below beta gives no advice.
      {5, 10, 20, 10, 0, 10, 10, TtMiss, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.storedScore << "@" << c.storedDepth
                                    << " probe " << c.alpha << "," << c.beta << "@" << c.required);
    entries.assign(16, TtEntry{});
    TtStore(table, KeyA, c.storedScore, c.storeAlpha, c.storeBeta, c.storedDepth, 77, 1);
    const Probe p = ProbeAt(KeyA, c.alpha, c.beta, c.required);
    EXPECT_EQ(p.score, c.score);
    EXPECT_EQ(p.nullAdvice, c.nullAdvice);
    EXPECT_EQ(p.move, 77);
    EXPECT_EQ(p.threat, 1);
  }
}

TEST_F(TranspositionTest, MissClearsOnlyTheMove) {
  TtStore(table, KeyA, 15, 10, 20, 10, 77, 1);
  for (HashKey other : {KeyB, KeyC, HashKey{KeyA.lo, KeyA.hi ^ 0x00010000}}) {
    const Probe p = ProbeAt(other, 10, 20, 0);
    EXPECT_EQ(p.score, TtMiss);
    EXPECT_EQ(p.move, 0);
    EXPECT_EQ(p.threat, -1);
    EXPECT_EQ(p.nullAdvice, 1);
  }
  EXPECT_EQ(TtHashMove(table, KeyA), 77);
  EXPECT_EQ(TtHashMove(table, KeyB), 0);
}

TEST_F(TranspositionTest, ReplacementKeepsTheCurrentSearchesPositions) {
  // A deeper newcomer takes the first slot and the first entry moves to the second.
  TtStore(table, KeyA, 15, 10, 20, 6, 1, 0);
  TtStore(table, KeyB, 15, 10, 20, 8, 2, 0);
  EXPECT_EQ(TtReadEntry(entries[4]).lock, KeyB.lo);
  EXPECT_EQ(TtReadEntry(entries[5]).lock, KeyA.lo);
  EXPECT_EQ(TtHashMove(table, KeyA), 1);
  EXPECT_EQ(TtHashMove(table, KeyB), 2);

  // A shallower newcomer goes to the second slot.
  entries.assign(16, TtEntry{});
  TtStore(table, KeyA, 15, 10, 20, 8, 1, 0);
  TtStore(table, KeyB, 15, 10, 20, 6, 2, 0);
  EXPECT_EQ(TtReadEntry(entries[4]).lock, KeyA.lo);
  EXPECT_EQ(TtReadEntry(entries[5]).lock, KeyB.lo);

  // An entry of an older search is simply overwritten.
  entries.assign(16, TtEntry{});
  TtStore(table, KeyA, 15, 10, 20, 8, 1, 0);
  table.searchGeneration = 6;
  TtStore(table, KeyB, 15, 10, 20, 2, 2, 0);
  EXPECT_EQ(TtReadEntry(entries[4]).lock, KeyB.lo);
  EXPECT_EQ(TtReadEntry(entries[5]).lock, 0u);
  EXPECT_EQ(TtHashMove(table, KeyA), 0);

  // The same position at equal depth: an exact score replaces, a weaker bound does not.
  entries.assign(16, TtEntry{});
  TtStore(table, KeyA, 5, 10, 20, 8, 1, 0); // upper 10
  TtStore(table, KeyA, 5, 12, 20, 8, 2, 0); // upper 12: looser, not stored
  EXPECT_EQ(TtReadEntry(entries[4]).score, 10);
  EXPECT_EQ(TtReadEntry(entries[5]).lock, 0u);
  TtStore(table, KeyA, 5, 8, 20, 8, 3, 0); // upper 8: tighter, replaces
  EXPECT_EQ(TtReadEntry(entries[4]).score, 8);
  EXPECT_EQ(TtReadEntry(entries[4]).move, 3);
  TtStore(table, KeyA, 15, 10, 20, 8, 4, 0); // exact replaces
  EXPECT_EQ(TtReadEntry(entries[4]).bound, TT_EXACT);
  EXPECT_EQ(TtReadEntry(entries[5]).lock, 0u); // the same position is not copied aside
  TtStore(table, KeyA, 15, 10, 20, 7, 5, 0);   // shallower, same position: nothing stored
  EXPECT_EQ(TtReadEntry(entries[4]).move, 4);
  EXPECT_EQ(TtReadEntry(entries[5]).lock, 0u);
}

TEST_F(TranspositionTest, PlantedMoveIsHandedOutButNeverCutsOff) {
  TtStore(table, KeyA, 15, 10, 20, 10, 1, 1);
  TtStorePvMove(table, KeyA, 99);
  EXPECT_EQ(TtHashMove(table, KeyA), 99);
  for (const auto& window : {std::pair{-100, 100}, {-30000, -25000}, {-25000, 30000}}) {
    const Probe p = ProbeAt(KeyA, window.first, window.second, 0);
    EXPECT_EQ(p.score, TtMiss);
    EXPECT_EQ(p.move, 99);
    EXPECT_EQ(p.threat, 1); // kept from the entry it was planted over
  }
  // Planting into a fresh bucket leaves bound and depth as they were.
  TtStorePvMove(table, KeyB, 42);
  EXPECT_EQ(TtHashMove(table, KeyB), 42);
  EXPECT_EQ(ProbeAt(KeyB, -100, 100, 0).score, TtMiss);
}

} // namespace
