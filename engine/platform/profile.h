// Reading settings from an INI file ("[Section]" lines, then "Key=Value"
// lines), the way the host's configuration file is read: section and key
// names match without regard to case, and values lose surrounding blanks and
// one pair of matching quotes.
#pragma once

#include <cstddef>

// The host's configuration file, named without a directory.
constexpr const char* HostConfigurationFile = "Velmoral.ini";

// Copies the value of `key` in `section` of `file`, or `fallback` when the
// file, section or key is missing, into `buffer` (at most size - 1
// characters, NUL-terminated) and returns the number of characters copied.
// A file named without a directory is looked for in the directory named by
// the environment variable KORVANE_INI_DIR when that is set, else in the
// system's own place for it: the Windows directory on Windows (where the host
// keeps its file), the current directory elsewhere.
size_t ReadProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                         size_t size, const char* file);
