// `korvane tb probe "<FEN>" [--path DIRS]`: the tablebase result of a position
// from the side to move's view, then the engine's score on the last line.
// Without --path the tables are those of the configuration file.
#include "cli/commands.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "board/fen.h"
#include "board/geometry.h"
#include "board/hash_keys.h"
#include "common/command_line.h"
#include "egtb/tb_adapter.h"
#include "search/scores.h"

namespace {

struct ProbeOptions {
  std::string fen;
  std::optional<std::string> path; // none: the configuration file's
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

int RunTbProbe(const ProbeOptions& o) {
  InitHashKeys();
  InitGeometry();
  Position pos;
  std::string note;
  std::string error = ParseFen(o.fen, pos, &note);
  if (!error.empty()) {
    std::fprintf(stderr, "korvane tb probe: %s\n", error.c_str());
    return 2;
  }
  if (!note.empty()) std::fprintf(stderr, "korvane tb probe: note: %s\n", note.c_str());
  if (o.path)
    TbConfigureFrom(o.path->c_str(), "");
  else
    TbConfigure();
  // Without a single table every answer would be "no result": say why.
  if (TbMaxMen == 0) {
    if (o.path)
      std::fprintf(stderr, "korvane tb probe: warning: no table found in \"%s\"\n",
                   o.path->c_str());
    else
      std::fputs("korvane tb probe: warning: no table found on the Path of Velmoral.ini\n", stderr);
  }
  int score = -1;
  if (TbMaxMen > 0) {
    PrintHalfFile(pos);
    score = TbProbePosition(pos, 0);
  }
  TbShutdown();

  if (score == -1) {
    std::puts("no result");
    std::puts("none");
    return 0;
  }
  if (score == 0)
    std::puts("draw");
  else if (score > 0)
    std::printf("win: mate in %d moves\n", (MateScore - score) / 2);
  else
    std::printf("loss: mated in %d moves\n", (MateScore + score) / 2);
  std::printf("%d\n", score);
  return 0;
}

} // namespace

void AddTbProbeCommand(CLI::App& tb) {
  auto o = std::make_shared<ProbeOptions>();
  Command& command =
      AddCommand(tb, "probe", "\"<FEN>\" [--path DIRS]", "the tablebase result of a position",
                 [o] { return RunTbProbe(*o); });
  command.add_option("position", o->fen, "a FEN in quotes")->required();
  command
      .add_option("--path", o->path,
                  "the table directories, separated by \",\" or \";\" (default: the Path of "
                  "Velmoral.ini)")
      ->type_name("DIRS");
}
