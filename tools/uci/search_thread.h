// go and the search it starts: Eng9 on a thread of its own, with the monitor
// beside it, so that stop, isready and quit are read while the engine thinks;
// bestmove when it is over (for go infinite and go ponder, once the GUI lets
// it be).
#pragma once

#include <string>
#include <vector>

#include "uci/front_end_state.h"

void CommandGo(UciState& s, const std::vector<std::string>& words);
// The opponent played the move pondered on: the search goes on as the go
// asked, its clock starting now.
void CommandPonderHit(UciState& s);

// True from go until bestmove.
bool Searching(SearchControl& control);
// Waits for the threads of a search that has written its bestmove.
void JoinSearch(SearchControl& control);
// A command that needs the engine idle waits for a search that stop is
// ending (a GUI may send it right after stop), but not for one still
// running: false, with a note naming `command`.
bool WaitUntilIdle(SearchControl& control, const std::string& command);
