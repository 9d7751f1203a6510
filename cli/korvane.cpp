// The command-line host: `korvane <command> [arguments]`. Each command lives
// in its own tools/cmd_<name>.cpp and has one line in the table below.
#include <cstdio>
#include <cstring>

// Each command gets the arguments after its name and returns the exit status.
int CmdHelp(int argc, char** argv);
int CmdPerft(int argc, char** argv);
int CmdDivide(int argc, char** argv);
int CmdUci(int argc, char** argv);
int CmdMatch(int argc, char** argv);
int CmdEval(int argc, char** argv);
int CmdThink(int argc, char** argv);
int CmdBench(int argc, char** argv);
int CmdTb(int argc, char** argv);

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

constexpr Command Commands[] = {
    {"help", CmdHelp, "help  this list"},
    {"perft", CmdPerft, "perft <FEN|startpos> <depth> [UCI moves]  count the legal move sequences"},
    {"divide", CmdDivide, "divide <FEN|startpos> <depth> [UCI moves]  perft per root move"},
    {"uci", CmdUci, "uci [--hash MB]  speak UCI on standard input and output"},
    {"think", CmdThink,
     "think <FEN|startpos> [UCI moves] [--time S | --clock S --inc S --movestogo N | --depth N | "
     "--infinite] [--hash MB]  search and show each report"},
    {"bench", CmdBench,
     "bench [depth]  fixed-depth searches of built-in positions: nodes and speed"},
    {"match", CmdMatch, "match --engine1 CMD --engine2 CMD [options]  play two UCI engines"},
    {"eval", CmdEval, "eval <FEN|startpos> [UCI moves]  the static evaluation, term by term"},
    {"tb", CmdTb, "tb probe|compress|generate ...  tablebase tools (korvane tb for the list)"},
};

void PrintUsage(std::FILE* out) {
  std::fputs("usage: korvane <command> [arguments]\ncommands:\n", out);
  for (const Command& command : Commands) std::fprintf(out, "  %s\n", command.usage);
}

} // namespace

int CmdHelp(int, char**) {
  PrintUsage(stdout);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  for (const Command& command : Commands)
    if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
  std::fprintf(stderr, "korvane: unknown command \"%s\"\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}
