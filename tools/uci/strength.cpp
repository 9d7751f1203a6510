#include "uci/strength.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The plan at a few ratings, lowest first, for each style. A rating between
// two anchors takes the node budget on a log scale between theirs (each
// doubling of the nodes is worth a similar step in rating) and the error
// rate and margin on a straight line; the lines searched are the lower
// anchor's. Classic's figures come from matches against Stockfish at its
// own limited levels (bench/strength_calibration.sh); its top anchor is the
// full engine, whose budget is more than a game's clock lets it search.
// Modern takes the ratings above, on the scale of its matches against
// Classic in full at 10 s + 0.1 s: in full it scores about 300 above, and
// with a budget of 100k nodes as well as Classic (40k: -117, 100k: +17,
// 300k: +269, 40 games each), about 130 a doubling. Its top anchor is
// Modern in full.
struct StrengthAnchor {
  int elo;
  int64_t nodes;
  int lines;
  int errorPerMille;
  int maxLoss;
};

constexpr StrengthAnchor ClassicAnchors[] = {
    {1000, 180, 4, 520, 350},
    {1400, 2500, 4, 250, 170},
    {1800, 200000, 2, 40, 30},
    {FullClassicElo, 10000000, 1, 0, 0},
};
constexpr StrengthAnchor ModernAnchors[] = {
    {FullClassicElo, 100000, 1, 0, 0},
    {2000, 170000, 1, 0, 0},
    {2100, 280000, 1, 0, 0},
    {MaxStrengthElo, 10000000, 1, 0, 0},
};

static_assert(ClassicAnchors[0].elo == MinStrengthElo);
static_assert(std::size(ClassicAnchors) >= 2 && std::size(ModernAnchors) >= 2);
static_assert(ModernAnchors[std::size(ModernAnchors) - 1].elo == MaxStrengthElo);

// The plan between the anchors of one style.
StrengthPlan Interpolate(const StrengthAnchor* anchors, int count, int elo) {
  int i = 0;
  while (i + 2 < count && elo >= anchors[i + 1].elo) ++i;
  const StrengthAnchor& low = anchors[i];
  const StrengthAnchor& high = anchors[i + 1];
  const double t = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
  StrengthPlan plan;
  plan.nodes = static_cast<int64_t>(
      std::lround(low.nodes * std::pow(static_cast<double>(high.nodes) / low.nodes, t)));
  plan.lines = elo == high.elo ? high.lines : low.lines;
  plan.errorPerMille = static_cast<int>(
      std::lround(low.errorPerMille + t * (high.errorPerMille - low.errorPerMille)));
  plan.maxLoss = static_cast<int>(std::lround(low.maxLoss + t * (high.maxLoss - low.maxLoss)));
  return plan;
}

// splitmix64: one step of the caller's generator.
uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A draw from 0 to bound - 1 (the bias of the modulo is far below what a
// rating could show).
int64_t RandomBelow(uint64_t& state, int64_t bound) {
  return static_cast<int64_t>(NextRandom(state) % static_cast<uint64_t>(bound));
}

} // namespace

StrengthPlan PlanStrength(int elo) {
  elo = std::clamp(elo, MinStrengthElo, MaxStrengthElo);
  if (elo <= FullClassicElo)
    return Interpolate(ClassicAnchors, static_cast<int>(std::size(ClassicAnchors)), elo);
  StrengthPlan plan = Interpolate(ModernAnchors, static_cast<int>(std::size(ModernAnchors)), elo);
  plan.style = SearchStyle::Modern;
  return plan;
}

int ChooseLine(int elo, const int* scores, int count, uint64_t& random) {
  if (count <= 1) return 0;
  const StrengthPlan plan = PlanStrength(elo);
  if (RandomBelow(random, 1000) >= plan.errorPerMille) return 0;
  // An error: one of the other lines that lose at most maxLoss against the
  // best, a smaller loss the likelier (weight maxLoss + 1 - loss). Scores may
  // be mate scores: the loss is taken in 64 bits.
  const auto weight = [&](int k) -> int64_t {
    const int64_t loss = std::max<int64_t>(0, int64_t{scores[0]} - scores[k]);
    return loss <= plan.maxLoss ? plan.maxLoss + 1 - loss : 0;
  };
  int64_t total = 0;
  for (int k = 1; k < count; ++k) total += weight(k);
  if (total == 0) return 0;
  int64_t pick = RandomBelow(random, total);
  for (int k = 1; k < count; ++k) {
    if (pick < weight(k)) return k;
    pick -= weight(k);
  }
  return 0;
}
