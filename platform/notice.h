// The short notice a host shows while the engine initialises (the tablebases
// may take a moment to register). This platform has no window of the engine's
// own, so the notice is never created; initialisation does not depend on it.
#pragma once

// Returns a nonzero handle when a notice was shown, else 0.
int ShowNotice();
// Closes a notice returned by ShowNotice; 0 is ignored.
void CloseNotice(int handle);
