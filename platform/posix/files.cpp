/*
 * Seeks and tells through fseeko and ftello, refusing to compile where off_t is not 64 bits.
 */
#include "platform/files.h"

#include <sys/types.h>

static_assert(sizeof(off_t) == 8, "table files need 64-bit file offsets");

const char DirectorySeparator[] = "/";

int SeekFile(std::FILE* file, int64_t offset, int origin) {
  return fseeko(file, off_t(offset), origin);
}

int64_t TellFile(std::FILE* file) {
  return ftello(file);
}
