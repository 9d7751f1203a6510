// Finding, checking and registering the table files on the configured
// directories.
#pragma once

#include <cstdio>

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
// Leaves half (t, s) out from now on (its data cannot be read); the block
// cache asks for this when a block of the half fails.
void TbDisableHalf(int t, int s);

// The file of registered half (t, s), opened on first use. When the system
// has no handle left, every open table file is closed and the open tried once
// more; null when it still fails.
FILE* TbOpenHalf(int t, int s);
void TbCloseFiles();
// Frees what registration and the index tables hold; always 1.
int TbReleaseAll();
