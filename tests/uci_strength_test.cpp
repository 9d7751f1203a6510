// The strength limit's plan and its choice among the searched lines: budgets
// that fall with the rating, errors that grow as it falls, and a choice that
// stays among the lines, within the plan's loss and repeatable for a seed.
#include <gtest/gtest.h>

#include <vector>

#include "uci/strength.h"

namespace {

// Modern above Classic's full strength, Classic from there down; within a
// style the budget falls with the rating, and the lines and errors grow.
TEST(StrengthPlan, WeakensSteadilyAsTheRatingFalls) {
  StrengthPlan above = PlanStrength(MaxStrengthElo);
  EXPECT_EQ(above.style, SearchStyle::Modern);
  EXPECT_GE(above.nodes, 500000);
  EXPECT_GE(PlanStrength(FullClassicElo).nodes, 500000);
  for (int elo = MaxStrengthElo - 25; elo >= MinStrengthElo; elo -= 25) {
    SCOPED_TRACE(elo);
    const StrengthPlan plan = PlanStrength(elo);
    EXPECT_EQ(plan.style, elo > FullClassicElo ? SearchStyle::Modern : SearchStyle::Classic);
    if (plan.style == above.style) {
      EXPECT_LT(plan.nodes, above.nodes);
    }
    EXPECT_GE(plan.lines, above.lines);
    EXPECT_GE(plan.errorPerMille, above.errorPerMille);
    EXPECT_GE(plan.maxLoss, above.maxLoss);
    EXPECT_GE(plan.lines, 1);
    EXPECT_LE(plan.errorPerMille, 1000);
    above = plan;
  }
  EXPECT_GE(above.nodes, 50);
  EXPECT_LE(above.nodes, 1000);
  EXPECT_GT(above.errorPerMille, 0);
  EXPECT_GT(above.lines, 1);
}

TEST(StrengthPlan, RatingsOutsideTheRangeTakeItsEnds) {
  for (const auto& [outside, end] : {std::pair{MinStrengthElo - 500, MinStrengthElo},
                                     {0, MinStrengthElo},
                                     {MaxStrengthElo + 1, MaxStrengthElo},
                                     {100000, MaxStrengthElo}}) {
    const StrengthPlan a = PlanStrength(outside), b = PlanStrength(end);
    EXPECT_EQ(a.style, b.style) << outside;
    EXPECT_EQ(a.nodes, b.nodes) << outside;
    EXPECT_EQ(a.lines, b.lines) << outside;
    EXPECT_EQ(a.errorPerMille, b.errorPerMille) << outside;
    EXPECT_EQ(a.maxLoss, b.maxLoss) << outside;
  }
}

struct LinesCase {
  const char* what;
  // The first score is the reference from which every loss is measured, so a case needs at least
  // one entry.
  std::vector<int> scores;
};

const LinesCase LinesCases[] = {
    {"one line", {35}},
    {"equal lines", {10, 10, 10, 10}},
    {"spread", {50, 20, -40, -150, -400}},
    {"winning mate first", {31990, 300, 280}},
    {"mated in every line", {-31990, -31992, -31994}},
    {"extreme scores", {2147483647, -2147483647 - 1, 0}},
    {"a later line better than the first", {0, 60, -10}},
};

TEST(ChooseLine, StaysAmongTheLinesAndWithinThePlansLoss) {
  for (const LinesCase& c : LinesCases) {
    const int count = static_cast<int>(c.scores.size());
    for (int elo : {MinStrengthElo, 1350, 1800, 2150, MaxStrengthElo}) {
      const int maxLoss = PlanStrength(elo).maxLoss;
      // Seeding from the rating makes a failing draw repeatable; the state then carries on through
      // all 2000 draws.
      uint64_t random = static_cast<uint64_t>(elo);
      for (int draw = 0; draw < 2000; ++draw) {
        const int line = ChooseLine(elo, c.scores.data(), count, random);
        ASSERT_GE(line, 0) << c.what << " at " << elo;
        ASSERT_LT(line, count) << c.what << " at " << elo;
        // Widened to 64 bits because 2147483647 less -2147483648 is 4294967295, which overflows an
        // int. A later line that scores better gives a negative loss, such as 0 - 60 = -60.
        ASSERT_LE(int64_t{c.scores[0]} - c.scores[line], maxLoss) << c.what << " at " << elo;
      }
    }
  }
  // With no lines the answer is still index 0, and the scores pointer may be null.
  uint64_t random = 1;
  EXPECT_EQ(ChooseLine(MinStrengthElo, nullptr, 0, random), 0);
}

TEST(ChooseLine, TheSameSeedGivesTheSameChoices) {
  const int scores[] = {40, 30, 0, -20};
  std::vector<int> first, second, other;
  uint64_t a = 12345, b = 12345, c = 54321;
  for (int draw = 0; draw < 500; ++draw) {
    first.push_back(ChooseLine(1200, scores, 4, a));
    second.push_back(ChooseLine(1200, scores, 4, b));
    other.push_back(ChooseLine(1200, scores, 4, c));
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
  // Equal seeds must also end in equal states, and the state must have moved: ChooseLine advances
  // the caller's variable.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, uint64_t{12345});
}

// The share of lesser lines played follows the plan's rate, and among them the
// smaller losses come up more often.
TEST(ChooseLine, ErrsAtThePlansRateTowardSmallerLosses) {
  // With this many draws the standard deviation of a share is at most 0.0025, so the tolerance of
  // 0.015 leaves six of them.
  constexpr int Draws = 40000;
  double previousShare = 1.0;
  for (int elo : {MinStrengthElo, MinStrengthElo + 300, MinStrengthElo + 700, MaxStrengthElo - 100,
                  MaxStrengthElo}) {
    const StrengthPlan plan = PlanStrength(elo);
    // For a maxLoss of 100 this gives 0, 0, -50 and -100: a tie with the best line, half the
    // permitted loss and all of it.
    const int scores[] = {0, 0, -plan.maxLoss / 2, -plan.maxLoss};
    int picked[4] = {};
    uint64_t random = 99;
    for (int draw = 0; draw < Draws; ++draw) ++picked[ChooseLine(elo, scores, 4, random)];
    // Any index but 0 counts as an error, even the equal line at index 1.
    const double share = 1.0 - static_cast<double>(picked[0]) / Draws;
    EXPECT_NEAR(share, plan.errorPerMille / 1000.0, 0.015) << elo;
    EXPECT_LE(share, previousShare) << elo;
    if (plan.errorPerMille > 0 && plan.maxLoss >= 4) {
      EXPECT_GT(picked[1], picked[2]) << elo;
      EXPECT_GT(picked[2], picked[3]) << elo;
    }
    previousShare = share;
  }
}

} // namespace
