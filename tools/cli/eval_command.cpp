// `korvane eval`: the static evaluation of a position, imported through the
// host's game record and taken as the root of a search, term by term for each
// side, then the value alone.
#include "cli/commands.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/game_record.h"
#include "eval/eval_trace.h"
#include "eval/game_stage.h"
#include "host/import_position.h"
#include "search/hash_tables.h"

namespace {

// Wider than any evaluation, so that the lazy exit is never taken.
constexpr int WideWindow = 100000000;

constexpr const char* TermNames[EvalTermCount] = {
    "Material",        "Pawn structure", "Passed pawns", "Passed v kings",
    "Trapped bishops", "King safety",    "Knights",      "Bishops",
    "Outposts",        "Rooks",          "Queens",       "Clamps",
};

void PrintValue(int cp) {
  std::printf("  %6d %7.2f", cp, cp / 100.0);
}

struct EvalOptions {
  std::string fen;
  std::vector<std::string> moves;
};

int RunEval(const EvalOptions& o) {
  std::vector<uint8_t> record;
  std::string note;
  const std::string problem = BuildGameRecordFromFen(o.fen, o.moves, HostClock{}, record, &note);
  if (!problem.empty()) {
    std::fprintf(stderr, "korvane eval: %s\n", problem.c_str());
    return 2;
  }
  if (!note.empty()) std::fprintf(stderr, "korvane eval: note: %s\n", note.c_str());
  const char* refusal = nullptr;
  static Game imported;
  if (!ImportPosition(record.data(), imported, &refusal)) {
    std::fprintf(stderr, "korvane eval: %s\n", refusal);
    return 2;
  }
  const Position& pos = imported.rootPosition;
  HashTables tables;
  SizeHashTables(tables, 1);
  EvalContext eval{};
  eval.pawnTable = &tables.pawnTable;
  SetGameStage(eval, pos);

  EvalTrace trace;
  const int value = EvaluateTraced(eval, pos, -WideWindow, WideWindow, trace);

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
    total += white - black;
    std::printf("%-16s", TermNames[term]);
    PrintValue(white);
    PrintValue(black);
    PrintValue(white - black);
    std::printf("\n");
  }
  std::printf("%-16s  %14s  %14s", "Sum", "", "");
  PrintValue(total);
  std::printf("\n\nEvaluation for the side to move (%s):\n%d\n",
              pos.sideToMove == WHITE ? "White" : "Black", value);
  FreeHashTables(tables);
  return 0;
}

} // namespace

void AddEvalCommand(CLI::App& app) {
  auto o = std::make_shared<EvalOptions>();
  Command& command = AddCommand(app, "eval", "\"<FEN>|startpos\" [moves]",
                                "the static evaluation, term by term", [o] { return RunEval(*o); });
  AddPositionArgument(command, o->fen);
  AddMovesArgument(command, o->moves);
}
