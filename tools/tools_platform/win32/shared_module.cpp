/*
 * Wraps the Windows loader calls; a failed load or lookup is described in the caller's error by
 * LastError, which must run before another system call replaces the code.
 */
#include "tools_platform/shared_module.h"

#include <windows.h>

namespace {

// The system's text for the last error, without its line ending.
std::string LastError() {
  const DWORD code = GetLastError();
  char text[512] = "";
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, sizeof text, nullptr);
  // For code 5, "Access is denied." and its line ending become "Access is denied (5)"; with no
  // text at all it is "error (5)".
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                        text[length - 1] == ' ' || text[length - 1] == '.'))
    --length;
  return (length ? std::string(text, length) : "error") + " (" + std::to_string(code) + ")";
}

} // namespace

void* OpenSharedModule(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) error = LastError();
  return module;
}

void* SharedModuleExport(void* module, const char* name, std::string& error) {
  void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
  if (address == nullptr) error = LastError();
  return address;
}

void CloseSharedModule(void* module) {
  FreeLibrary(static_cast<HMODULE>(module));
}

std::string ExecutableDirectory() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A length equal to the buffer's size means the path was cut short, so its directory cannot be
  // relied on.
  if (length == 0 || length == sizeof path) return "";
  const std::string self(path, length);
  return self.substr(0, self.find_last_of("\\/"));
}
