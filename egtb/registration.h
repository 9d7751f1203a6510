// Finding, checking and registering the table files on the configured
// directories.
#pragma once

#include <cstddef>

// Registers every table half found on the directories of `path` (separated by
// "," or ";"; an empty piece is the current directory) and returns the men of
// the largest registered table, 0 when none is. A broken file is reported with
// a "*** " line and left unregistered; registration always goes on.
int TbRegisterAll(const char* path);
// True when half (t, s) is registered after the call.
bool TbRegisterFile(const char* directory, int t, int s);
// Frees the path, bucket array and block index of half (t, s): the half is
// unregistered.
void TbForgetHalf(int t, int s);
// Memory for registration and the index tables. On failure it prints
// "*** Cannot allocate N bytes of memory" and returns null: the caller leaves
// what needed it undone, and the host that loaded the engine keeps running.
void* TbAllocOrDie(size_t bytes);
