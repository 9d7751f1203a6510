/*
 * Tries numbered names built from the process id and the tick count until one can be created.
 */
#include "tools_platform/temporary_directory.h"

#include <windows.h>

#include <string>

namespace {

constexpr int Attempts = 100;

} // namespace

std::string MakeTemporaryDirectory(const std::string& stem) {
  char base[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof base, base);
  // A result as large as the buffer is the size needed, not a path written.
  if (length == 0 || length >= sizeof base) return "";
  // A name taken by another directory fails to be created: try the next.
  const std::string prefix = std::string(base, length) + stem +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount()) + "-";
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    const std::string path = prefix + std::to_string(attempt);
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    // Only a taken name is worth another attempt; a missing or unwritable base would fail each
    // time.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
  return "";
}
