/*
 * Fills an EngineApi with the engine's functions, either from a shared module opened at run time
 * or from the copy linked into the program. OpenEngine chooses: a non-empty KORVANE_ENGINE goes to
 * LoadEngine, anything else to LinkEngine. Functions that can fail return an error text, empty on
 * success. UnloadEngine ends the use of either kind, after which the table's functions must not be
 * called.
 */
#include "common/engine_loader.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/exports.h"
#include "tools_platform/shared_module.h"

namespace {

namespace fs = std::filesystem;

// The module's directory under an install prefix, seen from the executable's
// (PREFIX/bin): the install rules of CMakeLists.txt put it there.
constexpr const char* InstalledEngineDir = "../lib/korvane";

// Only the name is looked up; the signature is taken from the field passed in and nothing verifies
// it. The field is written only on success, the error only on failure.
template <typename Function>
bool Resolve(void* module, const char* name, Function& function, std::string& error) {
  std::string reason;
  void* address = SharedModuleExport(module, name, reason);
  if (address == nullptr) {
    error = std::string("missing export ") + name + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  function = reinterpret_cast<Function>(address);
  return true;
}

} // namespace

std::vector<std::string> EngineModulePlaces() {
  if (const char* path = std::getenv("KORVANE_ENGINE"); path != nullptr && *path != '\0')
    return {path};
  const std::string directory = ExecutableDirectory();
  if (directory.empty()) return {EngineModuleName};
  const fs::path here(directory);
  // For an executable in /opt/k/bin the second place is /opt/k/lib/korvane. lexically_normal folds
  // the ".." in the text alone, without touching the disk.
  return {(here / EngineModuleName).string(),
          (here / InstalledEngineDir / EngineModuleName).lexically_normal().string()};
}

std::string EngineModulePath() {
  const std::vector<std::string> places = EngineModulePlaces();
  std::error_code error;
  // The first place unless the module is only at the second.
  if (places.size() > 1 && !fs::exists(places[0], error) && fs::exists(places[1], error))
    return places[1];
  // Also the answer when neither place has the module, which lets LoadEngine recognise the path
  // and list both places.
  return places[0];
}

std::string LoadEngine(EngineApi& api, const std::string& path) {
  // Cleared first, so a failed load leaves an empty table. A module still open in it must be
  // unloaded beforehand, because its handle is overwritten here.
  api = EngineApi{};
  std::string reason;
  void* handle = OpenSharedModule(path, reason);
  if (handle == nullptr) {
    std::error_code error;
    const std::vector<std::string> places = EngineModulePlaces();
    // Not found where we looked: name every place, and how to name another.
    if (places.size() > 1 && path == places[0] && !fs::exists(path, error)) {
      std::string looked;
      for (const std::string& place : places)
        looked += (looked.empty() ? "\"" : ", \"") + place + "\"";
      return std::string("cannot find engine \"") + EngineModuleName + "\": looked at " + looked +
             " (the environment variable KORVANE_ENGINE names another place)";
    }
    return "cannot load engine \"" + path + "\": " + reason;
  }
  // Collected in a local and copied to the caller only once all the exports are found, so a
  // half-filled table never gets out. The chain stops at the first missing export, which the error
  // names.
  EngineApi loaded;
  loaded.handle = handle;
  std::string error;
  bool ok = Resolve(handle, "Eng1", loaded.initialize, error) &&
            Resolve(handle, "Eng2", loaded.shutdown, error) &&
            Resolve(handle, "Eng3", loaded.stop, error) &&
            Resolve(handle, "Eng4", loaded.searching, error) &&
            Resolve(handle, "Eng5", loaded.initialized, error) &&
            Resolve(handle, "Eng6", loaded.author, error) &&
            Resolve(handle, "Eng7", loaded.name, error) &&
            Resolve(handle, "Eng8", loaded.rating, error) &&
            Resolve(handle, "Eng9", loaded.think, error) &&
            Resolve(handle, "Eng10", loaded.leaveAnalysis, error) &&
            Resolve(handle, "Eng11", loaded.noOperation, error) &&
            Resolve(handle, "Eng12", loaded.tag, error);
  if (!ok) {
    // The caller never receives the handle on this path, so it has to be closed here.
    CloseSharedModule(handle);
    return "cannot use engine \"" + path + "\": " + error;
  }
  api = loaded;
  return "";
}

void UnloadEngine(EngineApi& api) {
  // A linked engine has no handle, so for it this only clears the table.
  if (api.handle != nullptr) CloseSharedModule(api.handle);
  api = EngineApi{};
}

// The pairs of export and field must stay the same as in LoadEngine, or the two kinds of engine
// would behave differently.
void LinkEngine(EngineApi& api) {
  api = EngineApi{};
  api.linked = true;
  api.initialize = Eng1;
  api.shutdown = Eng2;
  api.stop = Eng3;
  api.searching = Eng4;
  api.initialized = Eng5;
  api.author = Eng6;
  api.name = Eng7;
  api.rating = Eng8;
  api.think = Eng9;
  api.leaveAnalysis = Eng10;
  api.noOperation = Eng11;
  api.tag = Eng12;
}

std::string OpenEngine(EngineApi& api) {
  // A variable that is set but empty counts as unset, as in EngineModulePlaces.
  if (const char* path = std::getenv("KORVANE_ENGINE"); path != nullptr && *path != '\0')
    return LoadEngine(api, path);
  LinkEngine(api);
  return "";
}
