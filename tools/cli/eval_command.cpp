// `korvane eval`: the static evaluation of a position, imported through the
// host's game record and taken as the root of a search, term by term for each
// side, then the value alone; with --search modern the terms with Modern's
// weights, then the network's value beside them.
#include "cli/commands.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/default_network.h"
#include "common/game_record.h"
#include "common/network_choice.h"
#include "eval/eval_trace.h"
#include "eval/game_stage.h"
#include "eval/network.h"
#include "eval/network_accumulator.h"
#include "host/import_position.h"
#include "search/hash_tables.h"

namespace {

// Wider than any evaluation, so that the lazy exit is never taken.
constexpr int WideWindow = 100000000;

// Indexed by the same term number as trace.bySide, so the names must stand in the order of the
// evaluation's terms. A name too few would still compile and leave a null pointer for printf.
constexpr const char* TermNames[EvalTermCount] = {
    "Material",        "Pawn structure", "Passed pawns", "Passed v kings",
    "Trapped bishops", "King safety",    "Knights",      "Bishops",
    "Outposts",        "Rooks",          "Queens",       "Clamps",
};

// One column of the table: 2 + 6 + 1 + 7 = 16 characters, the width of the "  %14s" headings above
// it. A value of 35 shows as 35 and 0.35.
void PrintValue(int cp) {
  std::printf("  %6d %7.2f", cp, cp / 100.0);
}

struct EvalOptions {
  std::string fen;
  std::vector<std::string> moves;
  std::string search = "classic";
  EvalChoice eval;
};

// The network's value of the position, from the side to move's view, as a
// search's root sees it.
int NetworkValueOf(const Network& network, const Position& pos) {
  NetworkStack stack;
  if (!PrepareNetworkStack(stack, network)) return 0;
  // The accumulator at ply 0 is built from the position itself, and EvaluateNetwork then reads
  // that same ply, so the refresh has to come first.
  RefreshAccumulator(network, stack, 0, pos);
  return EvaluateNetwork(network, stack, 0, pos.sideToMove);
}

int RunEval(const EvalOptions& o) {
  std::vector<uint8_t> record;
  std::string note;
  const std::string problem = BuildGameRecordFromFen(o.fen, o.moves, HostClock{}, record, &note);
  if (!problem.empty()) {
    std::fprintf(stderr, "korvane eval: %s\n", problem.c_str());
    return 2;
  }
  // A note does not stop the command. It goes to standard error, which leaves the table alone on
  // standard output.
  if (!note.empty()) std::fprintf(stderr, "korvane eval: note: %s\n", note.c_str());
  const char* refusal = nullptr;
  // Static storage keeps the Game off the stack; pos below is a reference into it, not a copy.
  static Game imported;
  if (!ImportPosition(record.data(), imported, &refusal)) {
    std::fprintf(stderr, "korvane eval: %s\n", refusal);
    return 2;
  }
  const Position& pos = imported.rootPosition;
  const bool modern = o.search == "modern";
  Network network;
  std::string fault;
  // The classic style stops at the first operand and loads no network, so `network` is read only
  // where `modern` holds.
  if (modern && LoadChosenNetwork(o.eval, network, fault) == nullptr) {
    std::fprintf(stderr, "korvane eval: %s\n", fault.c_str());
    return 2;
  }
  // The context keeps a pointer into these tables, so they must outlive the evaluation. The
  // failing returns all come before this point and have nothing to free.
  HashTables tables;
  SizeHashTables(tables, 1);
  EvalContext eval{};
  eval.pawnTable = &tables.pawnTable;
  // The stage is stored in the context that the evaluation takes, so it is set before either
  // evaluation runs; the heading prints it too.
  SetGameStage(eval, pos);

  EvalTrace trace;
  const int value = modern ? EvaluateTracedModern(eval, pos, -WideWindow, WideWindow, trace)
                           : EvaluateTraced(eval, pos, -WideWindow, WideWindow, trace);

  const int pawns = pos.pieceLists[WHITE][PAWN].count + pos.pieceLists[BLACK][PAWN].count;
  const int men = pos.pieceCount[WHITE] + pos.pieceCount[BLACK];
  std::printf("Game stage %d (%d pawns, %d men)\n\n", eval.gameStage, pawns, men);
  std::printf("%-16s  %14s  %14s  %14s\n", "", "White", "Black", "White - Black");
  std::printf("%-16s  %6s %7s  %6s %7s  %6s %7s\n", "Term", "cp", "pawns", "cp", "pawns", "cp",
              "pawns");
  int total = 0;
  for (int term = 0; term < EvalTermCount; ++term) {
    const int white = trace.bySide[term][WHITE];
    const int black = trace.bySide[term][BLACK];
    // Summed from White's view whoever is to move: 40 for White and 25 for Black add 15.
    total += white - black;
    std::printf("%-16s", TermNames[term]);
    PrintValue(white);
    PrintValue(black);
    PrintValue(white - black);
    std::printf("\n");
  }
  // The two blank fields fill the White and Black columns, so that the total lands under "White -
  // Black".
  std::printf("%-16s  %14s  %14s", "Sum", "", "");
  PrintValue(total);
  std::printf("\n\nEvaluation for the side to move (%s):\n%d\n",
              pos.sideToMove == WHITE ? "White" : "Black", value);
  if (modern)
    std::printf("Network %s, %d hidden, for the side to move:\n%d\n",
                o.eval.evalFile.empty() ? DefaultNetworkName() : o.eval.evalFile.c_str(),
                network.hidden, NetworkValueOf(network, pos));
  FreeHashTables(tables);
  return 0;
}

} // namespace

void AddEvalCommand(CLI::App& app) {
  // Shared with the callbacks: parsing writes into these options and the run reads them after this
  // function has returned.
  auto o = std::make_shared<EvalOptions>();
  Command& command = AddCommand(
      app, "eval", "\"<FEN>|startpos\" [moves] [--search classic|modern] [--evalfile FILE]",
      "the static evaluation, term by term", [o] { return RunEval(*o); });
  AddPositionArgument(command, o->fen);
  AddMovesArgument(command, o->moves);
  command
      .add_option("--search", o->search,
                  "the style whose evaluation is shown: classic (the default) or modern (its "
                  "terms, and its network's value)")
      ->type_name("STYLE")
      ->check(CLI::IsMember({"classic", "modern"}));
  AddEvalFileOption(command, o->eval);
  // Waits until parsing is complete because --search and --evalfile may come in either order.
  command.parse_complete_callback([o] { RequireModernForEval(o->eval, o->search == "modern"); });
}
