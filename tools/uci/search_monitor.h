// The monitor of a search: a thread beside the one in Eng9 that ends the
// search with Eng3 on stop, at its deadline, or once go nodes or go mate is
// satisfied.
#pragma once

#include "uci/front_end_state.h"

// The GUI's stop (or quit): the monitor ends the search.
void RequestStop(SearchControl& control);

// go nodes or go mate is satisfied, seen on the search thread: the search
// ends now if its first iteration is over, else as soon as it is.
void LimitReached(UciState& s);

// The monitor thread's body; returns once Eng9 has.
void MonitorThread(UciState& s);
