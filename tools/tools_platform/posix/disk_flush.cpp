/*
 * Empties the stream's buffer into the system first, since fsync only reaches what is already
 * there.
 */
#include "tools_platform/disk_flush.h"

#include <fcntl.h>
#include <unistd.h>

bool FlushFileToDisk(std::FILE* file) {
  return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

void FlushDirectoryToDisk(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
