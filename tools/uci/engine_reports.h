// The engine's reports during a search, on the search thread: info lines
// for the GUI, and what the time management and the limits go by.
#pragma once

#include "uci/front_end_state.h"

// From now on the engine's reports reach `s`; until StopListening.
void ListenToEngine(UciState& s);
void StopListening(UciState& s);
