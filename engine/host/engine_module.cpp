// The shared library's own translation unit. Everything it exports comes from
// host/exports.cpp in the core library, linked in whole; what each system's
// module needs besides (an export list, a start-up routine, resources) is in
// platform/posix and platform/win32.
#include "host/exports.h"
