// Making what was written survive a crash or a power loss: an open file's
// data flushed to the disk, and a directory's entries (a file renamed into
// it) as well.
#pragma once

#include <cstdio>
#include <string>

// Flushes the stream and its file's data; false when either fails.
bool FlushFileToDisk(std::FILE* file);
// Where the system needs it, flushes the directory's entries.
void FlushDirectoryToDisk(const std::string& dir);
