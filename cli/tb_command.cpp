// `korvane tb <subcommand> ...`: the tablebase tools.
#include <cstdio>
#include <cstring>

#include "tbgen/commands.h"

namespace {

// A row ties a subcommand's name to its function and its help line; CmdTb searches the rows and
// PrintUsage lists them, both in table order.
struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

constexpr Subcommand Subcommands[] = {
    {"probe", TbProbeCommand,
     "tb probe \"<FEN>\" [--path DIRS]  the tablebase result of a position"},
    {"compress", TbCompressCommand, "tb compress <file>...  write <file>.emd, the compressed half"},
    {"generate", TbGenerateCommand,
     "tb generate <name>... | --men 3|4 [--out DIR] [--compress] [--threads N]  make tables"},
};

void PrintUsage(std::FILE* out) {
  std::fputs("usage: korvane tb <subcommand> [arguments]\nsubcommands:\n", out);
  for (const Subcommand& sub : Subcommands) std::fprintf(out, "  %s\n", sub.usage);
}

} // namespace

// Expects argv[0] to be the subcommand, with "tb" already removed. A missing or unknown name
// prints the usage to standard error and returns 2.
int CmdTb(int argc, char** argv) {
  if (argc < 1) {
    PrintUsage(stderr);
    return 2;
  }
  // The subcommand gets only the arguments after its name, and its result is returned unchanged.
  for (const Subcommand& sub : Subcommands)
    if (std::strcmp(argv[0], sub.name) == 0) return sub.run(argc - 1, argv + 1);
  std::fprintf(stderr, "korvane tb: unknown subcommand \"%s\"\n", argv[0]);
  PrintUsage(stderr);
  return 2;
}
