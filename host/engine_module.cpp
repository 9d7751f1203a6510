// The shared library's own translation unit. Everything it exports comes from
// host/exports.cpp in the core library, linked in whole; on this platform the
// module needs no start-up code of its own (there are no per-thread
// notifications to refuse).
#include "host/exports.h"
