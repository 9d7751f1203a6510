// The command-line host: `korvane <command> [arguments]`. Each subsystem
// declares its own commands; this file only assembles them.
#include <string>

#include "cli/commands.h"
#include "common/bench_positions.h"
#include "common/command_line.h"
#include "datagen/datagen_command.h"
#include "match/match_command.h"
#include "tbgen/commands.h"
#include "tbverify/verify_command.h"
#include "uci/uci_command.h"

namespace {

std::string CompilerName() {
#if defined(__clang__)
  return "Clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__) + "." +
         std::to_string(__clang_patchlevel__);
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "an unknown compiler";
#endif
}

std::string VersionText() {
  return "Korvane " KORVANE_VERSION "\ncompiler: " + CompilerName() +
         "\nbench: " + std::to_string(BenchSignatureNodes) + " nodes at depth " +
         std::to_string(BenchDefaultDepth);
}

} // namespace

int main(int argc, char** argv) {
  Command root("korvane", "<command> [arguments]",
               "Korvane " KORVANE_VERSION
               ", a chess engine: the command-line host of \"korvane 3-14.eng\".");
  root.set_version_flag("--version", VersionText(),
                        "the version, the compiler and the bench signature");
  AddHelpCommand(root);
  AddPerftCommands(root);
  AddUciCommand(root);
  AddThinkCommand(root);
  AddBenchCommand(root);
  AddMatchCommand(root);
  AddEvalCommand(root);
  AddDatagenCommand(root);
  Command& tb = AddCommandGroup(root, "tb", "tablebase tools: probe, compress, generate, verify");
  // `korvane tb help [command]` as a shortcut of `korvane help tb [command]`,
  // not listed: the root's help is.
  AddHelpCommand(tb).group("");
  AddTbProbeCommand(tb);
  AddTbCompressCommand(tb);
  AddTbGenerateCommand(tb);
  AddTbVerifyCommand(tb);
  return RunCommandLine(root, argc, argv);
}
