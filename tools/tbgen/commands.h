// The table maker's commands, `korvane tb generate` and `korvane tb compress`,
// declared on the `tb` group of the command line (common/command_line.h).
#pragma once

namespace CLI {
class App;
}

void AddTbGenerateCommand(CLI::App& tb);
void AddTbCompressCommand(CLI::App& tb);
