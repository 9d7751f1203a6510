// `korvane perft` and `korvane divide`: the position goes through the host's
// record and the engine's own import, then the search's move path counts.
#include "cli/commands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/make_move.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "common/command_line.h"
#include "common/game_record.h"
#include "host/import_position.h"

namespace {

constexpr int MaxPerftDepth = 30;

struct PerftOptions {
  std::string fen;
  int depth = 0;
  std::vector<std::string> moves;
};

// Filled by ImportArguments and read by RunPerft and RunDivide, which may use it only after that
// call returned true.
Game Imported;

// Imports the position of the options into Imported; prints a one-line
// message and returns false when it cannot.
bool ImportArguments(const char* command, const PerftOptions& o) {
  std::vector<uint8_t> record;
  std::string note;
  // The record already includes the given moves, so counting starts from the position after them.
  // An empty string means success.
  std::string problem = BuildGameRecordFromFen(o.fen, o.moves, HostClock{}, record, &note);
  if (!problem.empty()) {
    std::fprintf(stderr, "korvane %s: %s\n", command, problem.c_str());
    return false;
  }
  if (!note.empty()) std::fprintf(stderr, "korvane %s: note: %s\n", command, note.c_str());
  const char* refusal = nullptr;
  if (!ImportPosition(record.data(), Imported, &refusal)) {
    std::fprintf(stderr, "korvane %s: %s\n", command, refusal);
    return false;
  }
  return true;
}

int RunPerft(const PerftOptions& o) {
  if (!ImportArguments("perft", o)) return 2;
  std::printf("%llu\n", static_cast<unsigned long long>(Perft(Imported.rootPosition, o.depth)));
  return 0;
}

int RunDivide(const PerftOptions& o) {
  if (!ImportArguments("divide", o)) return 2;
  const int depth = o.depth;
  // No root move can be split off at depth 0: the empty sequence is the single one. Returning here
  // also keeps depth - 1 below from becoming negative.
  if (depth == 0) {
    std::printf("1\n");
    return 0;
  }
  MoveList list;
  GenerateMoves(Imported.rootPosition, list);
  std::vector<std::pair<std::string, uint64_t>> counts;
  uint64_t total = 0;
  for (int i = 0; i < list.count; ++i) {
    // MakeMove changes the position it is given, so each root move gets its own copy. The
    // generated list can hold illegal moves; MakeMove returns 0 for those and they are left out.
    Position next = Imported.rootPosition;
    if (!MakeMove(next, list.entries[i].move)) continue;
    // The root move uses up one ply. From the starting position at depth 2, each of the 20 moves
    // counts 20 replies, 400 in total.
    uint64_t count = Perft(next, depth - 1);
    counts.emplace_back(MoveToUci(list.entries[i].move), count);
    total += count;
  }
  // Ordered by move text, a2a3 before a2a4, so the listing does not depend on the order of
  // generation.
  std::sort(counts.begin(), counts.end());
  for (const auto& [move, count] : counts)
    std::printf("%s: %llu\n", move.c_str(), static_cast<unsigned long long>(count));
  // The bare total comes last, in the form `perft` prints.
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}

// `perft` and `divide` take the same arguments.
void AddCountCommand(CLI::App& app, const char* name, const char* help,
                     int (*run)(const PerftOptions&)) {
  // Held by the callback as well, since the options are filled and read after this function has
  // returned.
  auto o = std::make_shared<PerftOptions>();
  Command& command = AddCommand(app, name, "\"<FEN>|startpos\" <depth> [moves]", help,
                                [o, run] { return run(*o); });
  AddPositionArgument(command, o->fen);
  command
      .add_option("depth", o->depth,
                  "the length of the move sequences in plies, 0 to " +
                      std::to_string(MaxPerftDepth))
      ->required()
      ->check(WholeNumber(0, MaxPerftDepth));
  // Declared last because positional arguments are filled in order: in `startpos 3 e2e4` the 3
  // must reach depth before the moves take the rest.
  AddMovesArgument(command, o->moves);
}

} // namespace

void AddPerftCommands(CLI::App& app) {
  AddCountCommand(app, "perft", "count the legal move sequences of a length", RunPerft);
  AddCountCommand(app, "divide", "perft per root move", RunDivide);
}
