// `korvane match`: a match between two UCI engines, declared on the command
// line given (common/command_line.h).
#pragma once

namespace CLI {
class App;
}

void AddMatchCommand(CLI::App& app);
