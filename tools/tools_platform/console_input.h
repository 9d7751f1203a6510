// Waiting on the standard input while a search runs.
#pragma once

// True once a line has been entered or the input has ended; false when
// `timeoutMs` passed first.
bool InputLineOrEnd(int timeoutMs);
