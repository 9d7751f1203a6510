// Loads "korvane 3-14.eng" the way a chess host does: the system's loader,
// then the twelve exports by name. The module is looked for at
// $KORVANE_ENGINE, else beside the running executable, else where an install
// puts it.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* EngineModuleName = "korvane 3-14.eng";

struct EngineApi {
  void* handle = nullptr;
  int (*eng1)(uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, int32_t) = nullptr;
  int (*eng2)() = nullptr;
  void (*eng3)() = nullptr;
  int (*eng4)() = nullptr;
  int (*eng5)() = nullptr;
  const char* (*eng6)() = nullptr;
  const char* (*eng7)() = nullptr;
  int (*eng8)() = nullptr;
  int (*eng9)(const uint8_t*) = nullptr;
  void (*eng10)() = nullptr;
  void (*eng11)() = nullptr;
  int (*eng12)() = nullptr;
};

// The path the loader uses: $KORVANE_ENGINE if set and not empty, else the
// module's name in the directory of the running executable, else in
// InstalledEngineDir from there when it is only there.
std::string EngineModulePath();

// Fills `api` and returns "" on success, else a one-line message naming the
// path and the system loader's reason; `api` is then left empty.
std::string LoadEngine(EngineApi& api, const std::string& path = EngineModulePath());
void UnloadEngine(EngineApi& api);
