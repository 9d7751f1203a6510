#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "table files need 64-bit file offsets");

const char DirectorySeparator[] = "/";

int SeekFile(std::FILE* file, int64_t offset, int origin) {
  return fseeko(file, off_t(offset), origin);
}

int64_t TellFile(std::FILE* file) {
  return ftello(file);
}

PathKind KindOfPath(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return PathKind::Missing;
  return S_ISREG(st.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

std::FILE* OpenRegularFile(const char* path) {
  // Opened without blocking, so that a FIFO put in the file's place since it
  // was looked at is refused at once; the file itself is read blocking.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}
