// The priority of a thread that only helps: below every ordinary thread, so
// that a program with far more such threads than processors still gives the
// threads that decide and answer their turn at once.
#pragma once

// Lowers the calling thread's priority to the system's lowest (idle) class
// where it allows that without privileges; else leaves it.
void LowerThisThreadPriority();
