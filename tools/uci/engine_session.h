// The engine's lifecycle under `korvane uci`: started with the options as
// they stand when it is first needed, shut down when an option it reads only
// at its start changes.
#pragma once

#include "uci/front_end_state.h"

// Until the GUI sets them, the tablebase options keep what the engine would
// read on its own (the settings of an existing configuration file), with the
// default table directory when that file names no path.
void ReadConfigurationDefaults(UciSettings& settings);

// Starts the engine unless it runs, and names the tables it was given. The
// linked engine's hash tables and helper workers are made ready here too,
// so that no go waits for them.
void EnsureInitialized(EngineSession& session, const UciSettings& settings);

// Settings that the engine reads at its start take effect at the next one.
void Shutdown(EngineSession& session);

// A new Hash: the linked engine sizes its tables at once (when it runs;
// else at its start), the module at its next start.
void ApplyHash(EngineSession& session, const UciSettings& settings);
// A new Threads: the helpers are made ready at once when the engine runs.
void ApplyThreads(EngineSession& session, const UciSettings& settings);
// Clear Hash: the linked engine empties its tables at once, the module at
// its next start.
void EmptyTables(EngineSession& session);
// ucinewgame: the same, and the linked engine's searches forget what the
// earlier ones taught them (killers, history, Modern's tables).
void StartNewGame(EngineSession& session);
