// The command-line host: `korvane <command> [arguments]`. Each command's entry
// point lives with its subsystem; this table only maps names to them.
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "match/match_command.h"
#include "tbgen/commands.h"
#include "uci/uci_command.h"

namespace {

// One row of a dispatch table. Dispatch compares name with the first argument and calls run with
// what follows it, so argv[0] inside run is the command's first own argument, not its name. The
// usage text is printed as it stands and has to repeat the name.
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

// Declared ahead because the tables hold the addresses of these functions, while their bodies read
// the tables.
int CmdHelp(int argc, char** argv);
int CmdTb(int argc, char** argv);

// The usage list follows this order. The search takes the first match, so a second row with the
// same name would never run.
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

constexpr Command TbCommands[] = {
    {"probe", CmdTbProbe, "tb probe \"<FEN>\" [--path DIRS]  the tablebase result of a position"},
    {"compress", CmdTbCompress, "tb compress <file>...  write <file>.emd, the compressed half"},
    {"generate", CmdTbGenerate,
     "tb generate <name>... | --men 3|4 [--out DIR] [--compress] [--threads N]  make tables"},
};

// `program` is "korvane" or "korvane tb", `what` "command" or "subcommand".
template <size_t N>
void PrintUsage(std::FILE* out, const char* program, const char* what, const Command (&table)[N]) {
  // The noun serves twice, as the placeholder and, with an "s" added, as the heading: "command"
  // gives "<command>" and "commands:".
  std::fprintf(out, "usage: %s <%s> [arguments]\n%ss:\n", program, what, what);
  for (const Command& command : table) std::fprintf(out, "  %s\n", command.usage);
}

// Runs the command of `table` named by argv[0] with the arguments after it.
template <size_t N>
int Dispatch(int argc, char** argv, const char* program, const char* what,
             const Command (&table)[N]) {
  // Tested before argv[0] is read, since a bare "korvane" arrives here with a count of 0.
  if (argc < 1) {
    PrintUsage(stderr, program, what, table);
    return 2;
  }
  // Names must match exactly, case included. For "korvane tb probe X", main passes 3 arguments
  // starting at "tb", CmdTb receives 2 starting at "probe", and the probe command receives 1, "X".
  for (const Command& command : table)
    if (std::strcmp(argv[0], command.name) == 0) return command.run(argc - 1, argv + 1);
  std::fprintf(stderr, "%s: unknown %s \"%s\"\n", program, what, argv[0]);
  PrintUsage(stderr, program, what, table);
  return 2;
}

// Help that was asked for goes to standard output with status 0; the same list after a mistake
// goes to standard error with status 2.
int CmdHelp(int, char**) {
  PrintUsage(stdout, "korvane", "command", Commands);
  return 0;
}

int CmdTb(int argc, char** argv) {
  return Dispatch(argc, argv, "korvane tb", "subcommand", TbCommands);
}

} // namespace

// Drops the program name, then makes the command's return value the exit status.
int main(int argc, char** argv) {
  return Dispatch(argc - 1, argv + 1, "korvane", "command", Commands);
}
