// `korvane datagen`: training data from Korvane's own games, declared on the
// command line given (common/command_line.h).
#pragma once

namespace CLI {
class App;
}

void AddDatagenCommand(CLI::App& app);
