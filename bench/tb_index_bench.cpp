// Tablebase position indexing: nanoseconds per index computation over random
// positions of every table of three, four and five men, and per full
// TbProbePosition (records, lookup tree, index, cached block) on a registered
// "kqk" half that stays in the cache.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "board/fen.h"
#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "egtb/indexing.h"
#include "egtb/tb_adapter.h"

namespace {

// Indexes into TbCatalogue: t picks the table and s which of its two index functions is called
// with the records.
struct Sample {
  int t, s;
  TbSideRecord first, second;
};

// Whatever is not q, r, b or n counts as a pawn, so the caller must deal with 'k' before it asks.
int KindOf(char c) {
  return c == 'q' ? QUEEN : c == 'r' ? ROOK : c == 'b' ? BISHOP : c == 'n' ? KNIGHT : PAWN;
}

// Random placements with distinct squares, pawns off the edge ranks and the
// kings apart; enough to keep every path of the scheme busy.
std::vector<Sample> MakeSamples(int firstTable, int lastTable, int perTable) {
  // The fixed seed gives the same placements in every run, so timings can be compared.
  std::mt19937 random(7);
  std::vector<Sample> samples;
  for (int t = firstTable; t <= lastTable; ++t)
    for (int n = 0; n < perTable; ++n) {
      // The first half of a table's samples use s = 0 and the rest s = 1: of 20000, n = 0 to 9999
      // take side 0.
      Sample x{t, n < perTable / 2 ? 0 : 1, {}, {}};
      bool used[64] = {};
      auto place = [&](bool pawn) {
        int sq;
        // For a pawn 8 + (0..47) gives squares 8 to 55, which leaves out both edge ranks; a taken
        // square is drawn again.
        do sq = pawn ? 8 + int(random() % 48) : int(random() % 64);
        while (used[sq]);
        used[sq] = true;
        return sq;
      };
      int k1 = place(false), k2;
      // Redrawn while taken or touching the first king: with k1 = 0, square 9 is one file and one
      // rank away and is refused, while 2 is two files away and passes.
      do k2 = int(random() % 64);
      while (used[k2] ||
             (std::abs((k1 & 7) - (k2 & 7)) <= 1 && std::abs((k1 >> 3) - (k2 >> 3)) <= 1));
      used[k2] = true;
      x.first = {{KING}, {k1}};
      x.second = {{KING}, {k2}};
      TbSideRecord* side = &x.first;
      int slot = 1;
      // The first 'k' is skipped because both kings are already in slot 0. In "kqkr" the queen
      // goes to slot 1 of the first record, the second 'k' switches records and resets the slot,
      // and the rook goes to slot 1 of the second.
      for (const char* c = TbCatalogue[t].name + 1; *c; ++c) {
        if (*c == 'k') {
          side = &x.second;
          slot = 1;
          continue;
        }
        side->kinds[slot] = KindOf(*c);
        side->squares[slot++] = place(*c == 'p');
      }
      samples.push_back(x);
    }
  return samples;
}

// Adding each index to sink keeps the calls from being optimised away. The average includes the
// loop and the call through the function pointer.
double NanosecondsPerIndex(const std::vector<Sample>& samples, int rounds, uint32_t& sink) {
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (const Sample& x : samples)
      sink += TbCatalogue[x.t].indexFunctions[x.s](x.first, x.second, TbNoEpSquare, 0);
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / (double(samples.size()) * rounds);
}

} // namespace

int main() {
  if (!TbBuildIndexTables()) return 1;
  uint32_t sink = 0;
  // Table ranges are inclusive, and perTable shrinks as they grow, so each group has 100000 to
  // 120000 samples.
  const struct {
    const char* label;
    int first, last, perTable;
  } groups[] = {{"3 men", 1, 5, 20000}, {"4 men", 6, 35, 4000}, {"5 men", 36, 145, 1000}};
  for (const auto& g : groups) {
    std::vector<Sample> samples = MakeSamples(g.first, g.last, g.perTable);
    // Two untimed rounds warm the caches before the 20 that are reported.
    NanosecondsPerIndex(samples, 2, sink);
    std::printf("index function, %s: %.1f ns\n", g.label, NanosecondsPerIndex(samples, 20, sink));
  }

  // A full probe answered from the cache.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "korvane_tb_index_bench";
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / "kqk.nbw";
  {
    // resize_file needs an existing file, so an empty one is made first; the bytes it then adds
    // read as zero.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fclose(f);
  }
  std::filesystem::resize_file(file, 25629);
  TbConfigureFrom(dir.c_str(), "");
  std::vector<Position> positions;
  for (const char* fen : {"8/8/8/3k4/8/8/8/QK6 w - - 0 1", "k7/8/8/8/8/8/5Q2/6K1 w - - 0 1",
                          "8/8/8/8/2Q5/8/1K6/6k1 w - - 0 1", "8/1k6/8/8/5Q2/8/8/4K3 w - - 0 1"}) {
    Position pos;
    if (ParseFen(fen, pos).empty()) positions.push_back(pos);
  }
  const int rounds = 2000000;
  int scoreSum = 0;
  auto start = std::chrono::steady_clock::now();
  // The mask cycles through four positions, so it relies on all four FENs having parsed.
  for (int r = 0; r < rounds; ++r) scoreSum += TbProbePosition(positions[r & 3], 1);
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("TbProbePosition, cached kqk: %.1f ns\n", elapsed.count() / rounds);
  TbShutdown();
  std::filesystem::remove_all(dir);
  // Putting both sums into the exit status makes their values count, so the timed loops cannot be
  // dropped.
  return (sink == 1 && scoreSum == 1) ? 2 : 0;
}
