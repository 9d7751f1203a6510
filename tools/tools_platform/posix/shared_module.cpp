/*
 * Wraps the dynamic loader; a failed open or lookup leaves its message in the caller's error.
 */
#include "tools_platform/shared_module.h"

#include <dlfcn.h>

#include <filesystem>

namespace {

std::string LastError() {
  // dlerror clears the message as it returns it, so it is called only once.
  const char* reason = dlerror();
  return reason ? reason : "unknown error";
}

} // namespace

void* OpenSharedModule(const std::string& path, std::string& error) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) error = LastError();
  return module;
}

void* SharedModuleExport(void* module, const char* name, std::string& error) {
  // Drops an older message, so that LastError speaks of this lookup.
  dlerror();
  void* address = dlsym(module, name);
  if (address == nullptr) error = LastError();
  return address;
}

void CloseSharedModule(void* module) {
  dlclose(module);
}

std::string ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? "" : self.parent_path().string();
}
