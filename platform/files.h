// What reading the table files needs of the system beyond standard C: file
// positions of 64 bits (a long has only 32 on Windows) and the separator
// between a directory and a file name.
#pragma once

#include <cstdint>
#include <cstdio>

extern const char DirectorySeparator[];

// fseek and ftell with 64-bit offsets: 0 on success, and the position or -1.
int SeekFile(std::FILE* file, int64_t offset, int origin);
int64_t TellFile(std::FILE* file);
