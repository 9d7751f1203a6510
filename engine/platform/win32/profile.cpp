// The system's private-profile reader. A bare file name goes to it as it is,
// so that it looks in the Windows directory; KORVANE_INI_DIR, when set, names
// the directory instead (a relative one counts from the current directory).
#include "platform/profile.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

std::string Resolve(const char* file) {
  if (std::strpbrk(file, "\\/:")) return file;
  char dir[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("KORVANE_INI_DIR", dir, sizeof dir);
  if (length == 0 || length >= sizeof dir) return file;
  std::string path = dir;
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  path += file;
  char full[MAX_PATH];
  const DWORD fullLength = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return fullLength > 0 && fullLength < sizeof full ? std::string(full) : path;
}

} // namespace

size_t ReadProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                         size_t size, const char* file) {
  if (size == 0) return 0;
  const DWORD capacity = size > MAXDWORD ? MAXDWORD : DWORD(size);
  return GetPrivateProfileStringA(section, key, fallback ? fallback : "", buffer, capacity,
                                  Resolve(file).c_str());
}
