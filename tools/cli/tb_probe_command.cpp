// `korvane tb probe "<FEN>|startpos" [moves] [--path DIRS]`: the tablebase
// result of a position from the side to move's view, then the engine's score
// on the last line. Without --path the tables are those every command reads
// (common/tablebase_settings.h).
#include "cli/commands.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "common/command_line.h"
#include "common/game_record.h"
#include "common/tablebase_settings.h"
#include "egtb/tb_adapter.h"
#include "search/scores.h"

namespace {

constexpr int MostMenInATable = 5;

struct ProbeOptions {
  std::string fen;
  std::vector<std::string> moves;
  std::optional<std::string> path; // none: the tables every command reads
};

// Names the file the probe reads and whether its data is guarded by checksums.
void PrintHalfFile(const Position& pos) {
  TbHalfFile file;
  if (!TbHalfFor(pos, file)) return;
  std::printf("file %s: %s\n", file.path,
              !file.compressed        ? "uncompressed, no checksums"
              : file.checksumsChecked ? "compressed, block checksums checked"
                                      : "compressed, block checksums of another kind, not checked");
}

int MenOf(const Position& pos) {
  return pos.pieceLists[WHITE][PAWN].count + pos.pieceLists[BLACK][PAWN].count +
         pos.pieceCount[WHITE] + pos.pieceCount[BLACK];
}

int RunTbProbe(const ProbeOptions& o) {
  std::vector<uint8_t> record;
  std::string note;
  // The same checks of the position and its moves as the other commands make.
  if (const std::string problem =
          BuildGameRecordFromFen(o.fen, o.moves, HostClock{}, record, &note);
      !problem.empty()) {
    std::fprintf(stderr, "korvane tb probe: %s\n", problem.c_str());
    return 2;
  }
  if (!note.empty()) std::fprintf(stderr, "korvane tb probe: note: %s\n", note.c_str());
  Position pos;
  ParseFen(o.fen == "startpos" ? StartFen : o.fen, pos);
  for (const std::string& move : o.moves) MakeMove(pos, ParseUciMove(pos, move));

  TablebaseSettings settings;
  if (o.path) {
    settings.path = *o.path;
    settings.pathConfigured = true;
  } else {
    settings = ReadTablebaseSettings();
  }
  for (const std::string& dir : MissingTablebaseDirectories(settings.path))
    std::fprintf(stderr, "korvane tb probe: warning: the table directory \"%s\" does not exist\n",
                 dir.c_str());
  TbConfigureFrom(settings.path.c_str(), settings.cacheKb.c_str());
  // Without a single table every answer would be "no result": say why.
  if (TbMaxMen == 0) {
    const std::string where = o.path ? "\"" + *o.path + "\"" : TablebaseSource(settings);
    std::fprintf(stderr, "korvane tb probe: warning: no table found in %s\n", where.c_str());
  }
  int score = -1;
  if (TbMaxMen > 0) {
    PrintHalfFile(pos);
    score = TbProbePosition(pos, 0);
  }
  TbShutdown();

  if (score == -1) {
    if (MenOf(pos) > MostMenInATable)
      std::printf("no result: the tables hold at most %d men, kings included\n", MostMenInATable);
    else
      std::puts("no result");
    std::puts("none");
    return 0;
  }
  if (score == 0)
    std::puts("draw");
  else if (score > 0) // mating at ply 2n - 1 is a mate in n moves
    std::printf("win: mate in %d moves\n", (MateScore - score + 1) / 2);
  else
    std::printf("loss: mated in %d moves\n", (MateScore + score) / 2);
  std::printf("%d\n", score);
  return 0;
}

} // namespace

void AddTbProbeCommand(CLI::App& tb) {
  auto o = std::make_shared<ProbeOptions>();
  Command& command =
      AddCommand(tb, "probe", "\"<FEN>|startpos\" [moves] [--path DIRS]",
                 "the tablebase result of a position", [o] { return RunTbProbe(*o); });
  AddPositionArgument(command, o->fen);
  AddMovesArgument(command, o->moves);
  command
      .add_option("--path", o->path,
                  "the table directories, separated by \",\" or \";\" (default: the Path of "
                  "Velmoral.ini, else the default table directory " +
                      (DefaultTablebaseDirectory().empty() ? std::string("of the user's data")
                                                           : DefaultTablebaseDirectory()) +
                      ")")
      ->type_name("DIRS");
}
