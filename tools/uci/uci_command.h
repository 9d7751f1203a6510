// `korvane uci`: the UCI front end on standard input and output, declared on
// the command line given (common/command_line.h).
#pragma once

namespace CLI {
class App;
}

void AddUciCommand(CLI::App& app);
