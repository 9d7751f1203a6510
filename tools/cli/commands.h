// The commands that drive the engine: `perft`, `divide`, `think`, `bench`,
// `eval` and `tb probe`. Each declares itself, its arguments and its help on
// the command line given (common/command_line.h).
#pragma once

namespace CLI {
class App;
}

void AddPerftCommands(CLI::App& app); // perft and divide
void AddThinkCommand(CLI::App& app);
void AddBenchCommand(CLI::App& app);
void AddEvalCommand(CLI::App& app);
void AddTbProbeCommand(CLI::App& tb);
