// `korvane tb probe "<FEN>" [--path DIRS]`: the tablebase result of a position
// from the side to move's view, then the engine's score on the last line.
// Without --path the tables are those of the configuration file.
#include "cli/commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/geometry.h"
#include "board/hash_keys.h"
#include "egtb/tb_adapter.h"
#include "search/scores.h"

namespace {

int Usage() {
  std::fputs("usage: korvane tb probe \"<FEN>\" [--path DIRS]\n", stderr);
  return 2;
}

// Names the file the probe reads and whether its data is guarded by checksums.
void PrintHalfFile(const Position& pos) {
  TbHalfFile file;
  if (!TbHalfFor(pos, file)) return;
  std::printf("file %s: %s\n", file.path,
              !file.compressed        ? "uncompressed, no checksums"
              : file.checksumsChecked ? "compressed, block checksums checked"
                                      : "compressed, block checksums of another kind, not checked");
}

} // namespace

int CmdTbProbe(int argc, char** argv) {
  const char* fen = nullptr;
  const char* path = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--path") == 0 && i + 1 < argc)
      path = argv[++i];
    else if (!fen)
      fen = argv[i];
    else
      return Usage();
  }
  if (!fen) return Usage();

  InitHashKeys();
  InitGeometry();
  Position pos;
  std::string note;
  std::string error = ParseFen(fen, pos, &note);
  if (!error.empty()) {
    std::fprintf(stderr, "korvane tb probe: %s\n", error.c_str());
    return 2;
  }
  if (!note.empty()) std::fprintf(stderr, "korvane tb probe: note: %s\n", note.c_str());
  if (path)
    TbConfigureFrom(path, "");
  else
    TbConfigure();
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
