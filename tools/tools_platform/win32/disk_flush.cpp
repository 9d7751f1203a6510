// NTFS journals its directory entries itself: only the data needs a flush.
#include "tools_platform/disk_flush.h"

#include <io.h>

bool FlushFileToDisk(std::FILE* file) {
  return std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
}

void FlushDirectoryToDisk(const std::string&) {}
