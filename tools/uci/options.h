// The options of `korvane uci`: what uci declares of them and what setoption
// does with each.
#pragma once

#include <string>
#include <vector>

#include "uci/front_end_state.h"

// id, the options, uciok.
void CommandUci(const UciState& s);

// setoption name <name words> [value <value words>], the words after
// "setoption".
void CommandSetOption(UciState& s, const std::vector<std::string>& words);
