// Evaluate calls per second over a fixed set of positions from random games:
// with the pawn table warm (every structure cached), cold (every look-up
// misses), with the lazy exit always taken (the inverted window of the move
// re-scoring), and through the trace for comparison. Also counts the heap
// allocations made while evaluating, which should be none.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "eval/eval_trace.h"
#include "eval/evaluate.h"
#include "eval/game_stage.h"
#include "eval/pawns.h"
#include "search/hash_tables.h"

namespace {

long Allocations = 0;

} // namespace

void* operator new(std::size_t size) {
  ++Allocations;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr int PositionCount = 4000;
constexpr int Wide = 100000000;
constexpr double SecondsPerMeasure = 1.0;

struct Sample {
  Position pos;
  int stage;
};

HashTables Tables;
EvalContext Eval;

std::vector<Sample> DrawPositions() {
  std::mt19937 random(27182);
  std::vector<Sample> samples;
  while (static_cast<int>(samples.size()) < PositionCount) {
    Position pos;
    ParseFen(StartFen, pos);
    for (int ply = 0; ply < 200 && static_cast<int>(samples.size()) < PositionCount; ++ply) {
      MoveList legal;
      if (LegalMoves(pos, legal) == 0) break;
      if (ply >= 6 && random() % 2 == 0) {
        SetGameStage(Eval, pos);
        samples.push_back({pos, Eval.gameStage});
      }
      Move chosen = legal.entries[random() % legal.count].move;
      if (random() % 8 == 0)
        for (int i = 0; i < legal.count; ++i)
          if (MoveFlags(legal.entries[i].move) & MOVE_CAPTURE) chosen = legal.entries[i].move;
      MakeMove(pos, chosen);
    }
  }
  // Grouped by stage, so that the stage is loaded four times a pass.
  std::stable_sort(samples.begin(), samples.end(),
                   [](const Sample& a, const Sample& b) { return a.stage < b.stage; });
  return samples;
}

enum class Mode { Warm, Cold, Lazy, Traced };

// One pass over every position; returns a checksum so nothing is optimised away.
long Pass(const std::vector<Sample>& samples, Mode mode) {
  long sum = 0;
  int stage = -1;
  EvalTrace trace;
  for (const Sample& s : samples) {
    if (s.stage != stage) {
      SetGameStage(Eval, s.pos);
      stage = s.stage;
    }
    switch (mode) {
    case Mode::Warm:
      sum += Evaluate(Eval, s.pos, -Wide, Wide);
      break;
    case Mode::Cold: {
      // Spoil the check word of the position's slot: the look-up must miss.
      const HashKey key = PawnHashKey(s.pos, Eval.gameStage);
      const PawnTable& pawns = Tables.pawnTable;
      pawns.entries[key.hi & (pawns.entryCount - 1)].check = key.lo ^ 1;
      sum += Evaluate(Eval, s.pos, -Wide, Wide);
      break;
    }
    case Mode::Lazy:
      sum += Evaluate(Eval, s.pos, 10000000, -10000000);
      break;
    case Mode::Traced:
      sum += EvaluateTraced(Eval, s.pos, -Wide, Wide, trace);
      break;
    }
  }
  return sum;
}

void Measure(const char* name, const std::vector<Sample>& samples, Mode mode) {
  using Clock = std::chrono::steady_clock;
  Pass(samples, mode); // warm the caches (and the pawn table)
  const long before = Allocations;
  long calls = 0;
  long checksum = 0;
  const auto start = Clock::now();
  double seconds = 0;
  do {
    checksum += Pass(samples, mode);
    calls += static_cast<long>(samples.size());
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } while (seconds < SecondsPerMeasure);
  std::printf("%-34s %12.0f calls/s  %7.1f ns/call  allocations %ld  (checksum %ld)\n", name,
              calls / seconds, 1e9 * seconds / calls, Allocations - before, checksum);
}

} // namespace

int main() {
  SizeHashTables(Tables, 64);
  Eval.pawnTable = &Tables.pawnTable;
  const std::vector<Sample> samples = DrawPositions();
  int perStage[4] = {};
  for (const Sample& s : samples) ++perStage[s.stage];
  std::printf("%zu positions from random games (stages 0-3: %d %d %d %d), pawn table %u entries\n",
              samples.size(), perStage[0], perStage[1], perStage[2], perStage[3],
              Tables.pawnTable.entryCount);
  Measure("Evaluate, pawn table warm", samples, Mode::Warm);
  Measure("Evaluate, pawn table cold", samples, Mode::Cold);
  Measure("Evaluate, lazy exit (inverted)", samples, Mode::Lazy);
  Measure("EvaluateTraced, for comparison", samples, Mode::Traced);
  FreeHashTables(Tables);
  return 0;
}
