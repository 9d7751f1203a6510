/*
 * Chooses the engine module's path, opens the module and binds its exports into an EngineApi.
 * LoadEngine defaults to the path from EngineModulePath, looks up each export through Resolve, and
 * hands over the table only when every lookup succeeded. UnloadEngine closes the module and
 * empties the table.
 */
#include "common/engine_loader.h"

#include <cstdlib>
#include <filesystem>

#include "os/shared_module.h"

namespace {

// The module's directory under an install prefix, seen from the executable's
// (PREFIX/bin): the install rules of CMakeLists.txt put it there.
constexpr const char* InstalledEngineDir = "../lib/korvane";

template <typename Function>
bool Resolve(void* module, const char* name, Function& function, std::string& error) {
  std::string reason;
  void* address = SharedModuleExport(module, name, reason);
  if (address == nullptr) {
    error = std::string("missing export ") + name + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  // Nothing here checks the export's signature: the type comes from the EngineApi field, so module
  // and header must agree.
  function = reinterpret_cast<Function>(address);
  return true;
}

} // namespace

std::string EngineModulePath() {
  if (const char* path = std::getenv("KORVANE_ENGINE"); path != nullptr && *path != '\0')
    return path;
  const std::string directory = ExecutableDirectory();
  if (directory.empty()) return EngineModuleName;
  const std::filesystem::path beside = std::filesystem::path(directory) / EngineModuleName;
  const std::filesystem::path installed =
      std::filesystem::path(directory) / InstalledEngineDir / EngineModuleName;
  std::error_code error;
  // The installed copy wins only when nothing stands beside the executable; from /opt/bin its path
  // is normalised to one under /opt/lib/korvane. When neither exists, the path beside the
  // executable is returned and shows up in LoadEngine's message.
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error))
    return installed.lexically_normal().string();
  return beside.string();
}

std::string LoadEngine(EngineApi& api, const std::string& path) {
  api = EngineApi{};
  std::string reason;
  void* handle = OpenSharedModule(path, reason);
  if (handle == nullptr) return "cannot load engine \"" + path + "\": " + reason;
  EngineApi loaded;
  loaded.handle = handle;
  std::string error;
  // The chain stops at the first failed lookup, so the message names that export.
  bool ok =
      Resolve(handle, "Eng1", loaded.eng1, error) && Resolve(handle, "Eng2", loaded.eng2, error) &&
      Resolve(handle, "Eng3", loaded.eng3, error) && Resolve(handle, "Eng4", loaded.eng4, error) &&
      Resolve(handle, "Eng5", loaded.eng5, error) && Resolve(handle, "Eng6", loaded.eng6, error) &&
      Resolve(handle, "Eng7", loaded.eng7, error) && Resolve(handle, "Eng8", loaded.eng8, error) &&
      Resolve(handle, "Eng9", loaded.eng9, error) &&
      Resolve(handle, "Eng10", loaded.eng10, error) &&
      Resolve(handle, "Eng11", loaded.eng11, error) &&
      Resolve(handle, "Eng12", loaded.eng12, error);
  if (!ok) {
    CloseSharedModule(handle);
    return "cannot use engine \"" + path + "\": " + error;
  }
  api = loaded;
  return "";
}

void UnloadEngine(EngineApi& api) {
  if (api.handle != nullptr) CloseSharedModule(api.handle);
  // Clearing the handle makes a second call do nothing.
  api = EngineApi{};
}
