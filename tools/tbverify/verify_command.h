// The table checker's command, `korvane tb verify`, declared on the `tb`
// group of the command line (common/command_line.h).
#pragma once

namespace CLI {
class App;
}

void AddTbVerifyCommand(CLI::App& tb);
