#include "platform/files.h"

#include <sys/stat.h>

const char DirectorySeparator[] = "\\";

int SeekFile(std::FILE* file, int64_t offset, int origin) {
  return _fseeki64(file, offset, origin);
}

int64_t TellFile(std::FILE* file) {
  return _ftelli64(file);
}

PathKind KindOfPath(const char* path) {
  struct _stat64 st;
  if (_stat64(path, &st) != 0) return PathKind::Missing;
  return (st.st_mode & _S_IFMT) == _S_IFREG ? PathKind::RegularFile : PathKind::Other;
}

std::FILE* OpenRegularFile(const char* path) {
  // Opening a regular file never blocks here; devices and pipes are refused
  // before they are opened.
  if (KindOfPath(path) != PathKind::RegularFile) return nullptr;
  return std::fopen(path, "rb");
}
