// `korvane perft` and `korvane divide`: the position goes through the host's
// record and the engine's own import, then the search's move path counts.
#include "cli/commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "board/geometry.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "cli/game_record.h"
#include "host/import_position.h"
#include "host/session.h"

namespace {

constexpr int MaxPerftDepth = 30;

// Imports the position named by argv (FEN or "startpos", depth, moves) into
// RootPosition; prints a one-line message and returns false when it cannot.
bool ImportArguments(const char* command, int argc, char** argv, int& depth) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvane %s <FEN|startpos> <depth> [UCI moves]\n", command);
    return false;
  }
  char* end = nullptr;
  long value = std::strtol(argv[1], &end, 10);
  // An empty argument leaves end on its terminating zero, so it needs its own test. A number too
  // large for long is clamped by strtol and then fails the range check.
  if (*argv[1] == '\0' || *end != '\0' || value < 0 || value > MaxPerftDepth) {
    std::fprintf(stderr, "%s: depth must be a whole number from 0 to %d\n", command, MaxPerftDepth);
    return false;
  }
  depth = static_cast<int>(value);
  InitHashKeys();
  InitGeometry();
  std::vector<std::string> moves(argv + 2, argv + argc);
  std::vector<uint8_t> record;
  std::string note;
  // A problem stops the command, while a note is only passed on to stderr and the import
  // continues.
  std::string problem = BuildGameRecordFromFen(argv[0], moves, HostClock{}, record, &note);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", command, problem.c_str());
    return false;
  }
  if (!note.empty()) std::fprintf(stderr, "%s: note: %s\n", command, note.c_str());
  const char* refusal = nullptr;
  if (!ImportPosition(record.data(), &refusal)) {
    std::fprintf(stderr, "%s: %s\n", command, refusal);
    return false;
  }
  return true;
}

} // namespace

int CmdPerft(int argc, char** argv) {
  int depth = 0;
  if (!ImportArguments("perft", argc, argv, depth)) return 2;
  std::printf("%llu\n", static_cast<unsigned long long>(Perft(RootPosition, depth)));
  return 0;
}

int CmdDivide(int argc, char** argv) {
  int depth = 0;
  if (!ImportArguments("divide", argc, argv, depth)) return 2;
  // Handled apart because the loop below would otherwise ask Perft for depth -1.
  if (depth == 0) {
    std::printf("1\n");
    return 0;
  }
  MoveList list;
  GenerateMoves(RootPosition, list);
  std::vector<std::pair<std::string, uint64_t>> counts;
  uint64_t total = 0;
  for (int i = 0; i < list.count; ++i) {
    // Each root move gets a fresh copy, since MakeMove changes its argument even when it then
    // refuses the move.
    Position next = RootPosition;
    if (!MakeMove(next, list.entries[i].move)) continue;
    // The root move has used one ply: divide at depth 3 counts each successor to depth 2.
    uint64_t count = Perft(next, depth - 1);
    counts.emplace_back(MoveToUci(list.entries[i].move), count);
    total += count;
  }
  // Sorting by the move's text makes the output independent of the generator's order, which
  // follows the piece lists. That lets two runs or two programs be compared line by line.
  std::sort(counts.begin(), counts.end());
  for (const auto& [move, count] : counts)
    std::printf("%s: %llu\n", move.c_str(), static_cast<unsigned long long>(count));
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}
