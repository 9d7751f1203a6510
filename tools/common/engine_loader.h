// Loads "korvane 3-14.eng" the way a chess host does: the system's loader,
// then the twelve exports by name. The module is looked for at
// $KORVANE_ENGINE, else beside the running executable, else where an install
// puts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* EngineModuleName = "korvane 3-14.eng";

// The twelve exports, named by what they do.
struct EngineApi {
  void* handle = nullptr;
  // The engine linked into this program (LinkEngine): the same code as the
  // module's, with the options of host/linked_engine.h besides the exports.
  bool linked = false;
  // Eng1: the four report records, the settings record and the hash allowance
  // in kilobytes; 0 once initialised, 1 when it already was.
  int (*initialize)(uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, int32_t) = nullptr;
  int (*shutdown)() = nullptr;            // Eng2: 1, or 0 when not initialised
  void (*stop)() = nullptr;               // Eng3: ends a search, from any thread
  int (*searching)() = nullptr;           // Eng4: 1 while Eng9 searches
  int (*initialized)() = nullptr;         // Eng5
  const char* (*author)() = nullptr;      // Eng6
  const char* (*name)() = nullptr;        // Eng7: "Korvane 3.14"
  int (*rating)() = nullptr;              // Eng8: always 2200
  int (*think)(const uint8_t*) = nullptr; // Eng9: the game record; the best move word
  void (*leaveAnalysis)() = nullptr;      // Eng10: clears the analysis mode
  void (*noOperation)() = nullptr;        // Eng11
  int (*tag)() = nullptr;                 // Eng12: always 8240
};

// Where the module is looked for, in order: $KORVANE_ENGINE alone if set and
// not empty, else the directory of the running executable, then the
// install's library directory seen from there.
std::vector<std::string> EngineModulePlaces();
// The path the loader uses: the first of those places, or the second when
// the module is only there.
std::string EngineModulePath();

// Fills `api` and returns "" on success, else a one-line message naming the
// path and the system loader's reason; `api` is then left empty.
std::string LoadEngine(EngineApi& api, const std::string& path = EngineModulePath());
void UnloadEngine(EngineApi& api);

// Fills `api` with the engine linked into this program.
void LinkEngine(EngineApi& api);
// The linked engine, unless $KORVANE_ENGINE names a module to load instead;
// "" or LoadEngine's message.
std::string OpenEngine(EngineApi& api);
