// What reading the table files needs of the system beyond standard C: file
// positions of 64 bits (a long has only 32 on Windows), the separator
// between a directory and a file name, and opening that never waits on
// something that is not a regular file (a FIFO would block until a writer
// comes).
#pragma once

#include <cstdint>
#include <cstdio>

extern const char DirectorySeparator[];

// fseek and ftell with 64-bit offsets: 0 on success, and the position or -1.
int SeekFile(std::FILE* file, int64_t offset, int origin);
int64_t TellFile(std::FILE* file);

// What stands at a path.
enum class PathKind { Missing, RegularFile, Other };
PathKind KindOfPath(const char* path);

// Opens a regular file for binary reading; null when the path is missing,
// names anything else (checked without blocking), or cannot be opened.
std::FILE* OpenRegularFile(const char* path);
