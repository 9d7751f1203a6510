/*
 * Uses the Microsoft runtime's 64-bit seek and tell calls.
 */
#include "platform/files.h"

const char DirectorySeparator[] = "\\";

int SeekFile(std::FILE* file, int64_t offset, int origin) {
  return _fseeki64(file, offset, origin);
}

int64_t TellFile(std::FILE* file) {
  return _ftelli64(file);
}
